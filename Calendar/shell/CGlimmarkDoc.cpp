/*
 * Holds the path, title and flags of the open document and starts new ones with a fresh album.
 * OnNewDocument only marks the document with load origin 1; the view lays it out later and sets
 * the mark to -1.
 */
#include "Calendar/shell/CGlimmarkDoc.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "Calendar/shell/DocumentCommands.h"
#include "platform/system/Folders.h"

CGlimmarkDoc::CGlimmarkDoc()
{
    Album = MakeAlbumData();
}

CGlimmarkDoc::~CGlimmarkDoc() = default;

void CGlimmarkDoc::SetPathName(const CString& path)
{
    m_pathName = path;
    SetTitle(FileTitleFromPath(path));
}

void CGlimmarkDoc::SetTitle(const CString& title)
{
    m_title = title;
    if (TitleChanged)
        TitleChanged(m_title);
}

BOOL CGlimmarkDoc::OnNewDocument()
{
    Album = MakeAlbumData();
    Album->PageWidth = theEnvParam.CanvasWidth;
    Album->PageHeight = theEnvParam.CanvasHeight;
    Album->DpiX = theEnvParam.CanvasDpi;
    Album->ResetPages();
    CurrentPage = 0;
    // Assigned directly, because SetPathName would also replace the title with the file name.
    m_pathName = AppendSeparator(theEnvParam.DocumentFolder) + "无标题.cal";
    SetTitle(NewDocumentTitle);
    m_modified = FALSE;
    m_loadOrigin = 1;
    return TRUE;
}
