#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>

namespace
{
constexpr int RulerBand = 20;
// A page laid out smaller than the client area at a zoom above 1 sits this much below the centre.
constexpr int CentredCanvasDrop = 11;
constexpr int MaxZoomLevel = CEnvParam::ZoomLevelCount - 1;

bool IsRectEmpty(const RECT& rect)
{
    return rect.Width() <= 0 || rect.Height() <= 0;
}

// Page sizes and zoom factors come from documents; a damaged one gives far-off coordinates, never an
// undefined conversion.
LONG Truncate(float value)
{
    return TruncateToLong(value);
}

// Frame, line widths and picture scale of an object follow the page units; shadow offsets stay, since
// shadows are drawn in proportion to the frame height.
void RescaleObject(CRendImage& object, float k, bool scalePicture)
{
    // The frame stays one the page reader accepts: an object far off a damaged page of a tiny page
    // rectangle would otherwise grow to numbers that a save writes and the next open refuses.
    const auto scaled = [k](float v)
    {
        const auto limit = static_cast<float>(MaxStoredExtent);
        return std::clamp(v * k, -limit, limit);
    };
    object.Frame = RectF(scaled(object.Frame.X), scaled(object.Frame.Y), scaled(object.Frame.Width),
                         scaled(object.Frame.Height));
    for (const auto& style : object.Styles)
        if (style)
            style->LineWidth *= k;
    if (scalePicture)
        object.PictureScale *= k;
    object.Dirty = TRUE;
}
} // namespace

CCanvasView::CCanvasView(CanvasHosts hosts) : m_hosts(hosts)
{
    TemplateObjects.Add(nullptr);
    TemplateObjects.Add(nullptr);
    Background.ResType = RES_MASK;
    Background.StoreKind = STORE_FILE;
    Background.PathMode = 1;
    Caret.Mode = 1;
}

CCanvasView::~CCanvasView()
{
    PageBitmap.reset();
    DragSourceBitmap.reset();
    Elements.RemoveAll();
    UndoRing.RemoveAll();
    ModelAreas.RemoveAll();
    TemplateObjects.RemoveAll();
}

int CCanvasView::UndoLevels()
{
    return std::max(theEnvParam.UndoLevels, 0);
}

CAlbumData* CCanvasView::DocumentAlbum()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->Album.get() : nullptr;
}

unsigned long long CCanvasView::DocumentPagesGeneration()
{
    const CAlbumData* album = DocumentAlbum();
    return album ? album->PagesGeneration() : 0;
}

int CCanvasView::DocumentPage()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->CurrentPage : 0;
}

int CCanvasView::OnCreate()
{
    return 0;
}

void CCanvasView::OnInitialUpdate()
{
    if (m_hosts.Window)
        m_hosts.Window->SetScrollSizes(SIZE{100, 100}, SIZE{10, 10}, SIZE{1, 1});
    ScrollX = 0.0f;
    ScrollY = 0.0f;
    ScrollPosX = 0;
    ScrollPosY = 0;
    UndoRing.RemoveAll();
    SizeUndoRing();
    UndoIndex = 0;
}

float CCanvasView::ZoomFactor() const
{
    return theEnvParam.ZoomFactors[std::clamp(ZoomLevel, 0, MaxZoomLevel)];
}

POINT CCanvasView::CanvasToClient(float x, float y) const
{
    const float z = ZoomFactor();
    const RECT& page = PageParams.PageRect;
    return POINT{Truncate(z * x + static_cast<float>(page.left - ScrollPosX)),
                 Truncate(z * y + static_cast<float>(page.top - ScrollPosY))};
}

PointF CCanvasView::ClientToCanvas(int cx, int cy) const
{
    const float z = ZoomFactor();
    const RECT& page = PageParams.PageRect;
    return PointF(static_cast<float>(cx + ScrollPosX - page.left) / z,
                  static_cast<float>(cy + ScrollPosY - page.top) / z);
}

void CCanvasView::RescalePage(BOOL rescaleObjects)
{
    if (ZoomLevel != 1)
        return;
    const RECT oldPage = PageParams.PageRect;
    const RECT client = theEnvParam.ViewClientRect;
    CAlbumData* album = DocumentAlbum();
    if (IsRectEmpty(client) || !album)
        return;

    const SizeF size = album->GetPageCanvasSize(-1);
    RECT container = client;
    const bool rulers = theEnvParam.ShowRulers != 0;
    if (rulers)
    {
        container.left += RulerBand;
        container.top += RulerBand;
    }
    const RECT fitted = FitRectKeepAspect(container, RECT{0, 0, Truncate(size.Width), Truncate(size.Height)});
    if (rulers)
    {
        PageParams.PageRect =
            RECT{RulerBand, RulerBand, fitted.Width() + RulerBand, fitted.Height() + RulerBand};
        PageParams.PageRect2 =
            RECT{fitted.left - RulerBand, fitted.top - RulerBand, fitted.right, fitted.bottom};
    }
    else
    {
        PageParams.PageRect = RECT{0, 0, fitted.Width(), fitted.Height()};
        PageParams.PageRect2 = fitted;
    }

    if (IsRectEmpty(oldPage))
        return;
    const float k = static_cast<float>(PageParams.PageRect.Width()) / static_cast<float>(oldPage.Width());
    GridLineX *= k;
    GridLineY *= k;
    if (!rescaleObjects)
        return;
    for (const auto& element : Elements)
        if (element)
            RescaleObject(*element, k, element->Kind != KIND_ARTFONT && element->Kind != KIND_BLOCKIMAGE);
    for (const auto& object : TemplateObjects)
        if (object)
            RescaleObject(*object, k, true);
}

RECT CCanvasView::LayoutPage(CAlbumData* album, int pageIndex, BOOL markDirty)
{
    if (!album)
        return RECT{};
    CAlbumParam& params = PageParams;
    params.PageNumber = pageIndex;
    const SizeF size = album->GetPageCanvasSize(pageIndex);
    params.PageSizeX = size.Width;
    params.PageSizeY = size.Height;
    params.CoverMargin = album->CoverMargin;
    params.PageKind = 1;

    const float z = ZoomFactor();
    int barHeight = 0;
    int barWidth = 0;
    if (z > 1.0f && m_hosts.Window)
    {
        barHeight = m_hosts.Window->ScrollBarExtent(SB_HORZ);
        barWidth = m_hosts.Window->ScrollBarExtent(SB_VERT);
    }

    if (pageIndex == 0)
    {
        if (album->LayoutMode == 1 || album->LayoutMode == 2)
            params.CoverMargin = album->CoverMarginAlt;
        params.CoverMargin = std::max(params.CoverMargin, album->CoverMargin);
        params.SpineWidth = album->SpineWidth;
    }
    else if (!album->SinglePage && album->LayoutMode != 1)
    {
        if (pageIndex == 1)
            params.PageKind = 3;
        else if (pageIndex == album->PageCount / 2 + 1)
        {
            params.PageKind = 2;
            params.PageNumber = 1000;
        }
    }

    if (ZoomLevel == 1)
    {
        RescalePage(markDirty);
        return params.PageRect2;
    }

    const RECT client = theEnvParam.ViewClientRect;
    const int cw = client.Width();
    const int ch = client.Height();
    const int w = Truncate(static_cast<float>(params.PageRect2.Width()) * z);
    const int h = Truncate(static_cast<float>(params.PageRect2.Height()) * z);
    RECT rect = client;
    if (w < cw)
    {
        rect.left = client.left + (cw - w) / 2 - barWidth / 2;
        rect.right = client.left + (w + cw) / 2 + barWidth / 2;
    }
    if (h < ch)
    {
        rect.top = client.top + (ch - h) / 2 - barHeight / 2 + CentredCanvasDrop;
        rect.bottom = client.top + (ch + h) / 2 + barHeight / 2 + CentredCanvasDrop;
    }

    const int origin = theEnvParam.ShowRulers ? RulerBand : 0;
    RECT& page = params.PageRect;
    page = RECT{origin, origin, origin + page.Width(), origin + page.Height()};

    if (markDirty)
    {
        for (const auto& element : Elements)
            if (element)
                element->Dirty = TRUE;
        for (const auto& object : TemplateObjects)
            if (object)
                object->Dirty = TRUE;
    }
    return rect;
}

void CCanvasView::UpdateScrollSizes()
{
    const float s = PageParams.GetPageScale();
    const RECT client = theEnvParam.ViewClientRect;
    const RECT& page = PageParams.PageRect;
    CanvasWindow* window = m_hosts.Window;
    if (ZoomLevel == 1)
    {
        if (window)
            window->SetScrollSizes(SIZE{100, 100}, SIZE{10, 10}, SIZE{1, 1});
        ScrollPosX = 0;
        ScrollPosY = 0;
        ScrollX = static_cast<float>(page.Width()) * 0.5f * s;
        ScrollY = static_cast<float>(page.Height()) * 0.5f * s;
        return;
    }

    const float z = ZoomFactor();
    SetZoomedScrollExtents(TRUE);
    ScrollPosX = std::max(0, Truncate(ScrollX / s * z - static_cast<float>(client.Width()) * 0.5f));
    ScrollPosY = std::max(0, Truncate(ScrollY / s * z - static_cast<float>(client.Height()) * 0.5f));
    if (window)
    {
        window->SetScrollPos(SB_HORZ, ScrollPosX, TRUE);
        window->SetScrollPos(SB_VERT, ScrollPosY, TRUE);
        // The bars hold the positions their ranges allow.
        ScrollPosX = window->GetScrollPos(SB_HORZ);
        ScrollPosY = window->GetScrollPos(SB_VERT);
    }
    UpdateScrollCentre(SB_HORZ);
    UpdateScrollCentre(SB_VERT);
}

void CCanvasView::SetZoomedScrollExtents(BOOL redraw)
{
    CanvasWindow* window = m_hosts.Window;
    if (!window)
        return;
    const float z = ZoomFactor();
    const RECT& page = PageParams.PageRect;
    const int totalX = Truncate(static_cast<float>(page.Width()) * z) + page.left;
    const int totalY = Truncate(static_cast<float>(page.Height()) * z) + page.top;
    window->SetScrollSizes(SIZE{totalX, totalY}, SIZE{page.Width() / 2, page.Height() / 2}, SIZE{10, 10});
    window->SetScrollRange(SB_HORZ, 0, totalX - 1, redraw);
    window->SetScrollRange(SB_VERT, 0, totalY - 1, redraw);
}

void CCanvasView::UpdateScrollCentre(int bar)
{
    const float s = PageParams.GetPageScale();
    const float z = ZoomFactor();
    const RECT client = theEnvParam.ViewClientRect;
    // The scroll point is stored with the page: at a tiny free zoom the view's centre lies so far beyond
    // the page that the page reader would refuse it, so it is kept within what the reader accepts.
    const auto centre = [&](int extent, int position)
    {
        const float point = (static_cast<float>(extent) * 0.5f + static_cast<float>(position)) / z * s;
        const auto limit = static_cast<float>(MaxStoredExtent);
        return std::clamp(point, -limit, limit);
    };
    if (bar == SB_HORZ)
        ScrollX = centre(client.Width(), ScrollPosX);
    else
        ScrollY = centre(client.Height(), ScrollPosY);
}

void CCanvasView::OnSize(UINT type, int cx, int cy)
{
    UpdateScrollSizes();
}

void CCanvasView::OnDraw(float dpiX, float dpiY)
{
    m_inPaint = true;
    if (ZoomLevel == 1)
        UpdateScrollSizes();
    else
    {
        // The bars keep their positions; only their extents follow the page.
        SetZoomedScrollExtents(FALSE);
        UpdateScrollCentre(SB_HORZ);
        UpdateScrollCentre(SB_VERT);
    }
    theEnvParam.ScreenDpiX = dpiX;
    theEnvParam.ScreenDpiY = dpiY;

    if (IsDocumentPending())
    {
        // The main view loads the page and lays the canvas out; a message sent from inside the paint
        // would run all of that within it, so it is posted, once for the load.
        if (!m_documentLoadedPosted && m_hosts.Parent)
            m_hosts.Parent->PostMessage(WM_DOCUMENTLOADED, 0, 0);
        m_documentLoadedPosted = true;
    }
    else
    {
        m_documentLoadedPosted = false;
        // A composition made for another window size, page place or page bitmap would show a stale part
        // of the window: a page opened before the window was first shown, then laid out for its real
        // size at the show, or any resize since the composition. Renders refused for want of memory are
        // drawn once the renders alive leave room for them.
        const bool redrawn = RedrawRefusedRenders();
        const bool composedStillFits = m_viewComposedFor == CurrentViewState() && !redrawn;
        m_viewComposedFor.reset();
        if (!composedStillFits)
            RefreshView(0);
    }
    m_inPaint = false;
}

bool CCanvasView::IsDocumentPending() const
{
    const int origin = m_hosts.Document ? m_hosts.Document->LoadOrigin() : -1;
    return origin == 1 || origin == 2;
}

void CCanvasView::ScrollBy(int bar, UINT code, UINT position)
{
    const bool horizontal = bar == SB_HORZ;
    LastScrollAxis = horizontal ? 0 : 1;
    CanvasWindow* window = m_hosts.Window;
    int& field = horizontal ? ScrollPosX : ScrollPosY;
    const int current = window ? window->GetScrollPos(bar) : field;
    const int halfPage = (horizontal ? PageParams.PageRect.Width() : PageParams.PageRect.Height()) / 2;
    int target = current;
    switch (code)
    {
    case SB_LINELEFT:
        target = current - 10;
        break;
    case SB_LINERIGHT:
        target = current + 10;
        break;
    case SB_PAGELEFT:
        target = current - halfPage;
        break;
    case SB_PAGERIGHT:
        target = current + halfPage;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = static_cast<int>(position);
        break;
    default:
        return;
    }
    if (window)
    {
        window->SetScrollPos(bar, target, TRUE);
        field = window->GetScrollPos(bar);
        window->Invalidate();
    }
    else
        field = std::max(target, 0);

    UpdateScrollCentre(bar);
}

void CCanvasView::OnHScroll(UINT code, UINT position)
{
    ScrollBy(SB_HORZ, code, position);
}

void CCanvasView::OnVScroll(UINT code, UINT position)
{
    ScrollBy(SB_VERT, code, position);
}

void CCanvasView::PlaceWindow(const RECT& rect)
{
    RedrawPage(FALSE, TRUE, TRUE);
    if (m_hosts.Window)
        m_hosts.Window->MoveWindow(rect, TRUE);
    UpdateScrollSizes();
    if (m_hosts.Window)
        m_hosts.Window->Invalidate();
    theEnvParam.LastPageIndex = DocumentPage();
}

void CCanvasView::SetZoom(unsigned level)
{
    if (level == static_cast<unsigned>(ZoomLevel) || level > static_cast<unsigned>(MaxZoomLevel))
        return;
    if (m_hosts.Cursors)
        m_hosts.Cursors->BeginWaitCursor();
    SaveUndoState(FALSE);
    ZoomLevel = static_cast<int>(level);
    const RECT rect = LayoutPage(DocumentAlbum(), DocumentPage(), TRUE);
    if (!IsRectEmpty(rect))
    {
        PlaceWindow(rect);
        if (ToolMode == TOOL_ZOOMRECT)
            ToolMode = TOOL_SELECT;
    }
    if (m_hosts.Cursors)
        m_hosts.Cursors->EndWaitCursor();
}

void CCanvasView::OnToggleRulers()
{
    theEnvParam.ShowRulers = !theEnvParam.ShowRulers;
    // At zoom level 1 the page is fitted anew, so the objects follow it to keep their look.
    PlaceWindow(LayoutPage(DocumentAlbum(), DocumentPage(), ZoomLevel == 1));
}

void CCanvasView::OnZoomFit()
{
    if (m_hosts.Parent)
        m_hosts.Parent->SendMessage(WM_COMMAND, IDC_ZOOM_FIT, 0);
}

BOOL CCanvasView::OnCommand(UINT id)
{
    switch (id)
    {
    case IDC_ZOOM_FIT:
        OnZoomFit();
        return TRUE;
    case IDC_CANVAS_RULER:
        OnToggleRulers();
        return TRUE;
    case IDC_CANVAS_FULLSCREEN:
        OnFullScreen();
        return TRUE;
    case IDC_CANVAS_TEXTDELETE:
        OnTextDelete();
        return TRUE;
    default:
        return OnArrangeCommand(id) || OnClipboardCommand(id);
    }
}
