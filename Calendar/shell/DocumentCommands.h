#pragma once
// The document commands New, Open, Save and Save As with their prompts and naming rules, for every way
// they are reached (ribbon, quick-access bar, keys, command line, recent and dropped files). The view
// supplies the document, its path, title and modified state and the canvas through DocumentHost.

#include "Calendar/shell/CalDocumentFile.h"
#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"
#include "platform/graphics/Bitmap.h"

class DesignerDocument;

inline constexpr char CalFileFilter[] = "日历文件(*.cal)|*.cal|所有文件(*)|*||";
inline constexpr char CalDefaultExtension[] = "cal";
// A path holding this name is bound to no file of the user's: saving asks for a name.
inline constexpr char UntitledName[] = "无标题";
// The title of a new document, which the main window shows.
inline constexpr char NewDocumentTitle[] = "我的日历";

// An open (open TRUE) or save dialog with the filter, default extension and proposed name; TRUE with the
// chosen path when the user confirmed a file.
BOOL AskFileName(BOOL open, const char* filter, const char* extension, const CString& initialName,
                 CString& path);

class DocumentHost
{
public:
    virtual ~DocumentHost() = default;
    virtual DesignerDocument& Document() = 0;
    // The document's container format number.
    virtual int& FormatNumber() = 0;
    // The file the document is bound to; empty while it is bound to none.
    virtual CString FilePath() const = 0;
    virtual void SetFilePath(const CString& path) = 0;
    // The path name and title the window shows; addToRecent puts the path on the recent-file list.
    virtual void SetPathName(const CString& path, BOOL addToRecent) = 0;
    virtual CString GetTitle() const = 0;
    virtual void SetTitle(const CString& title) = 0;
    virtual BOOL IsModified() const = 0;
    virtual void SetModified(BOOL modified) = 0;
    // Stores the page open in the canvas into the album.
    virtual void StorePage() = 0;
    // Renders the current page at width x height pixels; null when it cannot.
    virtual std::unique_ptr<Gdiplus::Bitmap> RenderPage(int width, int height) = 0;
    // A new document: the canvas laid out again and loaded with an empty page.
    virtual void ShowNewDocument() = 0;
    // An opened document: the canvas takes its current page.
    virtual void ShowLoadedDocument() = 0;
};

class DocumentCommands
{
public:
    explicit DocumentCommands(DocumentHost& host) : m_host(host) {}

    // Each returns TRUE when the command was carried out, FALSE when it was cancelled or failed.
    BOOL New();
    BOOL Open();
    BOOL Save();
    BOOL SaveAs();
    // Reads the file into the document (command line, recent and dropped files, the open dialog).
    BOOL OpenPath(const CString& path);

private:
    // Asks whether to save a modified document: TRUE to go on (saved or not wanted), FALSE to stop.
    BOOL SaveModified(const char* question);
    BOOL SaveTo(const CString& path, const CString& title);

    DocumentHost& m_host;
};
