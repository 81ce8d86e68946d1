#pragma once
// Per-pixel effects on 32-bit ARGB bitmaps that the page objects' renderers use for soft shadow edges,
// picture masks and overlays, transparency and shadow clipping. Each works in place on its first bitmap;
// a null bitmap (or mask, or overlay) leaves everything as it is.

namespace Gdiplus
{
class Bitmap;
}

// Fades the alpha of the outer rim of every opaque region over a depth of percent of the bitmap's smaller
// side: straight ramps along edges, radial ramps at corners. Only alpha changes, and only downwards.
void ApplySoftEdge(Gdiplus::Bitmap* bitmap, int percent);

// The mask, stretched over the bitmap on opaque black, limits each pixel's alpha to the mask's grey:
// white keeps the picture, black and transparent areas remove it, greys make it translucent.
void ApplyLuminanceMask(Gdiplus::Bitmap* bitmap, Gdiplus::Bitmap* mask);

// Draws the overlay over the bitmap, stretched to the bitmap's size, with normal alpha blending.
void DrawBitmapOver(Gdiplus::Bitmap* bitmap, Gdiplus::Bitmap* overlay);

// Multiplies alpha by (100 - transparency) / 100 and adds offset (a fraction of full scale) to red, green
// and blue. Pixels that end fully transparent become transparent white.
void ApplyTransparencyTint(Gdiplus::Bitmap* bitmap, float offset, int transparency);

// Every bitmap pixel whose partner (shifted by x, y truncated) lies inside the mask takes the mask's alpha
// where that is lower; its colour stays.
void ApplyAlphaMask(Gdiplus::Bitmap* bitmap, Gdiplus::Bitmap* mask, float x, float y);

// ApplyTransparencyTint without a tint: alpha multiplied by (100 - transparency) / 100.
void ApplyTransparency(Gdiplus::Bitmap* bitmap, int transparency);
