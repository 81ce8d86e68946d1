#pragma once
// CAlbumParam: the page geometry of the page open in the canvas (which half of a spread it is, its size
// in millimetres and in view pixels, the cover's margin and spine), with the outline and gutter marks
// drawn around it, the visible half of a spread and the page scale. The canvas fills it for each page.

#include "platform/core/Geometry.h"

namespace Gdiplus
{
class Graphics;
}

class CAlbumParam
{
public:
    CAlbumParam() = default;
    virtual ~CAlbumParam() = default;

    // Draws the page outline at the view position (x, y) at the zoom of zoomLevel and, in a spread
    // album, hatches what is not part of the album on the cover, the first and the last page.
    void DrawPageGutter(int zoomLevel, Gdiplus::Graphics* graphics, int x, int y) const;
    // The part of the page rectangle (moved to the origin) that the page shows: the whole page, or the
    // left or right half of a spread.
    RECT GetHalfPageRect() const;
    // Millimetres per view pixel; 1.0 for an empty page rectangle.
    float GetPageScale() const;

    // The page index; 1000 for the last page of a spread album.
    int PageNumber = 0;
    // 1 whole page, 2 left half, 3 right half of a spread.
    int PageKind = 1;
    // The page's canvas size in millimetres (CAlbumData::GetPageCanvasSize).
    float PageSizeX = 0.0f;
    float PageSizeY = 0.0f;
    // In view pixels.
    RECT PageRect;
    // The canvas window's rectangle in the main view's client area at zoom level 1 (ruler band included).
    RECT PageRect2;
    // The album's cover margin and spine width as the canvas took them for the cover, in millimetres.
    int CoverMargin = 0;
    int SpineWidth = 0;
};
