// The composed view: what the window shows on top of the page bitmap (page outline and gutter, grid and
// grid lines, selection frames and handles, drag previews, band, point input, caret, rulers and the angle
// label). Everything is composed anew at each paint into ViewImage, the visible part of the window only,
// and shown in one piece.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CRgn.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Gdiplus::ARGB;
using Gdiplus::REAL;

const QColor ViewBackground(0xAB, 0xAB, 0xAB);
// These values are ARGB with opaque alpha in the top byte and blue in the low byte. A COLORREF has
// red in the low byte, so the two must not be mixed; Complement converts from one to the other.
constexpr ARGB Red = 0xFFFF0000;
constexpr ARGB Green = 0xFF00FF00;
constexpr ARGB White = 0xFFFFFFFF;
constexpr ARGB Black = 0xFF000000;
constexpr ARGB Magenta = 0xFFFF00FF;
// The ruler band's width; PageRect starts this far in while the rulers are shown.
constexpr int RulerBand = 20;
// A vector shape thinner than this on screen shows only its two end handles.
constexpr float ThinShapePixels = 12.0f;
// Handle size and knob distance are in window pixels and are not multiplied by the zoom, so the
// handles look the same size at every zoom.
constexpr float HandleSize = 6.0f;
constexpr float KnobDistance = 20.0f;

// Inverts each channel so that the result stands out against the given colour. A COLORREF holds
// red in its low byte: 0x000000FF, pure red, gives r 0, g 255, b 255, an opaque cyan.
ARGB Complement(COLORREF colour)
{
    const BYTE r = static_cast<BYTE>(255 - (colour & 0xFF));
    const BYTE g = static_cast<BYTE>(255 - ((colour >> 8) & 0xFF));
    const BYTE b = static_cast<BYTE>(255 - ((colour >> 16) & 0xFF));
    return Gdiplus::Color(r, g, b).GetValue();
}

// Turns a vector about the origin. With y pointing down a positive angle turns clockwise, the same
// sense as RotateTransform, so offsets computed here agree with what RotateAbout draws: (10, 0)
// turned by 90 degrees becomes (0, 10).
PointF Rotate(PointF p, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return PointF(static_cast<float>(p.X * c - p.Y * s), static_cast<float>(p.X * s + p.Y * c));
}

// Takes its argument by value, so the caller keeps the signed rectangle. A mirrored frame has a
// negative width or height, and the overlay still needs those signs for outlines and the knob
// after it has drawn the frame.
RectF Normalized(RectF r)
{
    NormalizeRectF(r);
    return r;
}

// Each call is applied in front of the transforms already set, so a point is first moved by (-cx,
// -cy), then turned, then moved back. The turn stays in force for all later drawing; callers
// bracket it with Save and Restore.
void RotateAbout(Gdiplus::Graphics& g, float cx, float cy, double angle)
{
    g.TranslateTransform(cx, cy);
    g.RotateTransform(static_cast<Gdiplus::REAL>(angle));
    g.TranslateTransform(-cx, -cy);
}

void DrawHandle(Gdiplus::Graphics& g, const Gdiplus::Brush& fill, const Gdiplus::Pen& outline, float x,
                float y)
{
    // The given point is the handle's centre: at x = 100 the circle spans 97 to 103.
    const RectF r(x - HandleSize / 2.0f, y - HandleSize / 2.0f, HandleSize, HandleSize);
    g.FillEllipse(&fill, r);
    g.DrawEllipse(&outline, r);
}

// The option an element renders with on the screen: the text-edit state while its text is edited.
int ScreenOption(const CCanvasView& canvas, int index, const CRendImage& element)
{
    const bool text =
        element.Kind == KIND_ARTFONT || element.Kind == KIND_CARTOON || element.Kind == KIND_CALENDAR;
    // The conditional binds weaker than &&, so the edit state is returned only for the element
    // being edited and only if it is one of the text kinds; every other element gets 0.
    return index == canvas.EditElement && text ? canvas.TextEditState : 0;
}
} // namespace

// Gives the page scale before zoom, so callers multiply by the zoom factor themselves. A page 2100
// pixels wide with a PageSizeX of 210 gives 10. The result is 0 when either size is not positive,
// and callers must test for that before dividing by it.
float CCanvasView::PixelsPerMillimetre(int bar) const
{
    const RECT& page = PageParams.PageRect;
    const float pixels = static_cast<float>(bar == SB_VERT ? page.Height() : page.Width());
    const float millimetres = bar == SB_VERT ? PageParams.PageSizeY : PageParams.PageSizeX;
    return pixels > 0.0f && millimetres > 0.0f ? pixels / millimetres : 0.0f;
}

// Returns the dot spacing in unzoomed page pixels, or 0 when there is no usable grid. The vertical
// scale serves both directions, so the grid cells are square.
int CCanvasView::GridStep() const
{
    const CAlbumData* album = DocumentAlbum();
    const float k = PixelsPerMillimetre(SB_VERT);
    // Written as a negated comparison so that a NaN resolution is refused too, along with zero and
    // negative values.
    if (!album || !(album->DpiY > 0.0f) || k <= 0.0f)
        return 0;
    // With 10 pixels per millimetre, a spacing of 100 and a DpiY of 254 this is 10 * 100 * 25.4 /
    // 254 = 100 pixels. The bound on the next line keeps the conversion to int within range, and
    // the fraction is cut off.
    const double step = static_cast<double>(k) * theEnvParam.GridSpacing * 25.4 / album->DpiY;
    return step > 0.0 && step < 1e9 ? static_cast<int>(step) : 0;
}

// Recomposes the view from the current state. During a captured drag with a valid preview it
// passes the drag fields; otherwise it passes the focus object's stored frame, scale and angle,
// which makes every difference computed in DrawEditOverlay zero. Without a focus object a neutral
// empty frame is passed.
void CCanvasView::RefreshView(BOOL showCaret)
{
    if (MouseCaptured && DragPreviewValid)
    {
        PaintView(DragShowAngle, TRUE, showCaret, DragFrame.X, DragFrame.Y, DragFrame.Width, DragFrame.Height,
                  DragScale, DragScale, DragAngle, DragLabelX, DragLabelY);
        return;
    }
    if (CRendImage* focus = EditableElement(FocusIndex))
        PaintView(FALSE, FALSE, showCaret, focus->Frame.X, focus->Frame.Y, focus->Frame.Width,
                  focus->Frame.Height, focus->PictureScale, focus->PictureScale, focus->Angle, 0, 0);
    else
        PaintView(FALSE, FALSE, showCaret, 0.0f, 0.0f, 0.0f, 0.0f, 1.0, 1.0, 0.0, 0, 0);
}

// Composes the view in layers, each covering the ones before: page bitmap, gutter, grid,
// selection, point input, band, caret, rulers, angle label. The frame x, y, w, h and the label
// position are in unzoomed page coordinates; scale and angle are the focus object's previewed
// values. A pending page redraw runs first, so that the bitmap copied below is up to date.
void CCanvasView::PaintView(BOOL showAngle, BOOL transformPreview, BOOL showCaret, float x, float y, float w,
                            float h, double scaleX, double scaleY, double angle, int labelX, int labelY)
{
    // Inside a paint the main view hears nothing: the redraw notifies at the next change instead.
    if (theEnvParam.PageBackChanged)
        RedrawPage(FALSE, TRUE, !m_inPaint);
    const RECT& page = PageParams.PageRect;
    // A page beyond the render limit (a damaged page record) stays without a bitmap.
    if (!PageBitmap && page.Width() > 0 && page.Height() > 0 && FitsRenderLimit(page.Width(), page.Height()))
    {
        PageBitmap = std::make_unique<Gdiplus::Bitmap>(page.Width(), page.Height());
        // The bitmap must be opaque from the start, because the copy below replaces pixels, alpha
        // included, instead of blending them.
        PageBitmap->ImageForWriting().fill(White);
    }

    const RECT client = m_hosts.Window ? m_hosts.Window->GetClientRect() : RECT{};
    if (client.Width() <= 0 || client.Height() <= 0)
        ViewImage = QImage();
    else
    {
        // The image is reused while the window keeps its size. A new QImage has undefined
        // contents, which does no harm here: the page copy and the background bands together write
        // every pixel.
        if (ViewImage.width() != client.Width() || ViewImage.height() != client.Height())
            ViewImage = QImage(client.Width(), client.Height(), QImage::Format_ARGB32_Premultiplied);
        // Window position of the page's top left corner, used by all the layers: a page point X
        // lands at ox + X * zoom. With page.left 20 and a scroll position of 150, ox is -130, so
        // the page starts left of the window.
        const int ox = page.left - ScrollPosX;
        const int oy = page.top - ScrollPosY;
        {
            // The page bitmap is opaque: its visible part is copied, and only the window around it is
            // cleared to the background.
            QPainter painter(&ViewImage);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            QRegion background(ViewImage.rect());
            if (PageBitmap)
            {
                const QRect shown(QPoint(ox, oy), PageBitmap->Image().size());
                painter.drawImage(shown.topLeft(), PageBitmap->Image());
                background -= shown;
            }
            for (const QRect& band : background)
                painter.fillRect(band, ViewBackground);
        }
        {
            // The block above has ended its painter by now. Qt allows one active painter per
            // image, so each drawing stage sits in its own scope and the scopes must stay
            // separate.
            Gdiplus::Graphics g(&ViewImage);
            PageParams.DrawPageGutter(ZoomLevel, &g, ox, oy);
            if (theEnvParam.ShowGrid)
                DrawGrid(g, ox, oy, transformPreview);
            DrawEditOverlay(g, ox, oy, transformPreview, x, y, w, h, scaleX, scaleY, angle);
            DrawPointInput(g, ox, oy);
            DrawBand(g, ox, oy, transformPreview, x, y, w, h);
            if (showCaret)
                DrawCaret(g, ox, oy);
        }
        // Drawn after the page content so that the bands cover whatever has scrolled beneath them.
        if (theEnvParam.ShowRulers)
            DrawRulers(ViewImage, ox, oy);
        if (showAngle)
        {
            QPainter painter(&ViewImage);
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(14);
            painter.setFont(font);
            painter.setPen(QColor(0xFF, 0, 0));
            const QString label = AngleLabel(angle);
            const float z = ZoomFactor();
            // The label position is given in page coordinates and moves with zoom and scroll,
            // while the font size is fixed in window pixels.
            const QPointF at(static_cast<float>(labelX) * z + static_cast<float>(ox),
                             static_cast<float>(labelY) * z + static_cast<float>(oy));
            painter.drawText(QRectF(at, QSizeF(200.0, 40.0)), Qt::AlignLeft | Qt::AlignTop, label);
        }
    }
    // Outside a paint the composition is shown as it is now, whatever the fields are set to afterwards,
    // as long as it still fits the window and the page.
    if (!m_inPaint)
    {
        // Recorded only after the composition is complete, so that it describes the image now held
        // in ViewImage.
        m_viewComposedFor = CurrentViewState();
        if (m_hosts.Window)
            m_hosts.Window->Invalidate();
    }
}

// Collects what decides whether a composed view still matches: window size, page origin after
// scrolling, and the page bitmap's contents. QImage changes its cacheKey when the image is
// altered, so a redrawn page is noticed without comparing pixels; 0 stands for no bitmap.
CCanvasView::ViewState CCanvasView::CurrentViewState() const
{
    const RECT client = m_hosts.Window ? m_hosts.Window->GetClientRect() : RECT{};
    const RECT& page = PageParams.PageRect;
    return ViewState{client.Width(), client.Height(), page.left - ScrollPosX, page.top - ScrollPosY,
                     PageBitmap ? PageBitmap->Image().cacheKey() : 0};
}

// Cuts the hit regions of the elements from z-order position first upwards out of the clip, so
// that later drawing appears to lie behind them. The exclusions add up and stay in force, so the
// caller must save the graphics state before and restore it afterwards. A first beyond the end
// excludes nothing.
void CCanvasView::ExcludeObjects(Gdiplus::Graphics& g, int first, int ox, int oy, BOOL transformPreview)
{
    const float z = ZoomFactor();
    for (int position = std::max(first, 0); position < ZOrder.GetSize(); ++position)
    {
        const int index = static_cast<int>(ZOrder[position]);
        CRendImage* element = EditableElement(index);
        // During a drag preview the selected elements are drawn at their new place, so their
        // stored regions must not leave holes at the old one.
        if (!element || (transformPreview && IsSelected(index)))
            continue;
        if (std::unique_ptr<CRgn> region = element->GetHitRegion(z, ox, oy))
            g.SetClip(region.get(), Gdiplus::CombineModeExclude);
    }
}

// Draws the dots behind the objects and the two red guide lines over them. Both take GridLineX and
// GridLineY as origin, so a column and a row of dots fall on the guide lines.
void CCanvasView::DrawGrid(Gdiplus::Graphics& g, int ox, int oy, BOOL transformPreview)
{
    const float z = ZoomFactor();
    const RECT& page = PageParams.PageRect;
    const int pw = page.Width();
    const int ph = page.Height();
    const int gx = static_cast<int>(GridLineX);
    const int gy = static_cast<int>(GridLineY);
    const Gdiplus::GraphicsState state = g.Save();
    ExcludeObjects(g, 0, ox, oy, transformPreview);
    const int s = GridStep();
    // Besides dropping a grid that would fill every pixel, this test keeps a step of 0 away from
    // the modulo and division in firstAtOrAfter.
    if (s > 1)
    {
        // Only the dots inside the window are made, so a paint costs the same at every zoom.
        const int visibleLeft = std::max(0, static_cast<int>(static_cast<float>(-ox) / z) - 1);
        const int visibleRight =
            std::min(pw, static_cast<int>(static_cast<float>(ViewImage.width() - ox) / z) + 1);
        const int visibleTop = std::max(0, static_cast<int>(static_cast<float>(-oy) / z) - 1);
        const int visibleBottom =
            std::min(ph, static_cast<int>(static_cast<float>(ViewImage.height() - oy) / z) + 1);
        const auto firstAtOrAfter = [s](int phase, int from)
        {
            // The remainder of a negative phase is negative in C++, so s is added and the modulo
            // taken again to bring the base into 0 to s - 1.
            const int base = ((phase % s) + s) % s;
            // Rounds up to the next dot. For phase 23, step 10 and from 64 the base is 3; (61 + 9)
            // / 10 = 7 whole steps give 3 + 70 = 73, the first dot not before 64.
            return from <= base ? base : base + (from - base + s - 1) / s * s;
        };
        std::vector<RectF> dots;
        for (int px = firstAtOrAfter(gx, visibleLeft); px < visibleRight; px += s)
            for (int py = firstAtOrAfter(gy, visibleTop); py < visibleBottom; py += s)
                dots.emplace_back(static_cast<float>(ox + static_cast<int>(static_cast<float>(px) * z)),
                                  static_cast<float>(oy + static_cast<int>(static_cast<float>(py) * z)), 1.0f,
                                  1.0f);
        Gdiplus::SolidBrush black{Gdiplus::Color(Black)};
        if (!dots.empty())
            g.FillRectangles(&black, dots.data(), static_cast<int>(dots.size()));
    }
    // Drops the object exclusions before the guide lines are drawn, since these run across the
    // objects.
    g.Restore(state);

    const Gdiplus::GraphicsState lines = g.Save();
    const float right = static_cast<float>(ox) + std::trunc(static_cast<float>(pw) * z);
    const float bottom = static_cast<float>(oy) + std::trunc(static_cast<float>(ph) * z);
    // Cuts off a guide line whose position lies beyond the page's right or bottom edge.
    g.SetClip(RectF(0.0f, 0.0f, right, bottom));
    Gdiplus::Pen red{Gdiplus::Color(Red), 1.0f};
    const float lineY = static_cast<float>(oy) + static_cast<float>(gy) * z;
    const float lineX = static_cast<float>(ox) + static_cast<float>(gx) * z;
    g.DrawLine(&red, static_cast<float>(ox), lineY, right, lineY);
    g.DrawLine(&red, lineX, static_cast<float>(oy), lineX, bottom);
    g.Restore(lines);
}

// Draws the marks for each selected element. Without a preview these are frame, handles and knob;
// with one, the element itself at its previewed place. Only the focus object's preview is passed
// in, so the change from its stored state is worked out first and then applied to the rest of the
// selection.
void CCanvasView::DrawEditOverlay(Gdiplus::Graphics& g, int ox, int oy, BOOL transformPreview, float x,
                                  float y, float w, float h, double scaleX, double scaleY, double angle)
{
    const float z = ZoomFactor();
    const float fox = static_cast<float>(ox);
    const float foy = static_cast<float>(oy);
    CRendImage* focus = EditableElement(FocusIndex);
    double dA = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    PointF offset;
    if (focus)
    {
        // A change, not an absolute angle: if the focus goes from 30 to 45 degrees, dA is 15 and
        // another element stored at 10 is shown at 25.
        dA = angle - focus->Angle;
        // A stored scale of 0 would divide by zero; the factors then stay 1. Otherwise a stored 2
        // previewed as 3 gives 1.5.
        if (focus->PictureScale != 0.0f)
        {
            sx = scaleX / focus->PictureScale;
            sy = scaleY / focus->PictureScale;
        }
        const RectF& f = focus->Frame;
        // Shift of the focus object's centre in page directions. The previewed frame is given in
        // the focus object's unturned axes, so the shift has to be turned by its angle: a shift of
        // (10, 0) in a frame turned by 90 degrees moves the object by (0, 10) on the page.
        offset = Rotate(PointF(x + w / 2.0f - (f.X + f.Width / 2.0f), y + h / 2.0f - (f.Y + f.Height / 2.0f)),
                        focus->Angle);
    }

    Gdiplus::Pen red{Gdiplus::Color(Red), 1.0f};
    Gdiplus::Pen greenPen{Gdiplus::Color(Green), 1.0f};
    Gdiplus::Pen complement{Gdiplus::Color(Complement(CurrentStyle.FillColor)), 1.0f};
    Gdiplus::SolidBrush green{Gdiplus::Color(Green)};
    Gdiplus::SolidBrush white{Gdiplus::Color(White)};

    for (UINT entry : Selection)
    {
        const int index = static_cast<int>(entry);
        CRendImage* element = EditableElement(index);
        if (!element)
            continue;
        const Gdiplus::GraphicsState state = g.Save();
        const auto position = std::find(ZOrder.begin(), ZOrder.end(), entry);
        // Only the elements above this one cut into its marks. The regions are in unturned window
        // coordinates, so this has to happen before RotateAbout. An entry not found in ZOrder
        // gives a start beyond the end, and nothing is excluded.
        ExcludeObjects(g, static_cast<int>(position - ZOrder.begin()) + 1, ox, oy, transformPreview);

        const bool isFocus = index == FocusIndex;
        RectF own;
        double turn = element->Angle + dA;
        if (isFocus && ToolMode == TOOL_ZOOMRECT)
        {
            // With this tool x, y, w, h describe the rectangle that DrawBand draws, not the focus
            // object, so its stored frame and angle are used.
            own = element->Frame;
            turn = element->Angle;
        }
        else if (isFocus)
            own = RectF(x, y, w, h);
        else
        {
            const RectF& f = element->Frame;
            // The other elements scale about their own centres: a width of 100 with factor 1.5
            // becomes 150 and the left edge moves 25 to the left.
            const float nw = static_cast<float>(f.Width * sx);
            const float nh = static_cast<float>(f.Height * sy);
            own = RectF(f.X + (f.Width - nw) / 2.0f, f.Y + (f.Height - nh) / 2.0f, nw, nh);
        }
        // Keeps the sign of width and height; the centre computed from it is right for mirrored
        // frames as well.
        const RectF zoomed(fox + own.X * z, foy + own.Y * z, own.Width * z, own.Height * z);
        const float cx = zoomed.X + zoomed.Width / 2.0f;
        const float cy = zoomed.Y + zoomed.Height / 2.0f;

        if (!transformPreview)
        {
            RotateAbout(g, cx, cy, turn);
            // While the text of a comic part is edited, its text box stands for the frame.
            RectF shown = zoomed;
            const auto* comic =
                isFocus && element->Kind == KIND_CARTOON ? dynamic_cast<CCartoonImage*>(element) : nullptr;
            // The part index is checked against the list, and the entry for null, before the text
            // box is read further down.
            const bool comicText = comic && comic->EditMode == CCartoonImage::EDIT_TEXT &&
                                   comic->EditPart >= 0 && comic->EditPart < comic->Parts.GetSize() &&
                                   comic->Parts[comic->EditPart];
            if (comicText)
            {
                // The box is mirrored with a mirrored frame, its size too: it then extends from its
                // mirrored corner back towards the frame's origin, where the comic draws its text.
                const RectF& box = comic->Parts[comic->EditPart]->TextBox;
                const float signX = element->Frame.Width < 0.0f ? -1.0f : 1.0f;
                const float signY = element->Frame.Height < 0.0f ? -1.0f : 1.0f;
                shown = RectF(fox + (own.X + signX * box.X) * z, foy + (own.Y + signY * box.Y) * z,
                              signX * box.Width * z, signY * box.Height * z);
            }
            const RectF r = Normalized(shown);
            // Measured in window pixels, so zooming in can bring the full set of handles back. A
            // shape of 40 by 10 is thin and gets only the upper left and lower right handles,
            // without frame, knob or outline.
            const bool thin =
                element->Kind == KIND_SHAPEIMAGE && (r.Width < ThinShapePixels || r.Height < ThinShapePixels);
            const float middleX = r.X + r.Width / 2.0f;
            const float middleY = r.Y + r.Height / 2.0f;
            if (comicText)
                g.DrawRectangle(&greenPen, r);
            else if (!thin)
            {
                g.DrawRectangle(&red, r);
                // The knob stands beyond the frame's top edge, below it for a frame of negative height.
                const float knobY = zoomed.Y + (zoomed.Height < 0.0f ? KnobDistance : -KnobDistance);
                g.DrawLine(&complement, cx, zoomed.Y, cx, knobY);
                DrawHandle(g, green, complement, cx, knobY);
            }
            const Gdiplus::Brush& fill = comicText ? static_cast<const Gdiplus::Brush&>(green) : white;
            const float left = r.X;
            const float top = r.Y;
            const float right = r.X + r.Width;
            const float bottom = r.Y + r.Height;
            if (!thin)
            {
                DrawHandle(g, fill, complement, middleX, top);
                DrawHandle(g, fill, complement, middleX, bottom);
                DrawHandle(g, fill, complement, left, middleY);
                DrawHandle(g, fill, complement, right, middleY);
            }
            DrawHandle(g, fill, complement, left, top);
            if (!thin)
                DrawHandle(g, fill, complement, right, top);
            DrawHandle(g, fill, complement, right, bottom);
            if (!thin)
                DrawHandle(g, fill, complement, left, bottom);
            // Gets the signed rectangle, not the normalized one, so that the element can tell a
            // mirrored frame.
            if (!thin)
                element->DrawOutline(&g, zoomed.X, zoomed.Y, zoomed.Width, zoomed.Height,
                                     isFocus && !comicText);
            if (isFocus && element->Kind == KIND_ARTFONT && MorphFlag)
            {
                // Glyph-outline editing works only on straight text; other text paths leave it.
                auto* art = dynamic_cast<CArtfont*>(element);
                // Painting has a side effect here: for any other shape, or if the cast fails,
                // MorphFlag is cleared and stays cleared after the paint.
                if (art && (element->ShapeId == -1 || element->ShapeId == 500))
                    art->DrawPathHandles(&g, zoomed.X, zoomed.Y, zoomed.Width, zoomed.Height);
                else
                    MorphFlag = 0;
            }
        }
        else
        {
            // The focus object's frame already holds the drag; the others follow its offset, which is
            // turned into their own axes because they are drawn turned about their own centres.
            RectF place = zoomed;
            float pivotX = cx, pivotY = cy;
            if (!isFocus)
            {
                // The page offset is turned back by this element's own angle because RotateAbout
                // will turn it forward again. For an unturned element an offset of (0, 10) stays
                // as it is; for one at 90 degrees it becomes (10, 0) in its own axes.
                const PointF local = Rotate(offset, -element->Angle);
                place.X += local.X * z;
                place.Y += local.Y * z;
            }
            else
            {
                // The focus object's previewed frame lies in the space of its stored frame unturned about
                // the stored centre: turning it about that centre puts it where the drag takes it.
                const RectF& f = element->Frame;
                pivotX = fox + (f.X + f.Width / 2.0f) * z;
                pivotY = foy + (f.Y + f.Height / 2.0f) * z;
            }
            RotateAbout(g, pivotX, pivotY, turn);
            const bool textEdited = index == EditElement && TextEditState != 0 &&
                                    (element->Kind == KIND_ARTFONT || element->Kind == KIND_CALENDAR ||
                                     element->Kind == KIND_CARTOON);
            const bool morph = isFocus && element->Kind == KIND_ARTFONT && MorphFlag;
            const bool skewed = element->SkewX >= 1.0 || element->SkewY >= 1.0 || element->SkewZ >= 1.0;
            // An element with a skew value of 1 or more is normally previewed as a bare red frame.
            // Its bitmap is still used while its text is edited, while its glyph outlines are
            // edited, or while a focused picture is dragged with DRAG_PICTURE_MARK.
            const bool asPicture =
                (isFocus && element->Kind == KIND_PICTURE && ToolMode == DRAG_PICTURE_MARK) || morph ||
                textEdited || !skewed;
            if (asPicture)
            {
                const RectF& f = element->Frame;
                const RectF& rr = element->RenderRect;
                // The bitmap is laid out to cover RenderRect, which may reach beyond the frame, so
                // the overhang on each side is scaled with the preview. A frame at X 100 with
                // RenderRect at 90, sx 1.5 and zoom 2 gives 10 * 1.5 * 2 = 30 pixels on the left.
                const float ml = static_cast<float>((f.X - rr.X) * sx) * z;
                const float mt = static_cast<float>((f.Y - rr.Y) * sy) * z;
                const float mr = static_cast<float>(((rr.X + rr.Width) - (f.X + f.Width)) * sx) * z;
                const float mb = static_cast<float>(((rr.Y + rr.Height) - (f.Y + f.Height)) * sy) * z;
                const int width = PageBitmap ? static_cast<int>(PageBitmap->GetWidth()) : 0;
                const int height = PageBitmap ? static_cast<int>(PageBitmap->GetHeight()) : 0;
                // The bitmap is stretched to the previewed rectangle plus its margins. If none is
                // returned, only the outline drawn below shows the element.
                if (Gdiplus::Bitmap* bitmap = element->GetBitmap(0, 0, width, height, z, nullptr,
                                                                 ScreenOption(*this, index, *element)))
                    g.DrawImage(bitmap, RectF(place.X - ml, place.Y - mt, place.Width + ml + mr,
                                              place.Height + mt + mb));
                if (element->Kind == KIND_ARTFONT && Selection.GetSize() == 1)
                    g.DrawRectangle(&red, Normalized(place));
            }
            else
                g.DrawRectangle(&red, Normalized(place));
            // A picture under DRAG_ADJUST fails this test and falls through to the plain outline.
            if (ToolMode == DRAG_ADJUST && element->Kind != KIND_PICTURE)
                element->DrawAdjustPreview(&g, place.X, place.Y, place.Width, place.Height);
            else if (ToolMode == TOOL_FREEPATH)
                element->DrawFreehandStroke(&g, theEnvParam.RubberPointX, theEnvParam.RubberPointY, place.X,
                                            place.Y, place.X + place.Width, place.Y + place.Height, z, fox,
                                            foy);
            else
                element->DrawOutline(&g, place.X, place.Y, place.Width, place.Height, FALSE);
        }
        // Undoes both the turn and the exclusions, so the next selected element starts from a
        // clean state. The skip for a missing element comes before Save, which keeps the pairs
        // balanced.
        g.Restore(state);
    }
}

// Previews the line being entered: the points fixed so far plus the current rubber point as the
// last one, so there is at least one point. They are converted to window pixels here, and the path
// needs no further transform.
void CCanvasView::DrawPointInput(Gdiplus::Graphics& g, int ox, int oy)
{
    if (ToolMode != TOOL_SPLINE && ToolMode != TOOL_POLYLINE)
        return;
    const float z = ZoomFactor();
    std::vector<PointF> points;
    for (const PointF& p : theEnvParam.InputPoints)
        points.emplace_back(static_cast<float>(ox) + z * p.X, static_cast<float>(oy) + z * p.Y);
    points.emplace_back(static_cast<float>(ox) + z * theEnvParam.RubberPointX,
                        static_cast<float>(oy) + z * theEnvParam.RubberPointY);
    const int count = static_cast<int>(points.size());
    std::unique_ptr<CFontElement> element;
    if (ToolMode == TOOL_SPLINE)
    {
        // The spline is used from three fixed points on, four with the rubber point; before that
        // straight segments are shown.
        if (theEnvParam.InputPoints.GetSize() < 3)
            element = std::make_unique<CFontPolyline>(points.data(), count);
        else
            element = std::make_unique<CBSpline>(points.data(), count, CBSpline::OPEN);
    }
    else
    {
        std::vector<UINT> kinds(theEnvParam.InputPointKinds.begin(), theEnvParam.InputPointKinds.end());
        // The shape needs one kind per point. Missing kinds are filled up as lines and surplus
        // ones cut, then the rubber point gets the kind chosen for the next point: with 4 fixed
        // points and 3 stored kinds, one line is added and NextPointKind becomes the fifth.
        kinds.resize(static_cast<size_t>(count - 1), CPolyShape::SEGMENT_LINE);
        kinds.push_back(static_cast<UINT>(theEnvParam.NextPointKind));
        element = std::make_unique<CPolyShape>(points.data(), kinds.data(), count, CPolyShape::OPEN, 0);
    }
    // Design and target rectangles are the same, so the points stay where they are.
    element->DesignRect = RectF(0.0f, 0.0f, 300.0f, 300.0f);
    Gdiplus::GraphicsPath path;
    element->AddToPath(&path, 0.0f, 0.0f, 300.0f, 300.0f);
    Gdiplus::Pen red{Gdiplus::Color(Red), 1.0f};
    g.DrawPath(&red, &path);
}

void CCanvasView::DrawBand(Gdiplus::Graphics& g, int ox, int oy, BOOL transformPreview, float x, float y,
                           float w, float h)
{
    const bool zoomRect = ToolMode == TOOL_ZOOMRECT;
    // The zoom rectangle is drawn whatever is selected. Otherwise x, y, w, h belong to the focus
    // object or a drag whenever there is one, and would be outlined a second time here.
    if (!zoomRect && (EditableElement(FocusIndex) || transformPreview))
        return;
    const float z = ZoomFactor();
    Gdiplus::Pen pen(Gdiplus::Color(zoomRect ? Black : Magenta), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDashDot);
    g.DrawRectangle(&pen, static_cast<float>(ox) + x * z, static_cast<float>(oy) + y * z, w * z, h * z);
}

void CCanvasView::DrawCaret(Gdiplus::Graphics& g, int ox, int oy)
{
    CRendImage* element = EditableElement(EditElement);
    // The caret is shown only if the edited element also has the focus and a caret position was
    // found.
    if (!element || EditElement != FocusIndex || !Caret.Found)
        return;
    const float z = ZoomFactor();
    const Gdiplus::GraphicsState state = g.Save();
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    const RectF& f = element->Frame;
    // The caret's ends are in page coordinates of the unturned element, so the element's turn
    // about its centre is applied to the drawing instead.
    RotateAbout(g, static_cast<float>(ox) + (f.X + f.Width / 2.0f) * z,
                static_cast<float>(oy) + (f.Y + f.Height / 2.0f) * z, element->Angle);
    Gdiplus::Pen black{Gdiplus::Color(Black), 1.0f};
    g.DrawLine(&black, static_cast<float>(ox) + Caret.TopX * z, static_cast<float>(oy) + Caret.TopY * z,
               static_cast<float>(ox) + Caret.BottomX * z, static_cast<float>(oy) + Caret.BottomY * z);
    g.Restore(state);
}

// Draws both rulers along the window's edges, then the corner square between them. Step and tick
// positions are derived from the zoomed scale, so the numbering stays readable at every zoom.
void CCanvasView::DrawRulers(QImage& image, int ox, int oy)
{
    const float z = ZoomFactor();
    const RECT& page = PageParams.PageRect;
    QPainter painter(&image);
    const QColor line(0x8E, 0x9C, 0xAF);
    const QColor band(0xF1, 0xF3, 0xF8);
    const QColor label(0x33, 0x4B, 0x6A);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    for (int bar : {SB_HORZ, SB_VERT})
    {
        const bool vertical = bar == SB_VERT;
        const float k = PixelsPerMillimetre(bar);
        const float length = static_cast<float>(vertical ? page.Height() : page.Width()) * z;
        const int origin = vertical ? oy : ox;
        // The band stays at the window's edge; the page's extent along it scrolls.
        const QRect strip = vertical ? QRect(0, page.top, RulerBand, image.height() - page.top)
                                     : QRect(page.left, 0, image.width() - page.left, RulerBand);
        painter.save();
        painter.setClipRect(strip);
        const QRectF area =
            vertical ? QRectF(0, origin, RulerBand, length) : QRectF(origin, 0, length, RulerBand);
        painter.fillRect(area, band);
        painter.setPen(line);
        if (vertical)
        {
            painter.drawLine(QPointF(0.5, area.top()), QPointF(0.5, area.bottom()));
            painter.drawLine(QPointF(RulerBand - 0.5, area.top()), QPointF(RulerBand - 0.5, area.bottom()));
        }
        else
        {
            painter.drawLine(QPointF(area.left(), 0.5), QPointF(area.right(), 0.5));
            painter.drawLine(QPointF(area.left(), RulerBand - 0.5), QPointF(area.right(), RulerBand - 0.5));
        }
        // Narrows the clip to the page's extent, so that a number near the page's end does not run
        // out of the band.
        painter.setClipRect(area.toAlignedRect().intersected(strip));

        const int step = RulerStep(k * z);
        if (k > 0.0f)
        {
            // With 4 pixels per millimetre at zoom 1 the step is 20, so numbered ticks are 80
            // pixels apart. The test for a positive k keeps this from being 0, which the division
            // below could not take.
            const float pixelsPerStep = static_cast<float>(step) * k * z;
            const int windowEnd = vertical ? image.height() : image.width();
            const int windowStart = vertical ? page.top : page.left;
            // Ticks before the window's start and after its end are not drawn.
            const int firstMajor =
                std::max(0, static_cast<int>((static_cast<float>(windowStart - origin)) / pixelsPerStep) - 1);
            for (int n = firstMajor;; ++n)
            {
                // Computed from n each time instead of being added up, so rounding errors do not
                // grow along the ruler.
                const float at = static_cast<float>(origin) + static_cast<float>(n) * pixelsPerStep;
                if (at > static_cast<float>(origin) + length || at > static_cast<float>(windowEnd))
                    break;
                painter.setPen(line);
                const QString number = QString::number(n * step);
                if (vertical)
                {
                    painter.drawLine(QPointF(0, at), QPointF(RulerBand, at));
                    painter.save();
                    painter.setPen(label);
                    // The number is turned to read upwards, so its start is moved down by its own
                    // width; its end then lies 2 pixels below the tick.
                    painter.translate(RulerBand - 18, at + 2 + metrics.horizontalAdvance(number));
                    painter.rotate(-90);
                    painter.drawText(QPointF(0, metrics.ascent()), number);
                    painter.restore();
                }
                else
                {
                    painter.drawLine(QPointF(at, 0), QPointF(at, RulerBand));
                    painter.setPen(label);
                    painter.drawText(QPointF(at + 2, RulerBand - 19 + metrics.ascent()), number);
                }
                painter.setPen(line);
                for (int minor = 1; minor < 10; ++minor)
                {
                    // Nine minor ticks divide the step into tenths: for a step of 20 they stand 2
                    // millimetres apart.
                    const float m = at + pixelsPerStep * static_cast<float>(minor) / 10.0f;
                    if (m > static_cast<float>(origin) + length)
                        break;
                    if (vertical)
                        painter.drawLine(QPointF(RulerBand - 5, m), QPointF(RulerBand, m));
                    else
                        painter.drawLine(QPointF(m, RulerBand - 5), QPointF(m, RulerBand));
                }
            }
        }
        // Also removes the clip, which would otherwise hide the corner square drawn after the
        // loop.
        painter.restore();
    }

    painter.setPen(QColor(0, 0, 0));
    // The corner square shows the grid state: red while the grid is on, white while it is off.
    painter.setBrush(theEnvParam.ShowGrid ? QColor(255, 0, 0) : QColor(255, 255, 255));
    painter.drawRect(QRectF(0.5, 0.5, page.left - 1, page.top - 1));
}

// Picks the first of 1, 2, 5, 10, 20, 50 and so on whose width on screen, cut to whole pixels,
// exceeds 60. At 4 pixels per millimetre 10 gives 40 and 20 gives 80, so the step is 20. If no
// step up to 50000 qualifies, as with a scale of 0, the result is 1.
int CCanvasView::RulerStep(float pixelsPerMillimetre)
{
    for (int power = 1; power <= 10000; power *= 10)
        for (int factor : {1, 2, 5})
            if (static_cast<int>(static_cast<float>(power * factor) * pixelsPerMillimetre) > 60)
                return power * factor;
    return 1;
}

RECT CCanvasView::GetCaretRect() const
{
    const POINT top = CanvasToClient(Caret.TopX, Caret.TopY);
    const POINT bottom = CanvasToClient(Caret.BottomX, Caret.BottomY);
    // Minimum and maximum are taken because either end may lie further left or higher. One is
    // added since right and bottom are exclusive: a vertical caret from (50, 10) to (50, 30) would
    // otherwise have no width, and now gives 50, 10, 51, 31.
    return RECT{std::min(top.x, bottom.x), std::min(top.y, bottom.y), std::max(top.x, bottom.x) + 1,
                std::max(top.y, bottom.y) + 1};
}

// The label counts the opposite way round to the stored angle: 30 is shown as 330. The fraction is
// cut off first, so 0.7 counts as 0, and 0 is handled separately because it would otherwise read
// 360.
QString CCanvasView::AngleLabel(double angle)
{
    const int degrees = static_cast<int>(angle);
    return QString::number(degrees == 0 ? 0 : 360 - degrees) + QChar(0x00B0);
}
