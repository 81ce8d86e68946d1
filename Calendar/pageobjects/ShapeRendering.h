#pragma once
// The rendering that vector shapes and compound shapes share: one path, filled and stroked with the
// object's first style, with an optional drop shadow, into the object's cached bitmap.

#include "Calendar/pageobjects/CRendImage.h"
#include "platform/graphics/GdiplusTypes.h"

#include <functional>
#include <vector>

namespace Gdiplus
{
class Bitmap;
class GraphicsPath;
} // namespace Gdiplus
class CFontstyle;
struct PictureNeed;

// The frame size the cached bitmap of a shape was rendered for. It is rendered again when the object is
// dirty, its rendering was made for another scale or form (CRendImage::CacheFits) or the frame's size
// changed since.
struct ShapeRenderCache
{
    float Width = 0.0f;
    float Height = 0.0f;

    bool IsCurrent(const CRendImage& object, float scale) const;
    void Remember(const CRendImage& object);
};

// Appends the shape's outline, mapped onto the target rectangle (x, y, w, h), to the path.
using ShapePathBuilder = std::function<void(Gdiplus::GraphicsPath& path, float x, float y, float w, float h)>;

// Renders the object into a new CacheBitmap at the scale: sets RenderRect from the frame and the effect
// margins, builds the outline in the frame's place inside it (the frame occupying CropRect's size), draws
// the drop shadow of a closed shape (its picture takes shadowFillMode) and then the shape itself, closed
// (filled and outlined) or open (a line that shows the fill). Clears Dirty and records the scale the
// rendering is for; returns CacheBitmap, or null for a frame too large (or not a number) to render.
Gdiplus::Bitmap* RenderShape(CRendImage& object, float scale, const ShapePathBuilder& buildPath, bool closed,
                             Gdiplus::FillMode shadowFillMode);

// The rectangle RenderShape gives the style's fill over the outline: the outline's bounds, those of an
// open line (stroked with a pen made of the fill) widened by the pen.
RectF ShapeFillRect(const Gdiplus::GraphicsPath& path, const CFontstyle& style, float scale, bool closed);

// The texture photo of the object's first style, with the tile its fill asks for when RenderShape renders
// the object at the scale, so that the photo decoded ahead is the level the render fills with.
void CollectShapeTexture(const CRendImage& object, float scale, const ShapePathBuilder& buildPath,
                         bool closed, std::vector<PictureNeed>& needs);
