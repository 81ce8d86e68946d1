/*
 * Sends file, printer and page set-up requests to one borrowed handler, and answers FALSE when
 * none is installed. The Qt handler builds its dialog from the request, translating the "|" filter
 * into Qt's form first, and changes the request only after confirmation. The print dialogs work
 * directly on the caller's QPrinter.
 */
#include "platform/ui/FileDialog.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace
{
FileDialogHandler* installedHandler = nullptr;
}

FileDialogHandler* SetFileDialogHandler(FileDialogHandler* handler)
{
    FileDialogHandler* previous = installedHandler;
    installedHandler = handler;
    return previous;
}

FileDialogHandler* GetFileDialogHandler()
{
    return installedHandler;
}

BOOL RunFileDialog(FileDialogRequest& request)
{
    return installedHandler ? installedHandler->Run(request) : FALSE;
}

BOOL RunPrinterDialog(QPrinter& printer)
{
    return installedHandler != nullptr && installedHandler->RunPrinterDialog(printer);
}

BOOL RunPageSetupDialog(QPrinter& printer)
{
    return installedHandler != nullptr && installedHandler->RunPageSetupDialog(printer);
}

// Takes the parts in pairs: "Images|*.png;*.jpg|All (*.*)|*.*||" gives "Images (*.png *.jpg);;All
// (*)". A description that already has a parenthesis keeps its own patterns, and the part after it
// is not used.
QString FileDialogFilterToQt(const CString& filter)
{
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList entries;
    // The bound makes sure a pattern part exists, so a description left without one is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    {
        // The closing "||" yields empty parts, which end the list.
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt would take "*.*" literally and hide names without a dot.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString description = parts[i];
        // The description usually names its patterns already; Qt reads the patterns from parentheses.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        else
            description.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        entries.append(description);
    }
    return entries.join(QStringLiteral(";;"));
}

BOOL QtFileDialogHandler::Run(FileDialogRequest& request)
{
    QFileDialog dialog(m_parent, ToQString(request.Title));
    dialog.setAcceptMode(request.Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(FileDialogFilterToQt(request.Filter));
    if (!request.DefaultExtension.IsEmpty())
        dialog.setDefaultSuffix(ToQString(request.DefaultExtension));
    if (!request.FileName.IsEmpty())
        dialog.selectFile(ToQString(request.FileName));
    // The list is tested as well because constFirst needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    request.FileName = FromQString(dialog.selectedFiles().constFirst());
    return TRUE;
}

BOOL QtFileDialogHandler::RunPrinterDialog(QPrinter& printer)
{
    QPrintDialog dialog(&printer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

BOOL QtFileDialogHandler::RunPageSetupDialog(QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}
