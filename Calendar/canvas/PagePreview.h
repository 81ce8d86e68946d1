#pragma once
// The full-screen page preview: RenderPreviewPage renders one page of the open document through the
// canvas (switching the canvas to the page and back), and CAlbumPrev shows the page that was current,
// fitted on black, until it is clicked. The main view calls RenderPreviewPage with its document and
// canvas; the canvas runs the dialog modally.

#include "Calendar/canvas/CanvasHosts.h"
#include "platform/core/Geometry.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace Gdiplus
{
class Bitmap;
}
class CCanvasView;
class DesignerDocument;

// The page's output form fitted into the rectangle at the screen's resolution, spread marks included;
// null for a page index outside the album or a page that cannot be rendered. The canvas shows the
// document's current page again afterwards, with its undo steps and edited state.
std::unique_ptr<Gdiplus::Bitmap> RenderPreviewPage(DesignerDocument& document, CCanvasView& canvas,
                                                   int pageIndex, int left, int top, int right, int bottom);

// The canvas window's preview host: runs CAlbumPrev for the open document (theEnvParam.CurrentDocument)
// modally over the owner's window; nothing without a document.
class PagePreviewHost : public CanvasModalPreview
{
public:
    explicit PagePreviewHost(QWidget* owner) : m_owner(owner) {}
    void RunPagePreview(CCanvasView& canvas) override;

private:
    QWidget* m_owner;
};

class CAlbumPrev : public QDialog
{
public:
    // The dialog for the document's current page; it opens maximised.
    CAlbumPrev(DesignerDocument& document, CCanvasView& canvas, QWidget* parent = nullptr);
    ~CAlbumPrev() override;

    // Sets the page shown and the cache, one slot per page.
    void OnInitDialog();

    RECT ClientRect{};
    // One rendered page per slot, made at the first paint that shows it.
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> PageCache;
    int LastPage = 0;
    int PageIndex = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DesignerDocument& m_document;
    CCanvasView& m_canvas;
    // The page could not be rendered: it is told once and not tried again at every paint.
    bool m_renderFailed = false;
};
