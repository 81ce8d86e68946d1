#include "Calendar/shell/CGlimmarkDoc.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"

#include <QFileInfo>

CGlimmarkDoc::CGlimmarkDoc()
{
    Album = MakeAlbumData();
}

CGlimmarkDoc::~CGlimmarkDoc() = default;

void CGlimmarkDoc::SetPathName(const CString& path)
{
    m_pathName = path;
    m_title = FromQString(QFileInfo(ToQString(path)).fileName());
}

BOOL CGlimmarkDoc::OnNewDocument()
{
    Album = MakeAlbumData();
    Album->PageWidth = theEnvParam.CanvasWidth;
    Album->PageHeight = theEnvParam.CanvasHeight;
    Album->DpiX = theEnvParam.CanvasDpi;
    Album->ResetPages();
    CurrentPage = 0;
    m_pathName = AppendSeparator(theEnvParam.DocumentFolder) + "无标题.cal";
    m_title = "无标题";
    m_modified = FALSE;
    m_loadOrigin = 1;
    return TRUE;
}

BOOL CGlimmarkDoc::OnOpenDocument(const CString& path)
{
    // The container's reader fills the album; until then a readable file opens as an empty album.
    const QFileInfo file(ToQString(path));
    if (!file.isFile() || !file.isReadable())
    {
        ShowMessageBox(CString("无法打开文件 ") + path, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    Album = MakeAlbumData();
    Album->ResetPages();
    CurrentPage = 0;
    SetPathName(path);
    m_modified = FALSE;
    m_loadOrigin = 2;
    return TRUE;
}

BOOL CGlimmarkDoc::OnSaveDocument(const CString& path)
{
    // The container's writer comes with the document's file format; nothing is written before it.
    (void)path;
    return FALSE;
}
