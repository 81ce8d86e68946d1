/*
 * Draws shapes and pictures through a QPainter with the state model of GDI+. World coordinates go
 * through m_world and then m_base, the transform the painter came with; m_clip is kept with the
 * world transform already applied, but not the base. Setters change the members first and then
 * push them to the painter, so the two stay in step. Shapes become painter paths that end in Fill
 * or Stroke, and pictures end in DrawPicture. Around drawing that could disturb them,
 * KeepTransparent and RestoreTransparent save and put back coloured pixels of alpha 0.
 */
#include "platform/graphics/Graphics.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/CRgn.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/ImageAttributes.h"
#include "platform/graphics/Pen.h"

#include <cmath>

namespace Gdiplus
{

// Paints straight into the bitmap's own image, so the bitmap must outlive this object. On a null
// bitmap or image just the status is set.
Graphics::Graphics(Bitmap* bitmap)
{
    if (!bitmap || bitmap->Image().isNull())
    {
        m_lastStatus = InvalidParameter;
        return;
    }
    QImage& image = bitmap->m_image;
    // Drawing may leave pixels that are not opaque, so the bitmap can no longer promise opacity to
    // DrawPicture.
    bitmap->m_knownOpaque = false;
    m_bitmap = bitmap;
    m_target = &image;
    m_ownPainter = std::make_unique<QPainter>(&image);
    m_painter = m_ownPainter.get();
    m_deviceRect = image.rect();
    m_dpiX = bitmap->GetHorizontalResolution();
    m_dpiY = bitmap->GetVerticalResolution();
    Init();
}

// Draws into a caller's image, which must stay alive as long as this object. No m_bitmap is set,
// so KeepTransparent has no flag to consult and scans the pixels itself.
Graphics::Graphics(QImage* image)
{
    if (!image || image->isNull())
    {
        m_lastStatus = InvalidParameter;
        return;
    }
    m_target = image;
    m_ownPainter = std::make_unique<QPainter>(image);
    m_painter = m_ownPainter.get();
    m_deviceRect = image->rect();
    // Dots per metre to dots per inch: 3780 * 0.0254 is about 96.
    m_dpiX = REAL(image->dotsPerMeterX() * 0.0254);
    m_dpiY = REAL(image->dotsPerMeterY() * 0.0254);
    Init();
}

Graphics::Graphics(QPainter* painter) : m_painter(painter)
{
    if (!painter || !painter->isActive())
    {
        // Forgets the painter, since the destructor would otherwise call restore on one that was
        // never saved.
        m_painter = nullptr;
        m_lastStatus = InvalidParameter;
        return;
    }
    // The painter's own state comes back when this Graphics ends.
    painter->save();
    // Whatever transform the caller had set stays underneath: each later world transform is
    // multiplied onto it.
    m_base = painter->worldTransform();
    if (QPaintDevice* device = painter->device())
    {
        m_deviceRect = QRect(0, 0, device->width(), device->height());
        m_dpiX = REAL(device->logicalDpiX());
        m_dpiY = REAL(device->logicalDpiY());
    }
    Init();
}

// An owned painter is ended, while a borrowed one gets the restore that matches the save in its
// constructor. A borrowed painter must therefore still be active here, with its save and restore
// calls balanced.
Graphics::~Graphics()
{
    if (m_ownPainter)
        m_ownPainter->end();
    else if (m_painter)
        m_painter->restore();
}

void Graphics::Init()
{
    if (!m_painter)
        return;
    // The negated test catches NaN as well as zero and negative resolutions.
    if (!(m_dpiX > 0.0f))
        m_dpiX = 96.0f;
    if (!(m_dpiY > 0.0f))
        m_dpiY = 96.0f;
    m_painter->setWorldTransform(m_base);
    ApplyModes();
}

// Pushes smoothing, interpolation and compositing to the painter. It does not test m_painter, so
// callers do that first.
void Graphics::ApplyModes()
{
    const bool antialias = m_smoothing == SmoothingModeHighQuality || m_smoothing == SmoothingModeAntiAlias;
    m_painter->setRenderHint(QPainter::Antialiasing, antialias);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform,
                             m_interpolation != InterpolationModeNearestNeighbor);
    m_painter->setCompositionMode(m_compositing == CompositingModeSourceCopy
                                      ? QPainter::CompositionMode_Source
                                      : QPainter::CompositionMode_SourceOver);
}

// Brings the painter's clip in line with m_clip and leaves the painter on the full world
// transform, whichever branch ran.
void Graphics::ApplyClip()
{
    if (!m_painter)
        return;
    if (m_clip.IsInfinite())
        m_painter->setClipping(false);
    else
    {
        // Qt keeps a clip in device space once set, as GDI+ does.
        m_painter->setWorldTransform(m_base);
        m_painter->setClipPath(m_clip.Area());
    }
    m_painter->setWorldTransform(m_world * m_base);
}

// The pixels of device that bounds, grown by margin, covers. The bounds are cut to the device in floating
// point first: shapes of a damaged document may lie beyond what an integer rectangle holds, or have no
// bounds at all (NaN), which then count as covering the whole device.
static QRect PixelsCovering(const QRectF& bounds, const QRect& device, int margin)
{
    if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) || !std::isfinite(bounds.width()) ||
        !std::isfinite(bounds.height()))
        return device;
    // The device is grown by the margin before the cut, so a shape ending just outside still
    // reaches the edge pixels. Bounds from 10.3 to 20.6 cover pixels 10 to 20, and with margin 1
    // pixels 9 to 21.
    const QRectF within = bounds.intersected(QRectF(device).adjusted(-margin, -margin, margin, margin));
    return within.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(device);
}

// The device pixels the clip's bounding box allows, an upper limit rather than the clip's exact
// shape.
QRect Graphics::DeviceArea() const
{
    if (m_clip.IsInfinite())
        return m_deviceRect;
    return PixelsCovering(m_base.mapRect(m_clip.Area().boundingRect()), m_deviceRect, 0);
}

// Narrows that area to the given device bounds plus one pixel on each side. Fill and Stroke hand
// it to the brush as the region it has to cover.
QRect Graphics::DeviceArea(const QRectF& deviceBounds) const
{
    return PixelsCovering(deviceBounds, DeviceArea(), 1);
}

// The returned state is the stack's depth after the push, so the first is 1 and 0 is never a valid
// state.
GraphicsState Graphics::Save()
{
    m_saved.push_back({m_world, m_clip, m_smoothing, m_interpolation, m_compositing, m_pixelOffset});
    return GraphicsState(m_saved.size());
}

// Returns to the given state and drops it together with those saved after it. After three saves,
// Restore(2) leaves one entry, and states 2 and 3 are no longer accepted.
Status Graphics::Restore(GraphicsState state)
{
    if (state == 0 || state > m_saved.size())
        return Result(InvalidParameter);
    // Copied out, because the resize destroys the entry.
    const State s = m_saved[state - 1];
    m_saved.resize(state - 1);
    m_world = s.World;
    m_clip = s.Clip;
    m_smoothing = s.Smoothing;
    m_interpolation = s.Interpolation;
    m_compositing = s.Compositing;
    m_pixelOffset = s.PixelOffset;
    if (m_painter)
    {
        ApplyModes();
        ApplyClip();
    }
    return Result(Ok);
}

// The other transform setters end here, so m_world and the painter change together. The clip stays
// where it is, as it was fixed in place when set.
Status Graphics::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return Result(InvalidParameter);
    m_world = matrix->ToQTransform();
    if (m_painter)
        m_painter->setWorldTransform(m_world * m_base);
    return Result(Ok);
}

// Returns the world transform alone; the base of a borrowed painter stays hidden from callers.
Status Graphics::GetTransform(Matrix* matrix) const
{
    if (!matrix)
        return Result(InvalidParameter);
    *matrix = Matrix(m_world);
    return Result(Ok);
}

Status Graphics::ResetTransform()
{
    const Matrix identity;
    return SetTransform(&identity);
}

Status Graphics::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix)
        return Result(InvalidParameter);
    // Works on a copy and stores it through SetTransform, as do the translate, scale and rotate
    // calls below.
    Matrix m(m_world);
    m.Multiply(matrix, order);
    return SetTransform(&m);
}

Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    Matrix m(m_world);
    m.Translate(dx, dy, order);
    return SetTransform(&m);
}

Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    Matrix m(m_world);
    m.Scale(sx, sy, order);
    return SetTransform(&m);
}

Status Graphics::RotateTransform(REAL angle, MatrixOrder order)
{
    Matrix m(m_world);
    m.Rotate(angle, order);
    return SetTransform(&m);
}

// The region is read in world coordinates and fixed with the transform of this moment, so later
// transform changes do not move it. The path and rectangle overloads build a Region and come here.
Status Graphics::SetClip(const Region* region, CombineMode mode)
{
    if (!region)
        return Result(InvalidParameter);
    // A copy, since transforming would alter the caller's region.
    Region device(*region);
    const Matrix world(m_world);
    device.Transform(&world);
    m_clip.Combine(device, mode);
    ApplyClip();
    return Result(Ok);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode)
{
    if (!path)
        return Result(InvalidParameter);
    const Region region(path);
    return SetClip(&region, mode);
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode)
{
    const Region region(rect);
    return SetClip(&region, mode);
}

Status Graphics::SetClip(const Graphics* g, CombineMode mode)
{
    if (!g)
        return Result(InvalidParameter);
    // The other clip already has its own world transform applied, so it is combined without using
    // m_world.
    m_clip.Combine(g->m_clip, mode);
    ApplyClip();
    return Result(Ok);
}

Status Graphics::SetClip(const CRgn* region, CombineMode mode)
{
    if (!region || !region->IsValid())
        return Result(InvalidParameter);
    // The region's area is taken as it is, without the world transform, unlike the Region
    // overload.
    m_clip.Combine(Region(region->Area()), mode);
    ApplyClip();
    return Result(Ok);
}

Status Graphics::ResetClip()
{
    m_clip.MakeInfinite();
    ApplyClip();
    return Result(Ok);
}

// The offset is in world units, while m_clip is stored after the world transform.
Status Graphics::TranslateClip(REAL dx, REAL dy)
{
    // Undoes the world transform, moves, and applies it again. With a world scale of 2 and dx = 5,
    // an edge stored at 30 goes to 15, 20 and then 40, a shift of 10.
    const QTransform move = m_world.inverted() * QTransform::fromTranslate(dx, dy) * m_world;
    const Matrix m(move);
    m_clip.Transform(&m);
    ApplyClip();
    return Result(Ok);
}

// Hands out a copy of the clip converted back to world coordinates, the reverse of what SetClip
// does. If the world transform cannot be inverted, the region keeps its stored coordinates.
Status Graphics::GetClip(Region* region) const
{
    if (!region)
        return Result(InvalidParameter);
    *region = m_clip;
    bool invertible = false;
    const QTransform inverse = m_world.inverted(&invertible);
    if (invertible)
    {
        const Matrix m(inverse);
        region->Transform(&m);
    }
    return Result(Ok);
}

Status Graphics::GetClipBounds(RectF* rect) const
{
    Region region;
    GetClip(&region);
    return Result(region.GetBounds(rect));
}

BOOL Graphics::IsClipEmpty() const
{
    return m_clip.IsEmpty();
}

// A point is visible when it lies in the clip and on the device.
BOOL Graphics::IsVisible(REAL x, REAL y) const
{
    const QPointF device = m_world.map(QPointF(x, y));
    // The mapped point does not include the base, so the device rectangle is brought back through
    // the inverse base before the two are compared.
    return m_clip.IsVisible(REAL(device.x()), REAL(device.y())) &&
           QRectF(m_base.inverted().mapRect(QRectF(m_deviceRect))).contains(device);
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (mode == SmoothingModeInvalid)
        return Result(InvalidParameter);
    m_smoothing = mode;
    if (m_painter)
        ApplyModes();
    return Result(Ok);
}

// Aliases are resolved on the way in, so DrawPicture has just the two explicit high quality modes
// to test for.
Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (mode == InterpolationModeInvalid)
        return Result(InvalidParameter);
    // The default and the plain qualities are bilinear in GDI+ too.
    m_interpolation =
        mode == InterpolationModeDefault || mode == InterpolationModeLowQuality
            ? InterpolationModeBilinear
            : (mode == InterpolationModeHighQuality ? InterpolationModeHighQualityBicubic : mode);
    if (m_painter)
        ApplyModes();
    return Result(Ok);
}

Status Graphics::SetCompositingMode(CompositingMode mode)
{
    m_compositing = mode;
    if (m_painter)
        ApplyModes();
    return Result(Ok);
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode)
{
    m_pixelOffset = mode;
    return Result(Ok);
}

// Nothing is stored: the three accepted units leave drawing unchanged, and others are refused.
Status Graphics::SetPageUnit(Unit unit)
{
    return Result(unit == UnitPixel || unit == UnitDisplay || unit == UnitWorld ? Ok : NotImplemented);
}

// Replaces pixels instead of blending, within the clip. Image targets take direct paths where the
// painter could lose the colour of a transparent pixel.
Status Graphics::Clear(const Color& color)
{
    if (!m_painter)
        return Result(WrongState);
    // 0x00FFFFFF counts as coloured transparent, 0x00000000 does not. The flag is raised before
    // any pixel is written, and KeepTransparent relies on it to skip its scan.
    if (m_bitmap && color.GetA() == 0 && color.GetValue() != 0)
        m_bitmap->m_mayHoldColouredTransparent = true;
    if (m_target && m_clip.IsInfinite())
    {
        // Stored exactly, transparent colours included.
        m_target->fill(QRgb(color.GetValue()));
        // With no clip each pixel was replaced, so the flag may also drop to false. Behind a clip
        // older pixels survive, and it can just be raised.
        if (m_bitmap)
            m_bitmap->m_mayHoldColouredTransparent = color.GetA() == 0 && color.GetValue() != 0;
        return Result(Ok);
    }
    if (m_target && color.GetA() == 0)
    {
        // A transparent colour through a clip: the clip's pixels take the colour exactly.
        const QRect area = DeviceArea();
        // The clip is rendered into a mask the size of the affected area, shifted so that the
        // area's corner falls on the mask's origin.
        QImage mask(area.size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            // The inner scope ends this painter before the mask's rows are read.
            QPainter p(&mask);
            p.translate(-area.x(), -area.y());
            p.fillPath(m_clip.Area(), Qt::black);
        }
        for (int y = 0; y < area.height(); ++y)
        {
            const uchar* m = mask.constScanLine(y);
            auto* line = reinterpret_cast<QRgb*>(m_target->scanLine(area.y() + y)) + area.x();
            for (int x = 0; x < area.width(); ++x)
                if (m[x] >= 128)
                    line[x] = color.GetValue();
        }
        return Result(Ok);
    }
    // The remaining case fills the device rectangle in device pixels, hence the identity
    // transform. Source mode overwrites where the default would blend, and the painter's clip
    // still limits the fill. The save and restore pair brings back the transform and composition
    // mode.
    m_painter->save();
    m_painter->setWorldTransform(QTransform());
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(m_deviceRect, color.ToQColor());
    m_painter->restore();
    return Result(Ok);
}

// Call before drawing, and pass the result and area to RestoreTransparent afterwards. A null image
// means there is nothing to put back, and area is then empty. Source copy is excluded because it
// is meant to replace what was there. Rows are read as QRgb, so the target has to hold 32-bit
// pixels.
QImage Graphics::KeepTransparent(const QRectF& deviceBounds, QRect& area) const
{
    area = QRect();
    if (!m_target || m_compositing != CompositingModeSourceOver)
        return {};
    // Two pixels of margin, one more than the brush area has, so the copy reaches past the area
    // being painted.
    area = PixelsCovering(deviceBounds, DeviceArea(), 2);
    // Only a transparent pixel with a colour other than black can be changed by Qt's storing.
    if (m_bitmap && !m_bitmap->MayHoldColouredTransparent())
    {
        area = QRect();
        return {};
    }
    // One such pixel is enough to need the copy, so the scan stops at the first. Drawing through
    // premultiplied values would turn 0x00FFFFFF into 0x00000000.
    bool colouredTransparent = false;
    for (int y = area.top(); y <= area.bottom() && !colouredTransparent; ++y)
    {
        const auto* line = reinterpret_cast<const QRgb*>(m_target->constScanLine(y)) + area.x();
        const int width = area.width();
        for (int x = 0; x < width; ++x)
            if ((line[x] >> 24) == 0 && line[x] != 0)
            {
                colouredTransparent = true;
                break;
            }
    }
    if (!colouredTransparent)
    {
        area = QRect();
        return {};
    }
    return m_target->copy(area);
}

// Puts the old value back where a pixel had alpha 0 both before and after the drawing. A pixel the
// drawing gave some alpha keeps its new value. The area must be the one KeepTransparent returned
// with this copy, since rows and columns are matched by offset.
void Graphics::RestoreTransparent(const QImage& before, const QRect& area)
{
    if (before.isNull())
        return;
    for (int y = 0; y < area.height(); ++y)
    {
        const auto* old = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(m_target->scanLine(area.y() + y)) + area.x();
        const int width = area.width();
        for (int x = 0; x < width; ++x)
            if ((line[x] >> 24) == 0 && (old[x] >> 24) == 0)
                line[x] = old[x];
    }
}

// The fill functions end here with a path in world coordinates. The order matters: the old pixels
// are copied before the painter draws and put back last.
Status Graphics::Fill(const Brush* brush, const QPainterPath& path)
{
    if (!brush)
        return Result(InvalidParameter);
    if (!m_painter)
        return Result(WrongState);
    const QTransform toDevice = m_world * m_base;
    const BrushContext context{toDevice, DeviceArea(toDevice.mapRect(path.boundingRect()))};
    // Only brushes other than a solid colour can leave alpha 0 on pixels they touch, and opaque ones never.
    QRect kept;
    const QImage before = brush->GetType() == BrushTypeSolidColor || brush->Opaque()
                              ? QImage()
                              : KeepTransparent(toDevice.mapRect(path.boundingRect()), kept);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(brush->ToQBrush(context));
    // An anchored brush has its pattern fixed to device pixels, so the path is mapped by hand and
    // drawn under the identity transform. The painter then returns to the world transform that the
    // other calls expect to find.
    if (brush->DeviceAnchored())
    {
        m_painter->setWorldTransform(QTransform());
        m_painter->drawPath(toDevice.map(path));
        m_painter->setWorldTransform(toDevice);
    }
    else
        m_painter->drawPath(path);
    m_painter->setBrush(Qt::NoBrush);
    RestoreTransparent(before, kept);
    return Result(Ok);
}

// The draw functions for lines and outlines end here. The path is in world coordinates, and so is
// the pen's width.
Status Graphics::Stroke(const Pen* pen, const QPainterPath& path)
{
    if (!pen)
        return Result(InvalidParameter);
    if (!m_painter)
        return Result(WrongState);
    const QTransform toDevice = m_world * m_base;
    // A miter reaches at most half the limit times the width beyond the path.
    const qreal reach =
        std::max<qreal>(pen->GetWidth(), 1.0) * std::max<qreal>(pen->GetMiterLimit(), 1.0) / 2;
    const QRectF deviceBounds = toDevice.mapRect(path.boundingRect().adjusted(-reach, -reach, reach, reach));
    const BrushContext context{toDevice, DeviceArea(deviceBounds)};
    QRect kept;
    QImage before;
    if (pen->GetBrush()->GetType() != BrushTypeSolidColor && !pen->GetBrush()->Opaque())
        before = KeepTransparent(deviceBounds, kept);
    if (pen->GetBrush()->DeviceAnchored())
    {
        // The pen's outline is filled in device coordinates with the anchored brush.
        QPainterPath outline = pen->GetWidth() > 0.0f ? toDevice.map(pen->Stroke(path)) : QPainterPath();
        if (pen->GetWidth() <= 0.0f)
        {
            Pen hairline(*pen);
            hairline.SetWidth(1.0f);
            outline = hairline.Stroke(toDevice.map(path));
        }
        m_painter->setWorldTransform(QTransform());
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(pen->GetBrush()->ToQBrush(context));
        m_painter->drawPath(outline);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->setWorldTransform(toDevice);
    }
    else
    {
        QPen qpen = pen->ToQPen(context);
        // A line narrower than a device pixel is drawn one pixel wide, as GDI+ does, rather than faded.
        const double scale = std::sqrt(std::fabs(toDevice.determinant()));
        if (!qpen.isCosmetic() && qpen.widthF() * scale < 1.0)
        {
            qpen.setCosmetic(true);
            qpen.setWidthF(1.0);
        }
        m_painter->setPen(qpen);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawPath(path);
        m_painter->setPen(Qt::NoPen);
    }
    RestoreTransparent(before, kept);
    return Result(Ok);
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    QPainterPath path;
    // Normalising accepts negative sizes: X = 10 with width -4 covers 6 to 10.
    path.addRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height).normalized());
    return Fill(brush, path);
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillRectangles(const Brush* brush, const RectF* rects, int count)
{
    if (!rects || count <= 0)
        return Result(InvalidParameter);
    QPainterPath path;
    // With the winding rule overlapping rectangles stay filled, where the odd-even rule would
    // leave holes. Normalising gives them one direction, so opposite windings cannot cancel out.
    // As a single path, an overlap is also painted once, which shows with translucent brushes.
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < count; ++i)
        path.addRect(QRectF(rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height).normalized());
    return Fill(brush, path);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, int count, FillMode fillMode)
{
    if (!points || count <= 0)
        return Result(InvalidParameter);
    GraphicsPath path(fillMode);
    // One or two points enclose no area: the path stays empty, but Fill still checks the brush and
    // painter.
    if (count >= 3)
        path.AddPolygon(points, count);
    return Fill(brush, path.ToQPainterPath());
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect)
{
    GraphicsPath path;
    path.AddEllipse(rect);
    return Fill(brush, path.ToQPainterPath());
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return FillEllipse(brush, RectF(x, y, width, height));
}

Status Graphics::FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    GraphicsPath path;
    path.AddPie(rect, startAngle, sweepAngle);
    return Fill(brush, path.ToQPainterPath());
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!path)
        return Result(InvalidParameter);
    return Fill(brush, path->ToQPainterPath());
}

Status Graphics::FillRegion(const Brush* brush, const Region* region)
{
    if (!region)
        return Result(InvalidParameter);
    return Fill(brush, region->Area());
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    QPainterPath path(QPointF(x1, y1));
    path.lineTo(x2, y2);
    return Stroke(pen, path);
}

Status Graphics::DrawLine(const Pen* pen, const PointF& pt1, const PointF& pt2)
{
    return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, int count)
{
    if (!points || count < 2)
        return Result(InvalidParameter);
    GraphicsPath path;
    path.AddLines(points, count);
    return Stroke(pen, path.ToQPainterPath());
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect)
{
    GraphicsPath path;
    path.AddRectangle(rect);
    return Stroke(pen, path.ToQPainterPath());
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return DrawRectangle(pen, RectF(x, y, width, height));
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, int count)
{
    if (!points || count < 2)
        return Result(InvalidParameter);
    GraphicsPath path;
    // Two points are drawn as a single open line rather than a closed figure.
    if (count == 2)
        path.AddLines(points, count);
    else
        path.AddPolygon(points, count);
    return Stroke(pen, path.ToQPainterPath());
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect)
{
    GraphicsPath path;
    path.AddEllipse(rect);
    return Stroke(pen, path.ToQPainterPath());
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return DrawEllipse(pen, RectF(x, y, width, height));
}

Status Graphics::DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    GraphicsPath path;
    path.AddArc(rect, startAngle, sweepAngle);
    return Stroke(pen, path.ToQPainterPath());
}

Status Graphics::DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3,
                            const PointF& p4)
{
    GraphicsPath path;
    path.AddBezier(p1, p2, p3, p4);
    return Stroke(pen, path.ToQPainterPath());
}

Status Graphics::DrawBeziers(const Pen* pen, const PointF* points, int count)
{
    GraphicsPath path;
    // The point array and count are checked by AddBeziers, whose status is passed on before
    // anything is drawn.
    const Status s = path.AddBeziers(points, count);
    if (s != Ok)
        return Result(s);
    return Stroke(pen, path.ToQPainterPath());
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!path)
        return Result(InvalidParameter);
    return Stroke(pen, path->ToQPainterPath());
}

// Pictures

static QImage OpaqueView(const QImage& image, bool knownOpaque);

// The picture functions end here. The source rectangle is in picture pixels and sourceToWorld
// carries those to world coordinates. The source must have been normalised by the caller, as its
// width and height are used as extents.
Status Graphics::DrawPicture(const QImage& picture, const QRectF& source, const QTransform& sourceToWorld,
                             const ImageAttributes* attributes, bool knownOpaque)
{
    if (!m_painter)
        return Result(WrongState);
    if (picture.isNull() || source.width() == 0.0 || source.height() == 0.0)
        return Result(InvalidParameter);
    // A picture known to be opaque is drawn as RGB32, which Qt samples without premultiplying.
    QImage image = knownOpaque && !attributes ? OpaqueView(picture, true) : picture;
    QRectF src = source;
    if (attributes)
    {
        // Only the pixels that are drawn go through the colour matrix.
        const QRect part = PixelsCovering(src, image.rect(), 0);
        if (part.isEmpty())
            return Result(Ok);
        image = attributes->Apply(image.copy(part));
        // The cut-out starts at its own origin, so source moves back by the part's offset and
        // shift adds it again before the mapping. With the part at x = 10, a source from 12 to 20
        // becomes 2 to 10. The second call passes no attributes, so it cannot recurse further.
        src.translate(-part.x(), -part.y());
        const QTransform shift = QTransform::fromTranslate(part.x(), part.y());
        return DrawPicture(image, src, shift * sourceToWorld, nullptr);
    }
    QTransform full = sourceToWorld * m_world * m_base;
    const bool highQuality = m_interpolation == InterpolationModeHighQualityBicubic ||
                             m_interpolation == InterpolationModeHighQualityBilinear;
    if (highQuality)
    {
        // Downscaling: Qt's smooth scaling averages every source pixel, where the painter's bilinear
        // sampling would skip most of them.
        const double sx = std::hypot(full.m11(), full.m12()), sy = std::hypot(full.m21(), full.m22());
        if (sx < 1.0 || sy < 1.0)
        {
            const QRect part = PixelsCovering(src, image.rect(), 0);
            if (part.isEmpty())
                return Result(Ok);
            // An axis that is enlarged keeps its size, so just the shrinking one is reduced. A
            // part 1000 pixels wide at sx = 0.25 becomes 250; rounding up and the minimum of 1
            // prevent an empty picture.
            const int tw = std::max(1, int(std::ceil(part.width() * std::min(sx, 1.0))));
            const int th = std::max(1, int(std::ceil(part.height() * std::min(sy, 1.0))));
            const QImage region = part == image.rect() ? image : image.copy(part);
            image = OpaqueView(region, knownOpaque)
                        .scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Taken from the rounded size, so the scaled picture still spans the part exactly: 101
            // pixels at 0.5 become 51, and kx is 101 / 51 rather than 2. Both src and full are
            // then rewritten for the scaled picture, and the place on the device stays the same.
            const double kx = double(part.width()) / tw, ky = double(part.height()) / th;
            const QTransform scaledToSource(kx, 0, 0, ky, part.x(), part.y());
            src = QRectF((src.x() - part.x()) / kx, (src.y() - part.y()) / ky, src.width() / kx,
                         src.height() / ky);
            full = scaledToSource * full;
        }
    }
    QRect kept;
    // A picture without an alpha channel leaves no transparent pixels where it draws, so the copy
    // is skipped.
    const QImage before = image.hasAlphaChannel() ? KeepTransparent(full.mapRect(src), kept) : QImage();
    m_painter->setWorldTransform(full);
    // The transform already starts from picture pixels, so the same rectangle serves as target and
    // source.
    m_painter->drawImage(src, image, src);
    m_painter->setWorldTransform(m_world * m_base);
    RestoreTransparent(before, kept);
    return Result(Ok);
}

// An opaque 32-bit ARGB picture seen as RGB32 without copying: Qt scales such a picture without first
// premultiplying every pixel.
static QImage OpaqueView(const QImage& image, bool knownOpaque)
{
    if (image.format() != QImage::Format_ARGB32)
        return image;
    if (knownOpaque)
        return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                      QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y)
    {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The alpha byte stays 0xFF just when each pixel in the row has 0xFF; a single 0x80 brings
        // it down to 0x80. Testing once per row keeps the inner loop free of branches.
        QRgb all = 0xFF000000u;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        if ((all >> 24) != 0xFF)
            return image;
    }
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                  QImage::Format_RGB32);
}

// The size a picture takes in world units when drawn without a destination size: its physical size
// at the resolution of this Graphics.
static QSizeF NaturalSize(const Bitmap* image, REAL dpiX, REAL dpiY, REAL width, REAL height)
{
    // A picture of 600 pixels at 300 dpi on a 96 dpi target takes 600 * 96 / 300 = 192 units.
    // Without a positive resolution the pixel count is used as it is.
    const REAL ix = image->GetHorizontalResolution(), iy = image->GetVerticalResolution();
    return QSizeF(ix > 0.0f ? width * dpiX / ix : width, iy > 0.0f ? height * dpiY / iy : height);
}

Status Graphics::DrawImage(const Bitmap* image, REAL x, REAL y)
{
    if (!image)
        return Result(InvalidParameter);
    const QSizeF size = NaturalSize(image, m_dpiX, m_dpiY, REAL(image->GetWidth()), REAL(image->GetHeight()));
    return DrawImage(image, RectF(x, y, REAL(size.width()), REAL(size.height())));
}

Status Graphics::DrawImage(const Bitmap* image, const RectF& rect)
{
    if (!image)
        return Result(InvalidParameter);
    return DrawImage(image, rect, 0, 0, REAL(image->GetWidth()), REAL(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(const Bitmap* image, REAL x, REAL y, REAL width, REAL height)
{
    return DrawImage(image, RectF(x, y, width, height));
}

Status Graphics::DrawImage(const Bitmap* image, const PointF* points, int count)
{
    if (!image)
        return Result(InvalidParameter);
    return DrawImage(image, points, count, 0, 0, REAL(image->GetWidth()), REAL(image->GetHeight()),
                     UnitPixel);
}

Status Graphics::DrawImage(const Bitmap* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit srcUnit)
{
    if (!image)
        return Result(InvalidParameter);
    // Sized from the source part, not the whole picture, so the part is drawn at its physical
    // size.
    const QSizeF size = NaturalSize(image, m_dpiX, m_dpiY, srcwidth, srcheight);
    return DrawImage(image, RectF(x, y, REAL(size.width()), REAL(size.height())), srcx, srcy, srcwidth,
                     srcheight, srcUnit);
}

Status Graphics::DrawImage(const Bitmap* image, const RectF& dstRect, REAL srcx, REAL srcy, REAL srcwidth,
                           REAL srcheight, Unit srcUnit, const ImageAttributes* attributes)
{
    // Upper left, upper right and lower left corners; the fourth follows from them. A negative
    // width or height swaps corners and so mirrors the picture.
    const PointF points[3] = {{dstRect.X, dstRect.Y},
                              {dstRect.X + dstRect.Width, dstRect.Y},
                              {dstRect.X, dstRect.Y + dstRect.Height}};
    return DrawImage(image, points, 3, srcx, srcy, srcwidth, srcheight, srcUnit, attributes);
}

// The other DrawImage overloads lead here. Three points describe a parallelogram, so rotation and
// shear need no separate path. Both accepted units are treated as picture pixels.
Status Graphics::DrawImage(const Bitmap* image, const PointF* points, int count, REAL srcx, REAL srcy,
                           REAL srcwidth, REAL srcheight, Unit srcUnit, const ImageAttributes* attributes)
{
    if (!image || !points || count != 3 || (srcUnit != UnitPixel && srcUnit != UnitWorld))
        return Result(count == 4 ? NotImplemented : InvalidParameter);
    if (srcwidth == 0.0f || srcheight == 0.0f)
        return Result(InvalidParameter);
    // The map is built from the rectangle as given, and just the copy handed on is normalised.
    // With srcx = 10 and srcwidth = -10, pixels 0 to 10 are drawn, but 10 lands on the first
    // point, so the picture comes out mirrored.
    const Matrix map(RectF(srcx, srcy, srcwidth, srcheight), points);
    QRectF source(srcx, srcy, srcwidth, srcheight);
    return DrawPicture(image->Image(), source.normalized(), map.ToQTransform(), attributes,
                       image->IsKnownOpaque());
}

} // namespace Gdiplus
