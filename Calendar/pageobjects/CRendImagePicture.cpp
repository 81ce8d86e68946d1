// Picture rendering of the base page object: the source photo is decoded, turned and mirrored, cropped,
// given its overlay, mask and transparency, clipped by its outline, shadowed and bordered into the
// object's cached bitmap, which the base Draw places on the page.
#include "Calendar/pageobjects/CRendImage.h"

#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/PictureEffects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace Gdiplus;

namespace
{

constexpr double DegreesToRadians = OUTLINE_PI / 180.0;
// The frame of a picture whose source cannot be read.
constexpr ARGB EmptyFrameColor = 0xFF808080;

// The rotate-flip type of QuarterTurns + 4 x FlipFlags: turn clockwise, then mirror horizontally for
// bit 0 and vertically for bit 1 of FlipFlags.
constexpr RotateFlipType RotateFlipTypes[16] = {
    RotateNoneFlipNone, Rotate90FlipNone,  Rotate180FlipNone,  Rotate270FlipNone,
    RotateNoneFlipX,    Rotate90FlipX,     Rotate180FlipX,     Rotate270FlipX,
    Rotate180FlipX,     Rotate270FlipX,    RotateNoneFlipX,    Rotate90FlipX,
    Rotate180FlipNone,  Rotate270FlipNone, RotateNoneFlipNone, Rotate90FlipNone,
};

// Where the crop anchor (ax, ay) lands in the displayed picture for each turn and mirror: with (u, v) =
// (ay, ax) when the axes are swapped, else (ax, ay), the point is (SW - e u or e u, SH - f v or f v).
struct AnchorMapping
{
    bool Swap;
    bool MirrorX;
    bool MirrorY;
};
constexpr AnchorMapping AnchorMappings[16] = {
    {false, false, false}, {true, true, false},  {false, true, true},   {true, false, true},
    {false, true, false},  {true, false, false}, {false, false, true},  {true, true, true},
    {false, false, true},  {true, true, true},   {false, true, false},  {true, false, false},
    {false, true, true},   {true, false, true},  {false, false, false}, {true, true, false},
};

// QuarterTurns + 4 x FlipFlags, computed wide so that values from a damaged document cannot overflow.
int64_t OrientationOf(const CRendImage& object)
{
    return int64_t(object.QuarterTurns) + 4 * int64_t(object.FlipFlags);
}

bool IsFinite(const RectF& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

// A picture needs a frame, a crop and a source of some size: every step divides by them. Without one
// it draws nothing and nothing of it changes.
bool HasPictureSize(const CRendImage& object)
{
    return IsFinite(object.Frame) && IsFinite(object.CropRect) && object.Frame.Width != 0.0f &&
           object.Frame.Height != 0.0f && object.CropRect.Width > 0.0f && object.CropRect.Height > 0.0f &&
           object.SourceWidth > 0.0f && object.SourceHeight > 0.0f && std::isfinite(object.SourceWidth) &&
           std::isfinite(object.SourceHeight);
}

float SignOf(float value)
{
    return value > 0.0f ? 1.0f : -1.0f;
}

// A style with both a fill and a visible line: only such a picture gets a border.
bool HasFillAndLine(const CFontstyle& style)
{
    return style.FillType != -1 && style.LineStyle != 5;
}

// Fits the picture into the rectangle given to the render that follows its insertion: the crop keeps
// its aspect ratio, the frame shrinks or grows with it. An empty rectangle leaves the placement pending.
void PlaceIntoRect(CRendImage& object, int left, int top, int right, int bottom)
{
    const double width = double(right) - left, height = double(bottom) - top;
    if (!(width > 0.0) || !(height > 0.0))
        return;
    const RectF fitted = FitRectFKeepAspect(float(left), float(top), float(width), float(height), 0.0f, 0.0f,
                                            object.CropRect.Width, object.CropRect.Height);
    const float f = fitted.Width / object.CropRect.Width;
    const float sx = SignOf(object.Frame.Width), sy = SignOf(object.Frame.Height);
    const float newWidth = f * std::fabs(object.Frame.Width), newHeight = f * std::fabs(object.Frame.Height);
    object.Frame = RectF(fitted.X + sx * object.Frame.X * f, fitted.Y + sy * object.Frame.Y * f,
                         sx * newWidth, sy * newHeight);
    object.CropRect = RectF(0.0f, 0.0f, newWidth, newHeight);
    object.CropBase = object.CropRect;
    object.SourceWidth = newWidth;
    object.SourceHeight = newHeight;
    object.PlacePending = FALSE;
}

// Crop units become page units: the crop then measures what the frame measures.
void RescaleCropToFrame(CRendImage& object)
{
    const float kx = std::fabs(object.Frame.Width) / object.CropRect.Width;
    const float ky = std::fabs(object.Frame.Height) / object.CropRect.Height;
    for (RectF* r : {&object.CropRect, &object.CropBase})
    {
        r->X *= kx;
        r->Width *= kx;
        r->Y *= ky;
        r->Height *= ky;
    }
    object.SourceWidth *= kx;
    object.SourceHeight *= ky;
    object.PictureScale = 1.0f;
}

// A source of another pixel size (a replaced file, a new turn) keeps its crop units per pixel, so the
// visible part stays in proportion. The first render of a picture only records the size.
void FollowSourcePixelSize(CRendImage& object, QSize pixels)
{
    const float width = float(pixels.width()), height = float(pixels.height());
    // The stored size is compared in floating point: a damaged one need not fit an integer.
    if (width == std::trunc(object.BitmapWidth) && height == std::trunc(object.BitmapHeight))
        return;
    if (object.BitmapWidth > 0.0f && object.BitmapHeight > 0.0f)
    {
        object.SourceWidth = width * object.SourceWidth / object.BitmapWidth;
        object.SourceHeight = height * object.SourceHeight / object.BitmapHeight;
    }
    object.BitmapWidth = width;
    object.BitmapHeight = height;
}

// The object's turn is by a quarter (or three): the picture's width lies across.
bool TurnsAcross(const CRendImage& object)
{
    const int64_t n = OrientationOf(object);
    return n > 0 && n <= 15 && (RotateFlipTypes[n] & 1);
}

// The full pixel size after the object's turn.
QSize TurnedSize(const CRendImage& object, QSize size)
{
    return TurnsAcross(object) ? size.transposed() : size;
}

// What a render at the scale needs of the source: the size the whole source takes on the page at the
// scale, against its pixel size. Crop units keep their size per pixel from render to render, so the last
// render's pixel size tells it; a first render needs the picture's size from its header.
struct SourceNeed
{
    double PageWidth = 0.0;
    double PageHeight = 0.0;
    // The last render's pixel size (turned); 0 before the first render.
    double PixelWidth = 0.0;
    double PixelHeight = 0.0;
    // The picture is turned by a quarter: its full size counts across.
    bool Transposed = false;

    // How much of the source's full pixel size the render needs, the larger of the two directions (1:
    // all of it).
    double FractionOf(QSize fullSize) const
    {
        double pixelWidth = PixelWidth, pixelHeight = PixelHeight;
        if (!(pixelWidth > 0.0) || !(pixelHeight > 0.0))
        {
            if (!fullSize.isValid())
                return 1.0;
            const QSize turned = Transposed ? fullSize.transposed() : fullSize;
            pixelWidth = turned.width();
            pixelHeight = turned.height();
        }
        return std::max(PageWidth / pixelWidth, PageHeight / pixelHeight);
    }
};

SourceNeed NeededSource(const CRendImage& object, float scale)
{
    SourceNeed need;
    need.PageWidth =
        double(scale) * object.SourceWidth * std::fabs(object.Frame.Width) / object.CropRect.Width;
    need.PageHeight =
        double(scale) * object.SourceHeight * std::fabs(object.Frame.Height) / object.CropRect.Height;
    need.PixelWidth = object.BitmapWidth;
    need.PixelHeight = object.BitmapHeight;
    need.Transposed = TurnsAcross(object);
    return need;
}

double NeededSourceFraction(const CRendImage& object, float scale, QSize fullSize)
{
    return NeededSource(object, scale).FractionOf(fullSize);
}

// One direction of the crop clamp: the start not below 0, the size not beyond the limit (the other
// direction's size shrinking in proportion), the end not beyond the limit.
void ClampCropAxis(float& start, float& size, float& otherSize, float limit)
{
    if (start < 0.0f)
        start = 0.0f;
    if (limit < size)
    {
        otherSize = otherSize * limit / size;
        size = limit;
    }
    if (limit < start + size)
        start = limit - size;
}

// Moves and shrinks the crop into the source, across first; a crop too large keeps its aspect ratio.
void ClampCropIntoSource(CRendImage& object)
{
    RectF& crop = object.CropRect;
    ClampCropAxis(crop.X, crop.Width, crop.Height, object.SourceWidth);
    ClampCropAxis(crop.Y, crop.Height, crop.Width, object.SourceHeight);
    object.CropBase = crop;
}

// The visible part of the source at the scale.
std::unique_ptr<Bitmap> RenderCropBitmap(const CRendImage& object, const Bitmap& source, float scale)
{
    const RectF& crop = object.CropRect;
    std::unique_ptr<Bitmap> bitmap = NewRenderBitmap(double(scale) * crop.Width, double(scale) * crop.Height);
    if (!bitmap)
        return nullptr;
    // The source may be decoded smaller than its full size; it always covers the whole picture.
    const float px = float(source.GetWidth()) / object.SourceWidth;
    const float py = float(source.GetHeight()) / object.SourceHeight;
    Graphics g(bitmap.get());
    // Shrinking averages every source pixel; plain bilinear sampling of a photo shrunk by much aliases.
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    g.DrawImage(&source, RectF(0.0f, 0.0f, scale * crop.Width, scale * crop.Height), crop.X * px, crop.Y * py,
                crop.Width * px, crop.Height * py, UnitPixel);
    return bitmap;
}

// The overlay (second resource reference) over the picture, then the mask (first reference) and the
// transparency; a reference that opens nothing is skipped. Both are stretched over the picture: a photo
// among them is decoded no larger than that, through the kept decoded pictures.
void ApplyResourcePictures(CRendImage& object, Bitmap* crop)
{
    const QSize size(int(crop->GetWidth()), int(crop->GetHeight()));
    if (std::unique_ptr<Bitmap> overlay =
            ReferencePicture(object.ResImage2, DocumentStorage(), theEnvParam.ProgramFolder)
                .DecodeToCover(size))
        DrawBitmapOver(crop, overlay.get());
    if (std::unique_ptr<Bitmap> mask =
            ReferencePicture(object.ResImage1, DocumentStorage(), theEnvParam.ProgramFolder)
                .DecodeToCover(size))
        ApplyLuminanceMask(crop, mask.get());
    if (object.Transparency > 0)
        ApplyTransparency(crop, object.Transparency);
}

// The outline of the picture area: the outline elements mapped onto it, or the area itself.
void BuildClipPath(CRendImage& object, const RectF& area, GraphicsPath& path)
{
    if (object.OutlineElements.IsEmpty())
        path.AddRectangle(area);
    for (int i = 0; i < object.OutlineElements.GetSize(); ++i)
        if (CFontElement* element = object.OutlineElements[i])
        {
            path.StartFigure();
            element->AddToPath(&path, area.X, area.Y, area.Width, area.Height);
        }
    path.CloseFigure();
}

// The drop shadow: the outline's shape where the picture is opaque, in the shadow colour, moved by the
// style's offsets, which grow with the frame's height.
void DrawShadow(Graphics& cache, const CRendImage& object, const CFontstyle& style, const GraphicsPath& clip,
                const RectF& area, Bitmap& crop, float scale)
{
    const float unit = GetShadowUnit();
    const float height = std::fabs(object.Frame.Height);
    const float dx = style.ShadowOffsetX * scale * height / (10.0f * unit);
    const float dy = style.ShadowOffsetY * scale * height / (10.0f * unit);
    const bool outlined = HasFillAndLine(style);

    RectF bounds;
    if (outlined)
    {
        const Pen widthPen(Color(Color::White), scale * style.LineWidth + 1.0f);
        clip.GetBounds(&bounds, nullptr, &widthPen);
    }
    else
        clip.GetBounds(&bounds);

    std::unique_ptr<Bitmap> shadow = NewRenderBitmap(bounds.Width, bounds.Height);
    if (!shadow)
        return;
    GraphicsPath moved(clip);
    moved.SetFillMode(FillModeWinding);
    const Matrix toShadow(1.0f, 0.0f, 0.0f, 1.0f, -bounds.X, -bounds.Y);
    moved.Transform(&toShadow);

    const Color color = ShadowColorOf(style);
    const CombineMode mode = ClipCombineMode(object.ClipMode);
    {
        Graphics g(shadow.get());
        g.SetClip(&moved, mode);
        const SolidBrush brush(color);
        g.FillRectangle(&brush, 0.0f, 0.0f, bounds.Width, bounds.Height);
    }
    ApplyAlphaMask(shadow.get(), &crop, bounds.X - area.X, bounds.Y - area.Y);
    if (outlined)
    {
        Graphics g(shadow.get());
        g.SetClip(&moved, mode);
        g.SetCompositingMode(CompositingModeSourceCopy);
        const Pen pen(color, style.LineWidth * scale);
        g.DrawPath(&pen, &moved);
    }
    if (style.ShadowFade > 0)
        ApplySoftEdge(shadow.get(), style.ShadowFade);
    cache.DrawImage(shadow.get(), RectF(bounds.X + dx, bounds.Y + dy, bounds.Width, bounds.Height));
}

// The border along the outline, painted with the style's fill (colour, gradient, texture or pattern).
void DrawBorder(Graphics& cache, const CFontstyle& style, const GraphicsPath& clip, float scale)
{
    const float width = style.LineWidth * scale;
    RectF bounds;
    const Pen widthPen(Color(Color::White), width);
    clip.GetBounds(&bounds, nullptr, &widthPen);
    const std::unique_ptr<Brush> brush =
        CreateFillBrush(TRUE, style, scale, bounds.X, bounds.Y, bounds.Width, bounds.Height);
    if (!brush)
        return;
    Pen pen(brush.get(), width);
    if (style.LineStyle >= DashStyleSolid && style.LineStyle <= DashStyleDashDotDot)
        pen.SetDashStyle(DashStyle(style.LineStyle));
    cache.SetSmoothingMode(SmoothingModeHighQuality);
    cache.DrawPath(&pen, &clip);
}

// The part of the page picture under the frame, drawn over the picture so that it lines up with the
// page once the cache is placed, turned and mirrored like the object.
void DrawBackdrop(Graphics& cache, const CRendImage& object, const Bitmap& backdrop, float scale, float ox,
                  float oy)
{
    const float sx = SignOf(object.Frame.Width), sy = SignOf(object.Frame.Height);
    const float cx = (object.Frame.X + object.Frame.Width / 2) * scale;
    const float cy = (object.Frame.Y + object.Frame.Height / 2) * scale;
    const float bw = float(backdrop.GetWidth()), bh = float(backdrop.GetHeight());
    const double angle = -double(sx) * sy * object.Angle * DegreesToRadians;
    const PointF points[3] = {RotatePoint(0.0f, 0.0f, -cx * sx, -cy * sy, angle),
                              RotatePoint(0.0f, 0.0f, (bw - cx) * sx, -cy * sy, angle),
                              RotatePoint(0.0f, 0.0f, -cx * sx, (bh - cy) * sy, angle)};
    cache.TranslateTransform(object.Frame.Width * scale * sx / 2 + ox * scale,
                             object.Frame.Height * scale * sy / 2 + oy * scale);
    cache.DrawImage(&backdrop, points, 3);
    cache.ResetTransform();
}

// The pixel size of the cache at the scale; 0 for a side that is no number.
QSize CacheSize(const CRendImage& object, float scale)
{
    const double width = std::trunc(std::fabs(double(scale) * object.RenderRect.Width)) + 1.0;
    const double height = std::trunc(std::fabs(double(scale) * object.RenderRect.Height)) + 1.0;
    // A side beyond the render limit stays one pixel past it, so that the bitmap is refused as too large
    // (a failure an output reports) rather than taken for a picture too small to show.
    const auto side = [](double pixels) {
        return pixels <= MaxRenderSide ? int(pixels) : pixels > MaxRenderSide ? int(MaxRenderSide) + 1 : 0;
    };
    return QSize(side(width), side(height));
}

// The cache is at the scale when it has the size the scale gives: the cache carries its scale that way,
// also into the clones and undo snapshots that share its pixels.
bool CacheFitsScale(const CRendImage& object, float scale)
{
    return QSize(int(object.CacheBitmap->GetWidth()), int(object.CacheBitmap->GetHeight())) ==
           CacheSize(object, scale);
}

// Renders CacheBitmap anew at the scale.
void RenderPicture(CRendImage& object, float scale, Bitmap* backdrop)
{
    std::unique_ptr<Bitmap> crop;
    PictureSourceData data(object.PictureName, object.PicStore);
    std::unique_ptr<Bitmap> source =
        data.Exists() ? data.Decode(NeededSourceFraction(object, scale, data.FullSize())) : nullptr;
    // An unreadable source changes nothing of the object: it is drawn as an empty frame and saved as
    // it was, so that the picture comes back once its file does. A sound source too large to decode now
    // (the decoder's size limit, no memory) looks the same on the screen, but its decode is counted as a
    // failed render: an output fails with its message rather than showing the empty frame.
    object.SourceUnreadable = source == nullptr;
    if (source)
    {
        RescaleCropToFrame(object);
        object.ApplyRotateFlip(source.get());
        FollowSourcePixelSize(object, TurnedSize(object, data.FullSize()));
        if (object.CropRecenter == 1)
        {
            PointF centre;
            object.MapCropAnchor(1, centre);
            object.CropRect.X = centre.X - object.CropRect.Width / 2;
            object.CropRect.Y = centre.Y - object.CropRect.Height / 2;
            object.CropRecenter = -1;
        }
        ClampCropIntoSource(object);
        crop = RenderCropBitmap(object, *source, scale);
        source.reset();
        if (crop)
            ApplyResourcePictures(object, crop.get());
    }

    RectF margins;
    object.GetEffectBounds(&margins, 0.0f, 0.0f, 0.0f, 0.0f);
    const float left = margins.X, top = margins.Y, right = margins.Width, bottom = margins.Height;
    const RectF& frame = object.Frame;
    const float sx = SignOf(frame.Width), sy = SignOf(frame.Height);
    object.RenderRect = RectF(frame.X + sx * left, frame.Y + sy * top, frame.Width + sx * (right - left),
                              frame.Height + sy * (bottom - top));
    const float ox = (frame.X - object.RenderRect.X) * sx, oy = (frame.Y - object.RenderRect.Y) * sy;

    const QSize size = CacheSize(object, scale);
    // The old pixels go first: they count against what the render bitmaps may hold together.
    object.CacheBitmap.reset();
    object.CacheBitmap = NewRenderBitmap(size.width(), size.height());
    object.Dirty = FALSE;
    if (!object.CacheBitmap)
        return;

    Graphics cache(object.CacheBitmap.get());
    // The picture area; the crop is in page units once the source was read, an unreadable picture keeps
    // its crop units and fills its frame.
    const bool read = !object.SourceUnreadable;
    const RectF area(ox * scale, oy * scale, scale * (read ? object.CropRect.Width : std::fabs(frame.Width)),
                     scale * (read ? object.CropRect.Height : std::fabs(frame.Height)));
    GraphicsPath clip(FillModeAlternate);
    BuildClipPath(object, area, clip);
    const CFontstyle* style = object.Styles.IsEmpty() ? nullptr : object.Styles[0];

    if (crop)
    {
        if (style && style->ShadowType != 0)
            DrawShadow(cache, object, *style, clip, area, *crop, scale);
        cache.SetClip(&clip, ClipCombineMode(object.ClipMode));
        cache.DrawImage(crop.get(), area);
        cache.ResetClip();
    }
    else if (object.SourceUnreadable)
    {
        // Two pixels wide, so that the inner pixel of the outline lies inside the picture area.
        const Pen pen(Color(EmptyFrameColor), 2.0f);
        cache.DrawPath(&pen, &clip);
    }
    if (style && HasFillAndLine(*style))
        DrawBorder(cache, *style, clip, scale);
    if (object.Kind == KIND_PICTURE && object.BackdropFlag && backdrop)
        DrawBackdrop(cache, object, *backdrop, scale, ox, oy);
}

// The pixels of a render at the scale that a fill over the object's frame takes, with room for the
// style's pen: a need that falls short of the render's would only have the picture decoded again.
SizeF FillArea(const CRendImage& object, const CFontstyle& style, float scale)
{
    const float pen = std::isfinite(style.LineWidth) ? std::fabs(style.LineWidth) : 0.0f;
    return SizeF((std::fabs(object.Frame.Width) + pen) * scale * 1.1f + 2.0f,
                 (std::fabs(object.Frame.Height) + pen) * scale * 1.1f + 2.0f);
}

} // namespace

void CRendImage::CollectPictures(float scale, std::vector<PictureNeed>& needs) const
{
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return;
    if (Kind != KIND_PICTURE && Kind != KIND_RESPICTURE)
    {
        // Kinds that know no closer rectangle for their fills (a comic's bubbles) report each texture of
        // their styles once over the frame (again only for a wider pen, whose fill reaches further).
        std::vector<const CFontstyle*> reported;
        for (const auto& style : Styles)
        {
            if (!style || !IsPhotoTexture(*style))
                continue;
            const auto sameTexture = [&](const CFontstyle* other)
            {
                return other->Texture.StoreKind == style->Texture.StoreKind &&
                       other->Texture.Name == style->Texture.Name && other->LineWidth >= style->LineWidth;
            };
            if (std::any_of(reported.begin(), reported.end(), sameTexture))
                continue;
            reported.push_back(style.get());
            const SizeF area = FillArea(*this, *style, scale);
            CollectTexturePicture(*style, scale, area.Width, area.Height, needs);
        }
        return;
    }
    if (Deleted || !HasPictureSize(*this))
        return;
    if (!PictureName.IsEmpty() && (PicStore == STORE_FILE || PicStore == STORE_STREAM))
        needs.push_back({PictureName, PicStore,
                         [need = NeededSource(*this, scale)](QSize full)
                         {
                             const double fraction = std::min(1.0, need.FractionOf(full));
                             return QSize(int(std::ceil(full.width() * fraction)),
                                          int(std::ceil(full.height() * fraction)));
                         }});
    // The overlay and the mask are stretched over the crop, which is at most the frame at the scale.
    // A frame beyond the render limit renders nothing (its bitmap is refused).
    const auto pixels = [scale](float extent)
    { return int(std::min(std::ceil(std::fabs(double(scale) * extent)), double(MaxRenderSide))); };
    const QSize crop(pixels(Frame.Width), pixels(Frame.Height));
    if (!crop.isEmpty())
        for (const CResImage* reference : {&ResImage2, &ResImage1})
            CollectReferencePicture(
                *reference, [crop](QSize) { return crop; }, needs);
    if (!Styles.IsEmpty() && Styles[0] && HasFillAndLine(*Styles[0]))
    {
        const SizeF area = FillArea(*this, *Styles[0], scale);
        CollectTexturePicture(*Styles[0], scale, area.Width, area.Height, needs);
    }
}

Gdiplus::Bitmap* CRendImage::GetBitmap(int left, int top, int right, int bottom, float scale,
                                       Gdiplus::Bitmap* picture, int option)
{
    if (Rendering)
        return nullptr;
    if (!HasPictureSize(*this) || !(scale > 0.0f) || !std::isfinite(scale))
        return nullptr;
    RenderingScope rendering(Rendering);
    if (PlacePending)
        PlaceIntoRect(*this, left, top, right, bottom);
    if (!CacheFits(scale) || !CacheFitsScale(*this, scale))
    {
        RenderPicture(*this, scale, picture);
        CacheRenderedFor(scale);
    }
    PointF centre(CropRect.X + CropRect.Width / 2, CropRect.Y + CropRect.Height / 2);
    MapCropAnchor(0, centre);
    return CacheBitmap.get();
}

void CRendImage::FitCropToFrame(BOOL reset, float x, float y, float w, float h)
{
    if (!(w != 0.0f) || !(h != 0.0f) || !std::isfinite(w) || !std::isfinite(h))
        return;
    const RectF base = reset ? RectF(0.0f, 0.0f, SourceWidth, SourceHeight) : CropBase;
    if (!(base.Width != 0.0f) || !(base.Height != 0.0f) || !IsFinite(base))
        return;
    RectF crop = FitRectFKeepAspect(base.X, base.Y, base.Width, base.Height, x, y, w, h);
    NormalizeRectF(crop);
    CropRect = crop;
    CropBase = crop;
    Dirty = TRUE;
}

std::unique_ptr<Gdiplus::Bitmap> CRendImage::RenderSourceBitmap(int width, int height)
{
    if (Rendering || width <= 0 || height <= 0)
        return nullptr;
    PictureSourceData data(PictureName, PicStore);
    double fraction = 1.0;
    if (data.FullSize().isValid())
    {
        const QSize turned = TurnedSize(*this, data.FullSize());
        fraction = std::max(double(width) / turned.width(), double(height) / turned.height());
    }
    std::unique_ptr<Bitmap> source = data.Exists() ? data.Decode(fraction) : nullptr;
    if (!source)
        return nullptr;
    ApplyRotateFlip(source.get());
    std::unique_ptr<Bitmap> bitmap = NewRenderBitmap(width, height);
    if (!bitmap)
        return nullptr;
    bitmap->SetResolution(theEnvParam.ScreenDpiX, theEnvParam.ScreenDpiY);
    Graphics g(bitmap.get());
    // Shrinking the decoded level averages every pixel, as the render does.
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    g.DrawImage(source.get(), RectF(0.0f, 0.0f, float(width), float(height)));
    return bitmap;
}

void CRendImage::GetDrawParallelogram(PointF out[3], float scale)
{
    // Each angle is brought into [0, 360] once before it is used.
    const auto inRange = [](double degrees)
    {
        if (degrees > 360.0)
            degrees -= 360.0;
        if (degrees < 0.0)
            degrees += 360.0;
        return degrees * DegreesToRadians;
    };
    const double turnY = inRange(SkewY), turnX = inRange(SkewX), turn = inRange(Angle - SkewBase);
    const double cx = (double(Frame.X) + Frame.Width / 2) * scale;
    const double cy = (double(Frame.Y) + Frame.Height / 2) * scale;
    const double left = double(RenderRect.X) * scale - cx;
    const double right = (double(RenderRect.X) + RenderRect.Width) * scale - cx;
    const double top = double(RenderRect.Y) * scale - cy;
    const double bottom = (double(RenderRect.Y) + RenderRect.Height) * scale - cy;
    const double corners[3][2] = {{left, top}, {right, top}, {left, bottom}};
    for (int i = 0; i < 3; ++i)
    {
        const double x = corners[i][0], y = corners[i][1], z = 0.0;
        // About the vertical axis, then the horizontal one, then in the plane.
        const double x1 = x * std::cos(turnY) + z * std::sin(turnY);
        const double z1 = z * std::cos(turnY) - x * std::sin(turnY);
        const double y1 = y * std::cos(turnX) - z1 * std::sin(turnX);
        const double x2 = x1 * std::cos(turn) - y1 * std::sin(turn);
        const double y2 = y1 * std::cos(turn) + x1 * std::sin(turn);
        out[i] = PointF(float(x2 + cx), float(y2 + cy));
    }
}

void CRendImage::MapCropAnchor(int direction, PointF& point)
{
    // Without pixel and crop-unit sizes there is nothing to map: the anchor and the point stay.
    if (!(BitmapWidth > 0.0f) || !(BitmapHeight > 0.0f) || !(SourceWidth > 0.0f) || !(SourceHeight > 0.0f))
        return;
    const float e = SourceWidth / BitmapWidth, f = SourceHeight / BitmapHeight;
    const int64_t n = OrientationOf(*this);
    const AnchorMapping m = n >= 0 && n <= 15 ? AnchorMappings[n] : AnchorMappings[0];
    if (direction == 1)
    {
        const float u = m.Swap ? CropAnchorY : CropAnchorX, v = m.Swap ? CropAnchorX : CropAnchorY;
        point.X = m.MirrorX ? SourceWidth - e * u : e * u;
        point.Y = m.MirrorY ? SourceHeight - f * v : f * v;
        return;
    }
    const float u = m.MirrorX ? (SourceWidth - point.X) / e : point.X / e;
    const float v = m.MirrorY ? (SourceHeight - point.Y) / f : point.Y / f;
    CropAnchorX = m.Swap ? v : u;
    CropAnchorY = m.Swap ? u : v;
}

void CRendImage::ApplyRotateFlip(Gdiplus::Bitmap* bitmap)
{
    const int64_t n = OrientationOf(*this);
    if (!bitmap || n <= 0 || n > 15)
        return;
    bitmap->RotateFlip(RotateFlipTypes[n]);
}

BOOL CRendImage::CheckPictureSource()
{
    // Only pictures show a source of their own; a deleted object is never shown.
    if ((Kind != KIND_PICTURE && Kind != KIND_RESPICTURE) || Deleted)
        return TRUE;
    SourceUnreadable = !CanReadPictureSource(PictureName, PicStore);
    return !SourceUnreadable;
}
