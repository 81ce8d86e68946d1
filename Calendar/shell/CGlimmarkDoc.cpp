#include "Calendar/shell/CGlimmarkDoc.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "Calendar/shell/DocumentCommands.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"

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
    m_pathName = AppendSeparator(theEnvParam.DocumentFolder) + "无标题.cal";
    SetTitle(NewDocumentTitle);
    m_modified = FALSE;
    m_loadOrigin = 1;
    return TRUE;
}

BOOL CGlimmarkDoc::OnOpenDocument(const CString& path)
{
    // A failed read has shown its message and left the album, the strings, the path and the title.
    const int keptPage = CurrentPage;
    CurrentPage = 0;
    const CalLoadResult result = OpenCalFile(path, *this, FormatNumber);
    if (result == CalLoadResult::Failed)
    {
        CurrentPage = keptPage;
        return FALSE;
    }
    // A partial album is never bound to its file, so that the next save asks for a name.
    m_pathName =
        result == CalLoadResult::Loaded ? path : AppendSeparator(theEnvParam.DocumentFolder) + "无标题.cal";
    SetTitle(FileTitleFromPath(path));
    m_modified = FALSE;
    m_loadOrigin = 2;
    return TRUE;
}

BOOL CGlimmarkDoc::OnSaveDocument(const CString& path)
{
    auto* view = dynamic_cast<CGlimmarkView*>(theEnvParam.CurrentView);
    return SaveCalFile(path, *this, FormatNumber,
                       [view](int width, int height) -> std::unique_ptr<Gdiplus::Bitmap>
                       {
                           if (!view)
                               return nullptr;
                           return view->RenderThumbnail(width, height);
                       });
}
