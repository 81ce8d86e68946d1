/*
 * Paints the colours of one settings palette as icons for a gallery. The palette number selects a
 * colour array and its length, then one image per colour is drawn and appended in array order, so
 * an icon's index is also its colour's index. Every refusal comes before the list is cleared,
 * which leaves the caller's old icons in place.
 */
#include "Calendar/shell/SwatchImages.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>

int BuildSwatchImages(CEnvParam* settings, SwatchImageList* images, int palette, int width, int height)
{
    if (settings == nullptr || images == nullptr || width <= 0 || height <= 0)
        return 0;
    const COLORREF* colors = nullptr;
    int count = 0;
    switch (palette)
    {
    case SWATCH_THEME:
        colors = settings->ThemeColors;
        count = CEnvParam::ThemeColorCount;
        break;
    case SWATCH_STANDARD:
        colors = settings->StandardColors;
        count = CEnvParam::PaletteSize;
        break;
    case SWATCH_RECENT:
        colors = settings->RecentColors;
        // The count comes from the settings file; the list holds at most its size.
        count = std::clamp(settings->RecentColorCount, 0, CEnvParam::PaletteSize);
        if (count == 0)
            return 0;
        break;
    default:
        return 0;
    }

    images->clear();
    const Gdiplus::Pen frame(Gdiplus::Color(255, 197, 197, 197), 1.0f);
    for (int i = 0; i < count; ++i)
    {
        QImage swatch(width, height, QImage::Format_ARGB32);
        swatch.fill(0x00FFFFFF);
        {
            // The inner block ends the drawing on the image before it is converted to a pixmap.
            Gdiplus::Graphics graphics(&swatch);
            const Gdiplus::SolidBrush fill(Gdiplus::Color::FromCOLORREF(colors[i]));
            // A 16 x 16 swatch gets a 10 x 10 square from 2 to 12.
            graphics.FillRectangle(&fill, 2.0f, 2.0f, static_cast<float>(width - 6),
                                   static_cast<float>(height - 6));
            graphics.DrawRectangle(&frame, 2.0f, 2.0f, static_cast<float>(width - 6),
                                   static_cast<float>(height - 6));
        }
        images->append(QIcon(QPixmap::fromImage(swatch)));
    }
    return 1;
}
