/*
 * Runs the New, Open, Save and Save As commands against a host that owns the window state and
 * gives access to the document. New and Open first offer to save changes; both saves end in
 * SaveTo, and Open ends in OpenPath. The host's file path decides whether Save asks for a name, so
 * it is set only after a file was saved or fully loaded, and emptied otherwise.
 */
#include "Calendar/shell/DocumentCommands.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/system/MessageBox.h"
#include "platform/ui/FileDialog.h"

namespace
{

CString InFolder(const CString& folder, const char* name)
{
    // Must come before the look at the last character, which an empty folder does not have.
    if (folder.IsEmpty())
        return CString(name);
    CString path = folder;
    const char last = folder.GetString()[folder.GetLength() - 1];
    // Either separator counts as present: "/a" and "/a/" both give "/a/x.cal" for "x.cal".
    if (last != '/' && last != '\\')
        path += "/";
    return path + name;
}

} // namespace

// TRUE means the caller may go on and replace the document, FALSE that it must stop.
BOOL DocumentCommands::SaveModified(const char* question)
{
    if (!m_host.IsModified())
        return TRUE;
    switch (ShowMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        // A save that is cancelled or fails ends the command: the changes are still only here.
        return Save();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL DocumentCommands::New()
{
    if (!SaveModified("文件已修改，是否保存?"))
        return FALSE;
    DesignerDocument& doc = m_host.Document();
    if (doc.Album)
    {
        doc.Album->Title = NewDocumentTitle;
        doc.Album->ResetPages();
    }
    doc.CurrentPage = 0;
    m_host.SetPathName(InFolder(theEnvParam.DocumentFolder, "无标题.cal"), FALSE);
    m_host.SetTitle(NewDocumentTitle);
    m_host.ShowNewDocument();
    // With no file path, the next Save asks for a name; the path set above is only a suggestion
    // for display.
    m_host.SetFilePath(CString());
    m_host.SetModified(FALSE);
    return TRUE;
}

// Leaves path unchanged when the dialog is cancelled or returns an empty name.
BOOL AskFileName(BOOL open, const char* filter, const char* extension, const CString& initialName,
                 CString& path)
{
    FileDialogRequest request;
    request.Open = open;
    request.Filter = filter;
    request.DefaultExtension = extension;
    request.FileName = initialName;
    if (!RunFileDialog(request) || request.FileName.IsEmpty())
        return FALSE;
    path = request.FileName;
    return TRUE;
}

BOOL DocumentCommands::Save()
{
    CString path = m_host.FilePath();
    // Stays empty when the known path is reused, which makes SaveTo keep the present title.
    CString title;
    if (path.IsEmpty() || path.Find(UntitledName) >= 0)
    {
        if (!AskFileName(FALSE, CalFileFilter, CalDefaultExtension,
                         InFolder(theEnvParam.DocumentFolder, "我的日历"), path))
            return FALSE;
        title = FileTitleFromPath(path);
    }
    return SaveTo(path, title);
}

BOOL DocumentCommands::SaveAs()
{
    CString initial = m_host.FilePath();
    if (initial.IsEmpty())
        initial = InFolder(theEnvParam.DocumentFolder, "我的日历");
    CString path;
    if (!AskFileName(FALSE, CalFileFilter, CalDefaultExtension, initial, path))
        return FALSE;
    return SaveTo(path, FileTitleFromPath(path));
}

BOOL DocumentCommands::SaveTo(const CString& path, const CString& title)
{
    // Has to precede the write, which takes the pages from the album.
    m_host.StorePage();
    DesignerDocument& doc = m_host.Document();
    // The renderer is called for the 200 x 200 thumbnail; a null bitmap gives a black one and does
    // not fail the save.
    if (!SaveCalFile(path, doc, m_host.FormatNumber(),
                     [this](int width, int height) { return m_host.RenderPage(width, height); }))
        return FALSE;
    m_host.SetFilePath(path);
    m_host.SetPathName(path, TRUE);
    m_host.SetModified(FALSE);
    if (!title.IsEmpty())
    {
        m_host.SetTitle(title);
        if (doc.Album)
            doc.Album->Title = title;
    }
    return TRUE;
}

BOOL DocumentCommands::Open()
{
    if (!SaveModified("文件已修改，是否保存(Y/N)?"))
        return FALSE;
    CString path;
    if (!AskFileName(TRUE, CalFileFilter, CalDefaultExtension, CString(), path))
        return FALSE;
    return OpenPath(path);
}

// Does not ask about unsaved changes; Open does that before it calls this.
BOOL DocumentCommands::OpenPath(const CString& path)
{
    DesignerDocument& doc = m_host.Document();
    // A failed load puts back the album but not the page number, so it is kept here.
    const int keptPage = doc.CurrentPage;
    doc.CurrentPage = 0;
    const CalLoadResult result = OpenCalFile(path, doc, m_host.FormatNumber());
    if (result == CalLoadResult::Failed)
    {
        doc.CurrentPage = keptPage;
        return FALSE;
    }
    if (result == CalLoadResult::Loaded)
    {
        m_host.SetFilePath(path);
        m_host.SetPathName(path, TRUE);
    }
    else
    {
        // A partial album is never bound to its file: the next save asks for a name.
        m_host.SetFilePath(CString());
        m_host.SetPathName(InFolder(theEnvParam.DocumentFolder, "无标题.cal"), FALSE);
    }
    m_host.SetTitle(FileTitleFromPath(path));
    m_host.SetModified(FALSE);
    m_host.ShowLoadedDocument();
    return TRUE;
}
