#pragma once
// Colour swatch icons for the ribbon's colour galleries: one icon per colour of a palette of the
// settings object.

#include <QIcon>
#include <QList>

class CEnvParam;

// The image list of a ribbon gallery group.
using SwatchImageList = QList<QIcon>;

enum SwatchPalette
{
    SWATCH_THEME = 0,    // CEnvParam::ThemeColors, 60
    SWATCH_STANDARD = 1, // CEnvParam::StandardColors, 10
    SWATCH_RECENT = 2    // the first CEnvParam::RecentColorCount of CEnvParam::RecentColors
};

// Fills images with one width x height swatch per colour of the palette: transparent, with the opaque
// colour in the rectangle (2, 2, width - 6, height - 6) framed in light grey. Returns 1; 0 (the list
// untouched) for a size that is not positive, a missing list or settings object, an unknown palette,
// or the recent palette while it is empty.
int BuildSwatchImages(CEnvParam* settings, SwatchImageList* images, int palette, int width, int height);
