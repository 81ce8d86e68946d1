#pragma once
// The system's common dialogs (colour, open file, save file) go through one installed handler, so that
// tests answer them from a script. Without an installed handler the Qt dialogs are shown, modal to the
// active window.

#include "platform/core/WinTypes.h"

#include <QString>

enum class FileDialogKind
{
    Open,
    Save
};

class DialogHandler
{
public:
    virtual ~DialogHandler() = default;
    // The colour dialog opened on the initial colour: true and the chosen colour on OK, false on Cancel.
    virtual bool ChooseColor(COLORREF initial, COLORREF& chosen) = 0;
    // A file dialog: true and the chosen path on OK, false on Cancel. filter is Qt's filter text.
    virtual bool ChooseFile(FileDialogKind kind, const QString& title, const QString& filter,
                            const QString& initialPath, QString& chosen) = 0;
};

// Installs the handler the dialogs go through (not owned; nullptr restores the Qt dialogs) and returns
// the previous one.
DialogHandler* SetDialogHandler(DialogHandler* handler);
DialogHandler* GetDialogHandler();

bool ShowColorDialog(COLORREF initial, COLORREF& chosen);
bool ShowFileDialog(FileDialogKind kind, const QString& title, const QString& filter,
                    const QString& initialPath, QString& chosen);

// The Qt dialogs.
class QtDialogHandler : public DialogHandler
{
public:
    bool ChooseColor(COLORREF initial, COLORREF& chosen) override;
    bool ChooseFile(FileDialogKind kind, const QString& title, const QString& filter,
                    const QString& initialPath, QString& chosen) override;
};
