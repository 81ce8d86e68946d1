#pragma once
// Drawing with GDI+ semantics over QPainter: a world transform built by prepending operations (angles
// in degrees), a clip kept in device coordinates and combined by the combine modes (replace,
// intersect, exclude, ...), smoothing, interpolation and compositing modes, and the GDI+ drawing calls.
// A Graphics paints into a Bitmap, a QImage, or through a painter owned by someone else (a widget).

#include "platform/graphics/Color.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Region.h"

#include <QPainter>

class CRgn;
#include <memory>
#include <vector>

namespace Gdiplus
{

class Bitmap;
class Brush;
class GraphicsPath;
class ImageAttributes;
class Pen;

class Graphics
{
public:
    explicit Graphics(Bitmap* bitmap);
    explicit Graphics(QImage* image);
    // Paints through a painter that stays the caller's; its current transform and clip are the
    // device space of this Graphics.
    explicit Graphics(QPainter* painter);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static std::unique_ptr<Graphics> FromImage(Bitmap* bitmap) { return std::make_unique<Graphics>(bitmap); }

    Status GetLastStatus() const { return m_lastStatus; }
    void Flush() {}
    QPainter* Painter() { return m_painter; }

    // State
    GraphicsState Save();
    Status Restore(GraphicsState state);

    // World transform
    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    QTransform WorldTransform() const { return m_world; }

    // Clip (kept in device coordinates; a world transform set later does not move it)
    Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
    Status SetClip(const Graphics* g, CombineMode mode = CombineModeReplace);
    // A GDI region is in device units; the world transform does not apply to it.
    Status SetClip(const CRgn* region, CombineMode mode = CombineModeReplace);
    Status IntersectClip(const RectF& rect) { return SetClip(rect, CombineModeIntersect); }
    Status IntersectClip(const Region* region) { return SetClip(region, CombineModeIntersect); }
    Status ExcludeClip(const RectF& rect) { return SetClip(rect, CombineModeExclude); }
    Status ExcludeClip(const Region* region) { return SetClip(region, CombineModeExclude); }
    Status ResetClip();
    Status TranslateClip(REAL dx, REAL dy);
    // The clip in world coordinates.
    Status GetClip(Region* region) const;
    Status GetClipBounds(RectF* rect) const;
    BOOL IsClipEmpty() const;
    BOOL IsVisible(REAL x, REAL y) const;

    // Modes
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const { return m_compositing; }
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const { return m_pixelOffset; }
    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const { return UnitPixel; }
    REAL GetDpiX() const { return m_dpiX; }
    REAL GetDpiY() const { return m_dpiY; }

    // Filling and stroking
    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangles(const Brush* brush, const RectF* rects, int count);
    Status FillPolygon(const Brush* brush, const PointF* points, int count,
                       FillMode fillMode = FillModeAlternate);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillPie(const Brush* brush, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillRegion(const Brush* brush, const Region* region);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, const PointF& pt1, const PointF& pt2);
    Status DrawLines(const Pen* pen, const PointF* points, int count);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawPolygon(const Pen* pen, const PointF* points, int count);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawArc(const Pen* pen, const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4);
    Status DrawBeziers(const Pen* pen, const PointF* points, int count);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);

    // Pictures. A negative width or height mirrors. Three points are the upper-left, upper-right and
    // lower-left corners of the destination parallelogram. Source rectangles are in pixels.
    Status DrawImage(const Bitmap* image, REAL x, REAL y);
    Status DrawImage(const Bitmap* image, const RectF& rect);
    Status DrawImage(const Bitmap* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(const Bitmap* image, const PointF* points, int count);
    Status DrawImage(const Bitmap* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit srcUnit);
    Status DrawImage(const Bitmap* image, const RectF& dstRect, REAL srcx, REAL srcy, REAL srcwidth,
                     REAL srcheight, Unit srcUnit, const ImageAttributes* attributes = nullptr);
    Status DrawImage(const Bitmap* image, const PointF* points, int count, REAL srcx, REAL srcy,
                     REAL srcwidth, REAL srcheight, Unit srcUnit,
                     const ImageAttributes* attributes = nullptr);

    // The device pixels that drawing can touch (target bounds within the clip).
    QRect DeviceArea() const;
    // The device pixels a drawing within these device bounds can touch.
    QRect DeviceArea(const QRectF& deviceBounds) const;

private:
    struct State
    {
        QTransform World;
        Region Clip;
        SmoothingMode Smoothing;
        InterpolationMode Interpolation;
        CompositingMode Compositing;
        PixelOffsetMode PixelOffset;
    };

    void Init();
    Status Result(Status s) const
    {
        m_lastStatus = s;
        return s;
    }
    void ApplyClip();
    void ApplyModes();
    Status Fill(const Brush* brush, const QPainterPath& path);
    Status Stroke(const Pen* pen, const QPainterPath& path);
    Status DrawPicture(const QImage& image, const QRectF& source, const QTransform& sourceToWorld,
                       const ImageAttributes* attributes, bool knownOpaque = false);

    // Qt blends in premultiplied form and so stores every pixel it touches whose alpha ends at 0 as
    // 0x00000000; GDI+ leaves such a pixel as it was (transparent white stays white). Around drawing
    // calls that can produce alpha 0 on our own image, the old pixels of the area are kept and put back.
    QImage KeepTransparent(const QRectF& deviceBounds, QRect& area) const;
    void RestoreTransparent(const QImage& before, const QRect& area);

    std::unique_ptr<QPainter> m_ownPainter;
    QImage* m_target = nullptr; // the image painted into, when the painter is ours
    QPainter* m_painter = nullptr;
    QTransform m_base;  // the painter's transform when an outside painter was handed in
    QRect m_deviceRect; // the target's pixels
    REAL m_dpiX = 96.0f;
    REAL m_dpiY = 96.0f;

    QTransform m_world;
    Region m_clip; // device coordinates
    SmoothingMode m_smoothing = SmoothingModeNone;
    InterpolationMode m_interpolation = InterpolationModeBilinear;
    CompositingMode m_compositing = CompositingModeSourceOver;
    PixelOffsetMode m_pixelOffset = PixelOffsetModeDefault;
    std::vector<State> m_saved;
    mutable Status m_lastStatus = Ok;
};

} // namespace Gdiplus
