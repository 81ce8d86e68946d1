#pragma once
// File dialogs: every open and save dialog of the designer, and the printer and page set-up dialogs
// beside them, go through one installed handler, so that the canvas and the shell ask without a window
// of their own and tests answer from a script. The Qt handler (QtFileDialogHandler) shows the dialog as a
// child of a given window.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

class QPrinter;
class QWidget;

// One dialog: what it shows and, after a confirmed dialog, the chosen file.
struct FileDialogRequest
{
    // TRUE an open dialog, FALSE a save dialog.
    BOOL Open = TRUE;
    CString Title;
    // Alternating description and patterns separated by "|", ending in "||", as in
    // "PNG 图片 (*.png)|*.png|所有文件 (*.*)|*.*||".
    CString Filter;
    // Appended (without its dot) to a saved name that has no extension.
    CString DefaultExtension;
    // The proposed name on entry, the chosen path (code page 936) on confirmation.
    CString FileName;
};

class FileDialogHandler
{
public:
    virtual ~FileDialogHandler() = default;
    // Shows the dialog; TRUE when the user confirmed a file, which is then in request.FileName.
    virtual BOOL Run(FileDialogRequest& request) = 0;
    // The printer dialog on the printer's settings; TRUE when the user confirmed printing, with the
    // chosen printer and options set. A handler without a printer dialog cancels.
    virtual BOOL RunPrinterDialog(QPrinter& printer)
    {
        (void)printer;
        return FALSE;
    }
    // The page set-up dialog on the printer's settings; TRUE when the user confirmed, with the chosen
    // paper and orientation set on the printer. A handler without one cancels.
    virtual BOOL RunPageSetupDialog(QPrinter& printer)
    {
        (void)printer;
        return FALSE;
    }
};

// Installs the handler every dialog goes through (not owned; nullptr removes it) and returns the
// previous one. Without a handler every dialog is cancelled.
FileDialogHandler* SetFileDialogHandler(FileDialogHandler* handler);
FileDialogHandler* GetFileDialogHandler();
BOOL RunFileDialog(FileDialogRequest& request);
BOOL RunPrinterDialog(QPrinter& printer);
BOOL RunPageSetupDialog(QPrinter& printer);

// The filter in Qt's form: "PNG 图片 (*.png);;所有文件 (*)".
QString FileDialogFilterToQt(const CString& filter);

// Qt's file dialog, owned by the parent window given (null: no parent).
class QtFileDialogHandler : public FileDialogHandler
{
public:
    explicit QtFileDialogHandler(QWidget* parent = nullptr) : m_parent(parent) {}
    BOOL Run(FileDialogRequest& request) override;
    BOOL RunPrinterDialog(QPrinter& printer) override;
    BOOL RunPageSetupDialog(QPrinter& printer) override;

private:
    QWidget* m_parent;
};
