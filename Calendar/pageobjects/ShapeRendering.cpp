/*
 * Renders a vector shape into its object's cache bitmap. RenderShape widens the frame by the
 * effect margins, has the caller's builder lay the outline inside that area, then draws the shadow
 * of a closed shape, its fill and its line, or strokes an open line. CollectShapeTexture runs the
 * same builder and the same ShapeFillRect ahead of a render, so the texture size it announces
 * follows the area the brush will cover. ShapeRenderCache remembers the frame size behind a
 * finished bitmap, to tell whether it can be used again.
 */
#include "Calendar/pageobjects/ShapeRendering.h"

#include "Calendar/pageobjects/DropShadow.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/settings/PictureEffects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <cmath>

namespace
{
constexpr int NoFill = -1;
constexpr int NoLine = 5;
Gdiplus::DashStyle LineDash(int lineStyle)
{
    // GDI+ numbers these styles 0 to 4. Its value 5 would be a custom dash, but here it is NoLine,
    // which the drawing functions test for themselves.
    return lineStyle >= Gdiplus::DashStyleSolid && lineStyle <= Gdiplus::DashStyleDashDotDot
               ? static_cast<Gdiplus::DashStyle>(lineStyle)
               : Gdiplus::DashStyleSolid;
}

RectF PathBounds(const Gdiplus::GraphicsPath& path, const Gdiplus::Pen* pen)
{
    RectF bounds;
    path.GetBounds(&bounds, nullptr, pen);
    return bounds;
}

// A closed figure: filled with the style's fill, then outlined with its line (smoothed).
void FillAndOutline(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path, const CFontstyle& style,
                    float scale)
{
    // The fill is fitted to the outline without its pen, so a wider line does not shift or stretch
    // a gradient or texture.
    const RectF bounds = ShapeFillRect(path, style, scale, true);
    if (auto brush = CreateFillBrush(TRUE, style, scale, bounds.X, bounds.Y, bounds.Width, bounds.Height))
        g.FillPath(brush.get(), &path);
    if (style.LineStyle == NoLine)
        return;
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::Pen pen(Gdiplus::Color::FromCOLORREF(style.LineColor), style.LineWidth * scale);
    pen.SetDashStyle(LineDash(style.LineStyle));
    g.DrawPath(&pen, &path);
}

// An open line: stroked with a pen made of the fill (colour, gradient, texture or hatch), or of the line
// colour when there is no fill.
void StrokeOpenLine(Gdiplus::Graphics& g, const Gdiplus::GraphicsPath& path, const CFontstyle& style,
                    float scale)
{
    // The bounds include the pen here: a straight horizontal line has no height of its own, and
    // the brush needs an area that covers the whole stroke.
    const RectF bounds = ShapeFillRect(path, style, scale, false);
    const auto brush = CreateFillBrush(TRUE, style, scale, bounds.X, bounds.Y, bounds.Width, bounds.Height);
    // Without a brush the line colour takes over, so nothing is drawn only if the line is switched
    // off as well. With a brush the stroke is drawn even for NoLine, and LineDash then makes it
    // solid.
    if (!brush && style.LineStyle == NoLine)
        return;
    std::unique_ptr<Gdiplus::Pen> pen =
        brush ? std::make_unique<Gdiplus::Pen>(brush.get(), style.LineWidth * scale)
              : std::make_unique<Gdiplus::Pen>(Gdiplus::Color::FromCOLORREF(style.LineColor),
                                               style.LineWidth * scale);
    pen->SetDashStyle(LineDash(style.LineStyle));
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.DrawPath(pen.get(), &path);
}

// Builds the shadow in a bitmap of its own, just large enough for the outline: fill the shape in
// the shadow colour, limit it by the opacity of the shape itself, add the line, then place the
// result on the cache. If that bitmap cannot be had, the shape goes without a shadow.
void DrawShadow(Gdiplus::Graphics& cache, const CRendImage& object, const CFontstyle& style, float scale,
                const Gdiplus::GraphicsPath& path, PointF frameOffset, const ShapePathBuilder& buildPath,
                Gdiplus::FillMode shadowFillMode)
{
    const float pictureW = scale * object.CropRect.Width;
    const float pictureH = scale * object.CropRect.Height;
    // The shape alone, to limit the shadow's opacity to the shape's.
    std::unique_ptr<Gdiplus::Bitmap> shapePicture = NewRenderBitmap(pictureW, pictureH);
    if (shapePicture && (style.FillType != NoFill || style.LineStyle != NoLine))
    {
        // This copy of the outline starts at (0, 0) instead of at the frame offset, so its picture
        // has no margins.
        Gdiplus::GraphicsPath alone(path.GetFillMode());
        buildPath(alone, 0, 0, pictureW, pictureH);
        alone.CloseFigure();
        Gdiplus::Graphics g(shapePicture.get());
        FillAndOutline(g, alone, style, scale);
    }

    const PointF offset = DropShadowOffset(style, scale, object.Frame.Height);
    // The extra pixel leaves room for the smoothed edge of the line: a width of 3 at scale 2 is
    // measured as 7.
    Gdiplus::Pen widened(Gdiplus::Color(0xFFFFFFFF), style.LineWidth * scale + 1.0f);
    const RectF bounds = PathBounds(path, style.LineStyle == NoLine ? nullptr : &widened);
    std::unique_ptr<Gdiplus::Bitmap> shadow = NewRenderBitmap(bounds.Width, bounds.Height);
    if (!shadow)
        return;
    Gdiplus::GraphicsPath moved(path);
    moved.SetFillMode(shadowFillMode);
    // Moves the outline so that the corner of its bounds falls on the bitmap's origin; otherwise
    // the margins would push it partly out of the bitmap.
    Gdiplus::Matrix shift;
    shift.Translate(-bounds.X, -bounds.Y);
    moved.Transform(&shift);
    const Gdiplus::Color color = DropShadowColor(style);
    {
        // The block ends this Graphics before the mask works on the same bitmap.
        Gdiplus::Graphics g(shadow.get());
        Gdiplus::SolidBrush brush(color);
        g.FillPath(&brush, &moved);
    }
    // Converts the shadow's corner into the coordinates of shapePicture, which was built without
    // the frame offset. With bounds.X 12 and a scaled offset of 10, the shadow starts at column 2
    // of that picture.
    ApplyAlphaMask(shadow.get(), shapePicture.get(), bounds.X - scale * frameOffset.X,
                   bounds.Y - scale * frameOffset.Y);
    if (style.LineStyle != NoLine)
    {
        Gdiplus::Graphics g(shadow.get());
        // Copying replaces the pixels under the line instead of blending with them. Blended, a
        // line of alpha 128 over a fill of alpha 128 would come to about 192 and show as a darker
        // rim. Drawn after the mask, the line is also not limited by it.
        g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        Gdiplus::Pen pen(color, style.LineWidth * scale);
        g.DrawPath(&pen, &moved);
    }
    PlaceDropShadow(cache, *shadow, style, bounds, offset);
}
} // namespace

// Both the renderer and CollectShapeTexture take the fill area from here; a change made in one
// place alone would let the announced texture size drift from the one used.
RectF ShapeFillRect(const Gdiplus::GraphicsPath& path, const CFontstyle& style, float scale, bool closed)
{
    if (closed)
        return PathBounds(path, nullptr);
    const Gdiplus::Pen widened(Gdiplus::Color(0xFFFFFFFF), style.LineWidth * scale + 1.0f);
    return PathBounds(path, &widened);
}

void CollectShapeTexture(const CRendImage& object, float scale, const ShapePathBuilder& buildPath,
                         bool closed, std::vector<PictureNeed>& needs)
{
    // The negated comparison also rejects NaN, which a plain scale <= 0 would let through. The
    // empty test has to come before Styles[0] is read.
    if (!(scale > 0.0f) || !std::isfinite(scale) || object.Styles.IsEmpty() || !object.Styles[0] ||
        object.Styles[0]->FillType == NoFill)
        return;
    // RenderShape builds the outline over the frame's unsigned size (the crop follows the frame first).
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    // Only the width and height of the area are used below, so the outline can start at (0, 0)
    // without the frame offset.
    buildPath(path, 0.0f, 0.0f, scale * std::fabs(object.Frame.Width),
              scale * std::fabs(object.Frame.Height));
    const CFontstyle& style = *object.Styles[0];
    const RectF area = ShapeFillRect(path, style, scale, closed);
    CollectTexturePicture(style, scale, area.Width, area.Height, needs);
}

// Exact float comparison works because Remember stores the same absolute values. Mirroring the
// frame changes just the signs, so the bitmap stays current.
bool ShapeRenderCache::IsCurrent(const CRendImage& object, float scale) const
{
    return object.CacheFits(scale) && std::fabs(object.Frame.Width) == Width &&
           std::fabs(object.Frame.Height) == Height;
}

// RenderShape does not call this, so the size has to be recorded by whoever renders; until then
// IsCurrent compares with the size of an earlier render.
void ShapeRenderCache::Remember(const CRendImage& object)
{
    Width = std::fabs(object.Frame.Width);
    Height = std::fabs(object.Frame.Height);
}

// The returned bitmap belongs to object.CacheBitmap and lives until that is reset, which the next
// call does. Null means that no bitmap could be allocated. Apart from the cache, the call also
// rewrites object.RenderRect, and object.CropRect must already match the frame, as it sizes the
// outline.
Gdiplus::Bitmap* RenderShape(CRendImage& object, float scale, const ShapePathBuilder& buildPath, bool closed,
                             Gdiplus::FillMode shadowFillMode)
{
    const RectF& frame = object.Frame;
    const float sx = frame.Width > 0 ? 1.0f : -1.0f;
    const float sy = frame.Height > 0 ? 1.0f : -1.0f;
    const CFontstyle* style = object.Styles.IsEmpty() ? nullptr : object.Styles[0];

    // Margins for the pen and the shadow: X, Y, Width, Height hold the left, top, right and bottom offsets.
    RectF margins;
    object.GetEffectBounds(&margins, 0, 0, 0, 0);
    // Margins grow outwards in the direction the frame runs. With margins X -5 and Width 8, a
    // frame at 100 of width 50 gives X 95 and width 63; mirrored, with width -50, it gives X 105
    // and width -63.
    object.RenderRect = RectF(frame.X + sx * margins.X, frame.Y + sy * margins.Y,
                              frame.Width + sx * (margins.Width - margins.X),
                              frame.Height + sy * (margins.Height - margins.Y));
    // The sign makes the offset the same for both directions: 100 - 95 and -(100 - 105) are both
    // 5.
    const PointF frameOffset(sx * (frame.X - object.RenderRect.X), sy * (frame.Y - object.RenderRect.Y));

    // One pixel more than the render rectangle covers, whatever the sign of the frame: a mirrored shape
    // renders the same bitmap.
    const double pixelsW = std::fabs(double(scale) * object.RenderRect.Width);
    const double pixelsH = std::fabs(double(scale) * object.RenderRect.Height);
    // The old bitmap is released before the new one is requested, so the two never take memory
    // together, and a failed request leaves no outdated picture behind.
    object.CacheBitmap.reset();
    object.Dirty = FALSE;
    // A frame of a damaged document far beyond any page renders nothing.
    object.CacheBitmap = NewRenderBitmap(std::trunc(pixelsW) + 1.0, std::trunc(pixelsH) + 1.0);
    if (!object.CacheBitmap)
        return nullptr;
    object.CacheRenderedFor(scale);
    Gdiplus::Graphics cache(object.CacheBitmap.get());

    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    buildPath(path, scale * frameOffset.X, scale * frameOffset.Y, scale * object.CropRect.Width,
              scale * object.CropRect.Height);

    // The shadow goes first so that the shape covers it. Open lines cast none, whatever their
    // ShadowType.
    if (style && style->ShadowType != 0 && closed)
        DrawShadow(cache, object, *style, scale, path, frameOffset, buildPath, shadowFillMode);
    if (style && (style->FillType != NoFill || style->LineStyle != NoLine))
    {
        if (closed)
            FillAndOutline(cache, path, *style, scale);
        else
            StrokeOpenLine(cache, path, *style, scale);
    }
    object.Dirty = FALSE;
    return object.CacheBitmap.get();
}
