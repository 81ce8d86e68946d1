#pragma once
// JPEG pictures decoded by libjpeg at the scale nearest their level and halved as the rows come.

#include "platform/graphics/PictureInput.h"

namespace Gdiplus
{

// The JPEG picture of the input halved `halvings` times: the first three halvings made by the decoder's
// own scaling (its output of ceil(side / scale) pixels cropped to the level's floor(side / scale)), any
// further one by HalvingChain on its rows. RGB32; CMYK as stored by Adobe's programs (inverted).
LevelDecode DecodeJpegLevel(PictureInput& input, int halvings);

} // namespace Gdiplus
