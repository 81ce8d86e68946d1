// The page bitmap and the composed view. The page is rendered into PageBitmap only when it changes; the
// view is composed from it into ViewImage, the image the widget shows.

#include "Calendar/canvas/CCanvasView.h"

#include "platform/graphics/Bitmap.h"

#include <QPainter>

#include <algorithm>

namespace
{
// Larger page bitmaps are not made; the view then shows the empty page area.
constexpr qint64 MaxPagePixels = qint64(1) << 28;
const QColor ViewBackground(0xAB, 0xAB, 0xAB);
const QColor PageColor(0xFF, 0xFF, 0xFF);
} // namespace

void CCanvasView::RedrawPage(BOOL repaint, BOOL withSelection, BOOL notify)
{
    const float z = ZoomFactor();
    const int width = static_cast<int>(static_cast<float>(PageParams.PageRect.Width()) * z);
    const int height = static_cast<int>(static_cast<float>(PageParams.PageRect.Height()) * z);
    PageBitmap.reset();
    if (width > 0 && height > 0 && qint64(width) * height <= MaxPagePixels)
    {
        PageBitmap = std::make_unique<Gdiplus::Bitmap>(width, height);
        PageBitmap->ImageForWriting().fill(PageColor);
    }
    if (repaint)
        RefreshView(0);
}

void CCanvasView::RefreshView(int mode)
{
    PaintView();
}

void CCanvasView::PaintView()
{
    const RECT client = m_hosts.Window ? m_hosts.Window->GetClientRect() : RECT{};
    if (client.Width() <= 0 || client.Height() <= 0)
        ViewImage = QImage();
    else
    {
        if (ViewImage.width() != client.Width() || ViewImage.height() != client.Height())
            ViewImage = QImage(client.Width(), client.Height(), QImage::Format_ARGB32_Premultiplied);
        ViewImage.fill(ViewBackground);
        if (PageBitmap)
        {
            QPainter painter(&ViewImage);
            painter.drawImage(
                QPoint(PageParams.PageRect.left - ScrollPosX, PageParams.PageRect.top - ScrollPosY),
                PageBitmap->Image());
        }
    }
    // Outside a paint the composition is shown as it is now, whatever the fields are set to afterwards.
    if (!m_inPaint)
    {
        m_viewComposed = true;
        if (m_hosts.Window)
            m_hosts.Window->Invalidate();
    }
}

RECT CCanvasView::GetCaretRect() const
{
    const POINT top = CanvasToClient(Caret.TopX, Caret.TopY);
    const POINT bottom = CanvasToClient(Caret.BottomX, Caret.BottomY);
    return RECT{std::min(top.x, bottom.x), std::min(top.y, bottom.y), std::max(top.x, bottom.x) + 1,
                std::max(top.y, bottom.y) + 1};
}
