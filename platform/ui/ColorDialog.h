#pragma once
// The colour dialog: every colour dialog of the designer goes through one installed handler, so that
// tests answer from a script. The Qt handler (QtColorDialogHandler) shows Qt's colour dialog as a child
// of a given window.

#include "platform/core/WinTypes.h"

#include <vector>

class QWidget;

class ColorDialogHandler
{
public:
    virtual ~ColorDialogHandler() = default;
    // Shows the dialog opened on the initial colour; TRUE and the chosen colour on OK, FALSE on Cancel.
    virtual BOOL Run(COLORREF initial, COLORREF& chosen) = 0;
};

// Installs the handler every dialog goes through (not owned; nullptr removes it) and returns the
// previous one. Without a handler every dialog is cancelled.
ColorDialogHandler* SetColorDialogHandler(ColorDialogHandler* handler);
ColorDialogHandler* GetColorDialogHandler();
BOOL RunColorDialog(COLORREF initial, COLORREF& chosen);

// Qt's colour dialog, owned by the parent window given (null: no parent).
class QtColorDialogHandler : public ColorDialogHandler
{
public:
    explicit QtColorDialogHandler(QWidget* parent = nullptr) : m_parent(parent) {}
    BOOL Run(COLORREF initial, COLORREF& chosen) override;

private:
    QWidget* m_parent;
};

// A handler for tests: it records the initial colour of every dialog and answers from a script. While
// it exists it is the installed handler; its destructor puts the previous handler back.
class RecordingColorDialog : public ColorDialogHandler
{
public:
    RecordingColorDialog();
    ~RecordingColorDialog() override;
    RecordingColorDialog(const RecordingColorDialog&) = delete;
    RecordingColorDialog& operator=(const RecordingColorDialog&) = delete;

    // The next dialog confirms this colour; without an answer a dialog is cancelled.
    void Confirm(COLORREF colour);
    BOOL Run(COLORREF initial, COLORREF& chosen) override;

    // The initial colours of the dialogs shown so far.
    std::vector<COLORREF> Shown;

private:
    std::vector<COLORREF> m_answers;
    ColorDialogHandler* m_previous = nullptr;
};
