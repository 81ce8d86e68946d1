/*
 * Forwards the document commands' requests to the application's document, view and recent-file
 * list, looked up afresh on each call. The document is used unchecked and must exist, whereas the
 * view and the list may be null, in which case their part is skipped.
 */
#include "Calendar/shell/AppDocumentHost.h"

#include "Calendar/shell/CGlimmarkApp.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "platform/ui/RecentFileList.h"

DesignerDocument& AppDocumentHost::Document()
{
    return *m_app.Document();
}

int& AppDocumentHost::FormatNumber()
{
    return m_app.Document()->FormatNumber;
}

CString AppDocumentHost::FilePath() const
{
    // The view's path takes precedence, so a path given only to SetPathName does not show here
    // while a view exists.
    if (m_app.View() != nullptr)
        return m_app.View()->FilePath;
    return m_app.Document()->GetPathName();
}

void AppDocumentHost::SetFilePath(const CString& path)
{
    // Without a view the path is dropped, and FilePath keeps answering from the document.
    if (m_app.View() != nullptr)
        m_app.View()->FilePath = path;
}

void AppDocumentHost::SetPathName(const CString& path, BOOL addToRecent)
{
    m_app.Document()->SetPathName(path);
    if (addToRecent && m_app.RecentFiles() != nullptr)
        m_app.RecentFiles()->Add(path);
}

CString AppDocumentHost::GetTitle() const
{
    return m_app.Document()->GetTitle();
}

void AppDocumentHost::SetTitle(const CString& title)
{
    m_app.Document()->SetTitle(title);
}

BOOL AppDocumentHost::IsModified() const
{
    return m_app.Document()->IsModified();
}

void AppDocumentHost::SetModified(BOOL modified)
{
    m_app.Document()->SetModifiedFlag(modified);
}

void AppDocumentHost::StorePage()
{
    if (m_app.View() != nullptr)
        m_app.View()->StorePage();
}

std::unique_ptr<Gdiplus::Bitmap> AppDocumentHost::RenderPage(int width, int height)
{
    if (m_app.View() == nullptr)
        return nullptr;
    return m_app.View()->RenderThumbnail(width, height);
}

void AppDocumentHost::HandToCanvas()
{
    // The canvas takes the document at once rather than at a paint that may not come before the next
    // save or print.
    if (m_app.View() != nullptr)
        m_app.View()->TakePendingDocument();
}

void AppDocumentHost::ShowNewDocument()
{
    // The origin is set before the hand-over, because the view takes the document within that
    // call.
    m_app.Document()->SetLoadOrigin(1);
    HandToCanvas();
}

void AppDocumentHost::ShowLoadedDocument()
{
    m_app.Document()->SetLoadOrigin(2);
    HandToCanvas();
}
