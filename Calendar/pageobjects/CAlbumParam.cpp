/*
 * Turns the open page's rectangle and millimetre size into a scale, a visible half and the marks
 * drawn around the page. The geometry comes from the object's own fields, while layout mode and
 * the single-page flag are looked up in the open document's album at the time of the call. Without
 * an open album the half follows PageKind alone, and drawing stops after the outline.
 */
#include "Calendar/pageobjects/CAlbumParam.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/HatchBrush.h"
#include "platform/graphics/Pen.h"

#include <cmath>
#include <limits>

namespace
{
// The album of the open document, or null.
const CAlbumData* OpenAlbum()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->Album.get() : nullptr;
}

// Toward zero, and within what an int holds (a page without a size gives an infinite scale).
int Truncate(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(value, -limit, limit)));
}
} // namespace

// Only the vertical extent counts: a 210 mm page shown 700 pixels high gives 0.3.
float CAlbumParam::GetPageScale() const
{
    const LONG height = PageRect.bottom - PageRect.top;
    return height > 0 ? PageSizeY / static_cast<float>(height) : 1.0f;
}

// Integer division makes both halves share one edge: at a width of 801 the left half spans 0 to
// 400 and the right half 400 to 801.
RECT CAlbumParam::GetHalfPageRect() const
{
    const LONG width = PageRect.right - PageRect.left;
    const LONG height = PageRect.bottom - PageRect.top;
    const CAlbumData* album = OpenAlbum();
    // Layout mode 1 never splits a spread into halves.
    if (PageKind == 1 || (album && album->LayoutMode == 1))
        return RECT{0, 0, width, height};
    if (PageKind == 2)
        return RECT{0, 0, width / 2, height};
    if (PageKind == 3)
        return RECT{width / 2, 0, width, height};
    return RECT{0, 0, width, height};
}

void CAlbumParam::DrawPageGutter(int zoomLevel, Gdiplus::Graphics* graphics, int x, int y) const
{
    if (!graphics)
        return;
    // A level outside the table uses entry 0 instead of reading past the array.
    const float zoom =
        theEnvParam.ZoomFactors[zoomLevel >= 0 && zoomLevel < CEnvParam::ZoomLevelCount ? zoomLevel : 0];
    // Pixels per millimetre at this zoom: 1000 pixels for 500 mm at zoom 0.5 give 1.0. The
    // horizontal scale also sizes the height. When PageSizeX is 0 the results are not finite, and
    // Truncate makes them 0.
    const double s = static_cast<double>(PageRect.right - PageRect.left) * zoom / PageSizeX;
    const int w = Truncate(PageSizeX * s);
    const int h = Truncate(PageSizeY * s);
    const int m = Truncate(s * CoverMargin);
    const int half = Truncate(PageSizeX * s * 0.5);

    const Gdiplus::Pen outline(Gdiplus::Color(0xFF969696), 1.0f);
    graphics->DrawRectangle(&outline, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w - 1),
                            static_cast<float>(h - 1));

    const CAlbumData* album = OpenAlbum();
    if (!album || album->SinglePage)
        return;

    const Gdiplus::HatchBrush hatch(Gdiplus::HatchStyleBackwardDiagonal, Gdiplus::Color(0xFFC0C0C0),
                                    Gdiplus::Color(0x00FFFFFF));
    const auto fill = [&](int left, int top, int width, int height)
    {
        graphics->FillRectangle(&hatch, static_cast<float>(left), static_cast<float>(top),
                                static_cast<float>(width), static_cast<float>(height));
    };
    if (PageNumber == 0)
    {
        // The cover: the back cover left of the spine is hatched, and the spine's edges drawn.
        const int a = Truncate((PageSizeX - SpineWidth) * s * 0.5);
        // With a 590 mm cover, a 10 mm spine and s at 1.0, the spine's edges fall at 290 and 300.
        const int b = Truncate((PageSizeX + SpineWidth) * s * 0.5);
        fill(x, y, a, h - m);
        for (const int edge : {x + a, x + b})
            graphics->DrawLine(&outline, static_cast<float>(edge), static_cast<float>(y + m),
                               static_cast<float>(edge), static_cast<float>(y + h - m));
    }
    else if (PageNumber == 1 && album->LayoutMode != 1)
    {
        // The left half inside the margin; the extra pixel keeps the hatching off the outline.
        fill(x + m + 1, y + m + 1, half - m - 1, h - 2 * m - 1);
    }
    else if (PageNumber == 1000 && album->LayoutMode != 1)
    {
        // The right half: it starts one pixel past the middle and ends at x + w - m, the right
        // margin.
        fill(x + half + 1, y + m + 1, w - half - m - 1, h - 2 * m - 1);
    }
}
