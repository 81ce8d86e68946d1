/*
 * Passes a colour request to one handler held in a file-wide pointer, and reports a cancel when
 * none is installed. The handler is borrowed, so it must outlive its installation. Recording
 * handlers can nest because each keeps the pointer it replaced, provided they are destroyed in
 * reverse order of creation.
 */
#include "platform/ui/ColorDialog.h"

#include <QColorDialog>

namespace
{
ColorDialogHandler* installedHandler = nullptr;
}

ColorDialogHandler* SetColorDialogHandler(ColorDialogHandler* handler)
{
    ColorDialogHandler* previous = installedHandler;
    installedHandler = handler;
    return previous;
}

ColorDialogHandler* GetColorDialogHandler()
{
    return installedHandler;
}

BOOL RunColorDialog(COLORREF initial, COLORREF& chosen)
{
    return installedHandler ? installedHandler->Run(initial, chosen) : FALSE;
}

BOOL QtColorDialogHandler::Run(COLORREF initial, COLORREF& chosen)
{
    QColorDialog dialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    const QColor colour = dialog.selectedColor();
    if (!colour.isValid())
        return FALSE;
    // Written only after confirmation, so a cancel leaves the caller's colour as it was.
    chosen = RGB(colour.red(), colour.green(), colour.blue());
    return TRUE;
}

RecordingColorDialog::RecordingColorDialog() : m_previous(SetColorDialogHandler(this)) {}

RecordingColorDialog::~RecordingColorDialog()
{
    SetColorDialogHandler(m_previous);
}

void RecordingColorDialog::Confirm(COLORREF colour)
{
    m_answers.push_back(colour);
}

BOOL RecordingColorDialog::Run(COLORREF initial, COLORREF& chosen)
{
    Shown.push_back(initial);
    if (m_answers.empty())
        return FALSE;
    // Answers are used up in the order Confirm queued them.
    chosen = m_answers.front();
    m_answers.erase(m_answers.begin());
    return TRUE;
}
