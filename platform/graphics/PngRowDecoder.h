#pragma once
// PNG pictures decoded by libpng a row at a time and halved as the rows come.

#include "platform/graphics/PictureInput.h"

namespace Gdiplus
{

// The PNG picture of the input at the level (HalvingChain): 32-bit ARGB when it has alpha (an
// alpha channel or a transparent colour), else RGB32; 16-bit samples scaled to 8 bits, palette and grey
// expanded, row by row. A non-interlaced picture holds the level and a few rows; an interlaced one comes
// only whole, and is held whole while it is halved.
LevelDecode DecodePngLevel(PictureInput& input, PictureLevel level);

} // namespace Gdiplus
