/*
 * Converts logical fonts to Qt fonts and prepares the description that caption fonts start from.
 * The font database picks the family, while the height is turned into the em size in pixels that
 * Qt expects.
 */
#include "platform/ui/LogicalFont.h"

#include "platform/fonts/FontDatabase.h"
#include "platform/fonts/FontInstance.h"

#include <cstring>

QFont ToQFont(const LOGFONT& logFont)
{
    FontDatabase& fonts = FontDatabase::Instance();
    const FontMatch match = fonts.MatchFont(logFont);
    QFont font(match.Family);
    // A negative height is used at once, so -12 gives 12 pixels. For a positive one this value
    // remains only when no usable metrics are found.
    int pixels = logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight;
    if (logFont.lfHeight > 0)
    {
        // The cell height includes the internal leading; Qt sizes by the em.
        if (const auto instance = fonts.CreateFont(logFont); instance && instance->IsValid())
        {
            // A cell of 16 with 3 of internal leading gives 13 pixels.
            const TEXTMETRIC& metrics = instance->GetTextMetrics();
            if (metrics.tmHeight - metrics.tmInternalLeading > 0)
                pixels = metrics.tmHeight - metrics.tmInternalLeading;
        }
    }
    // A height of 0 ends here as 12, since Qt needs a pixel size above zero.
    font.setPixelSize(pixels > 0 ? pixels : 12);
    font.setWeight(QFont::Weight(logFont.lfWeight > 0 ? logFont.lfWeight : 400));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

LOGFONT MakeCaptionLogFont(const char* face, LONG height)
{
    LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = 400;
    logFont.lfCharSet = GB2312_CHARSET;
    std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    return logFont;
}
