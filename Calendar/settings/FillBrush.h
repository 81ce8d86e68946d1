#pragma once
// CreateFillBrush: the fill group of a style as one brush for a rectangle (solid, gradient, texture or
// hatch), with the style's transparency turned into alpha. Every filled page object, the calendar block,
// the canvas and the fill-effects dialog paint their fills with it.

#include "platform/core/WinTypes.h"
#include "platform/graphics/Brush.h"

#include <memory>
#include <vector>

class CFontstyle;
struct PictureNeed;

// The alpha of a transparency percent: (100 - t) x 255 / 100, t clamped to 0..100.
BYTE TransparencyToAlpha(int transparency);

// A new brush for the rectangle (x, y, w, h), given in the coordinates of the Graphics it will be used
// with, or null for no fill, an unsupported fill kind, gradient style or variant, a preset or hatch style
// outside its table, or a texture whose picture cannot be opened. applyTransparency FALSE makes every
// alpha derived from a transparency 255 (the previews of the fill dialog); scale is the caller's zoom,
// which shrinks a texture's tiles but never enlarges them.
std::unique_ptr<Gdiplus::Brush> CreateFillBrush(BOOL applyTransparency, const CFontstyle& style, float scale,
                                                float x, float y, float w, float h);

// The style fills with a photo of the user's: a texture from a file chosen in the texture dialog, or from a
// stream of the document's storage (a document of the older formats brings its pictures inside it). The
// built-in textures are small and are not decoded ahead.
bool IsPhotoTexture(const CFontstyle& style);
// Adds the photo of a texture fill (a picture of the user's: a file, or a stream of the document's storage,
// as the older formats bring their pictures) with the tile it will need in a rectangle of w x h pixels at the
// scale, so that a render about to draw the fills of many objects can have their photos decoded ahead, side
// by side (DecodePicturesAhead). Other fills add nothing.
void CollectTexturePicture(const CFontstyle& style, float scale, float w, float h,
                           std::vector<PictureNeed>& needs);
