#include "Calendar/canvas/PagePreview.h"

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/MessageBox.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace
{
// Puts a page of the album into the canvas with its stored history, without rendering it.
void LoadPage(DesignerDocument& document, CCanvasView& canvas, CAlbumData& album, int page)
{
    document.CurrentPage = page;
    const PageHistory* history =
        page < static_cast<int>(album.PageHistories.size()) ? album.PageHistories[page].get() : nullptr;
    const int undoIndex = page < album.PageFlags.GetSize() ? static_cast<int>(album.PageFlags[page]) : 0;
    canvas.LoadUndoHistory(history, undoIndex);
    canvas.LayoutPage(&album, page, TRUE);
}
} // namespace

std::unique_ptr<Gdiplus::Bitmap> RenderPreviewPage(DesignerDocument& document, CCanvasView& canvas,
                                                   int pageIndex, int left, int top, int right, int bottom)
{
    CAlbumData* album = document.Album.get();
    if (!album || pageIndex < 0 || pageIndex > album->LastSlot())
        return nullptr;
    const int current = document.CurrentPage;
    CanvasCursors* cursors = canvas.Hosts().Cursors;
    if (cursors)
        cursors->BeginWaitCursor();

    int undoIndex = 0;
    const BOOL edited = canvas.PageEdited;
    std::unique_ptr<PageHistory> history = canvas.SaveUndoHistory(&undoIndex);
    if (current >= 0 && current < static_cast<int>(album->PageHistories.size()))
    {
        album->SetPageHistory(current, std::move(history));
        if (current < album->PageFlags.GetSize())
            album->PageFlags[current] = static_cast<UINT>(undoIndex);
    }

    // The previewed page is rendered as an output only: a render for the screen would be thrown away.
    LoadPage(document, canvas, *album, pageIndex);
    const SizeF size = album->GetPageCanvasSize(pageIndex);
    const float pw = size.Width * theEnvParam.ScreenDpiX / 25.4f;
    const float ph = size.Height * theEnvParam.ScreenDpiY / 25.4f;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    // An infinite or undefined size would make the fitted rectangle undefined, and its pixel size with it.
    if (std::isfinite(pw) && std::isfinite(ph) && pw > 0.0f && ph > 0.0f)
    {
        const RectF fitted = FitRectFKeepAspect(0.0f, 0.0f, static_cast<float>(right - left),
                                                static_cast<float>(bottom - top), 0.0f, 0.0f, pw, ph);
        bitmap = canvas.RenderOutputPage(static_cast<int>(fitted.Width), static_cast<int>(fitted.Height),
                                         TRUE, FALSE);
    }

    LoadPage(document, canvas, *album, current);
    // The page put back has the selection the main view already knows.
    canvas.RedrawPage(FALSE, TRUE, FALSE);
    // The undo steps of the page stay with it only while it counts as edited.
    canvas.PageEdited = edited;
    if (cursors)
        cursors->EndWaitCursor();
    return bitmap;
}

void PagePreviewHost::RunPagePreview(CCanvasView& canvas)
{
    DesignerDocument* document = theEnvParam.CurrentDocument;
    if (!document)
        return;
    CAlbumPrev dialog(*document, canvas, m_owner ? m_owner->window() : nullptr);
    dialog.exec();
}

CAlbumPrev::CAlbumPrev(DesignerDocument& document, CCanvasView& canvas, QWidget* parent)
    : QDialog(parent), m_document(document), m_canvas(canvas)
{
    OnInitDialog();
    // The page is rendered once, at the first paint, for the size the window has then: the window takes
    // the whole screen from the start, also where no window manager maximises it.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

CAlbumPrev::~CAlbumPrev() = default;

void CAlbumPrev::OnInitDialog()
{
    PageIndex = m_document.CurrentPage;
    const CAlbumData* album = m_document.Album.get();
    // No more pages than the album holds slots for: a page count that its slot list does not match
    // would only make cache slots for pages that cannot be shown.
    LastPage = album ? std::min(album->LastSlot(), static_cast<int>(album->PageHistories.size()) - 1) : -1;
    PageCache.clear();
    PageCache.resize(static_cast<size_t>(std::max(LastPage + 1, 0)));
}

void CAlbumPrev::paintEvent(QPaintEvent*)
{
    ClientRect = RECT{0, 0, width(), height()};
    Gdiplus::Bitmap* page = nullptr;
    if (PageIndex >= 0 && PageIndex <= LastPage)
    {
        auto& slot = PageCache[static_cast<size_t>(PageIndex)];
        if (!slot && !m_renderFailed && ClientRect.right > 0 && ClientRect.bottom > 0)
        {
            slot = RenderPreviewPage(m_document, m_canvas, PageIndex, ClientRect.left, ClientRect.top,
                                     ClientRect.right, ClientRect.bottom);
            // Told after the paint: a message box inside it would paint over it.
            m_renderFailed = !slot;
            if (m_renderFailed)
                QMetaObject::invokeMethod(
                    this, [] { ShowMessageBox("无法生成页面图片，无法预览。", MB_OK | MB_ICONERROR); },
                    Qt::QueuedConnection);
        }
        page = slot.get();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    if (page && page->GetWidth() > 0 && page->GetHeight() > 0)
    {
        const RECT fitted = FitRectKeepAspect(ClientRect, RECT{0, 0, static_cast<LONG>(page->GetWidth()),
                                                               static_cast<LONG>(page->GetHeight())});
        painter.drawImage(QRect(fitted.left, fitted.top, fitted.Width(), fitted.Height()), page->Image());
    }
}

void CAlbumPrev::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        done(QDialog::Accepted);
    QDialog::mousePressEvent(event);
}
