/*
 * Sends colour and file requests to the installed handler, or to a built-in Qt one when the
 * pointer is null, so a request always has a handler to answer it. The Qt handler writes the
 * result only when the user confirmed, which leaves the caller's variable untouched on a cancel.
 */
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>

namespace
{
DialogHandler* g_handler = nullptr;

DialogHandler& CurrentHandler()
{
    // Created on the first request and kept until the program ends, so the returned reference
    // stays valid.
    static QtDialogHandler qtDialogs;
    return g_handler ? *g_handler : qtDialogs;
}
} // namespace

DialogHandler* SetDialogHandler(DialogHandler* handler)
{
    DialogHandler* previous = g_handler;
    g_handler = handler;
    return previous;
}

DialogHandler* GetDialogHandler()
{
    // Null here means that the Qt dialogs are in use; the built-in handler itself is not returned.
    return g_handler;
}

bool ShowColorDialog(COLORREF initial, COLORREF& chosen)
{
    return CurrentHandler().ChooseColor(initial, chosen);
}

bool ShowFileDialog(FileDialogKind kind, const QString& title, const QString& filter,
                    const QString& initialPath, QString& chosen)
{
    return CurrentHandler().ChooseFile(kind, title, filter, initialPath, chosen);
}

bool QtDialogHandler::ChooseColor(COLORREF initial, COLORREF& chosen)
{
    const QColor color = QColorDialog::getColor(
        QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), QApplication::activeWindow());
    // getColor reports a cancel as an invalid colour.
    if (!color.isValid())
        return false;
    chosen = RGB(color.red(), color.green(), color.blue());
    return true;
}

bool QtDialogHandler::ChooseFile(FileDialogKind kind, const QString& title, const QString& filter,
                                 const QString& initialPath, QString& chosen)
{
    QWidget* parent = QApplication::activeWindow();
    const QString path = kind == FileDialogKind::Open
                             ? QFileDialog::getOpenFileName(parent, title, initialPath, filter)
                             : QFileDialog::getSaveFileName(parent, title, initialPath, filter);
    // Both Qt functions return an empty string on a cancel.
    if (path.isEmpty())
        return false;
    chosen = path;
    return true;
}
