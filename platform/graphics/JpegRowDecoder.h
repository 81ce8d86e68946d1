#pragma once
// JPEG pictures: their head read by libjpeg itself, and their levels decoded by libjpeg at the scale
// nearest the level and halved as the rows come.

#include "platform/graphics/PictureInput.h"

namespace Gdiplus
{

// False when the bytes do not begin a JPEG (FF D8). Else the header of a JPEG photo: the size, the
// components' sampling and the progression as libjpeg reads them from the head (its frame and the header
// of its first scan), priced; the size stays invalid when libjpeg cannot read them there.
bool ReadJpegHead(const QByteArray& head, PictureHeader& header);

// The JPEG picture of the input at the level: the first three halvings made by the decoder's own scaling
// (its output of ceil(side / scale) pixels cropped to the level's floor(side / scale)), any further one by
// HalvingChain on its rows. Priced from the frame libjpeg reads before anything is allocated for it.
// RGB32; CMYK as stored by Adobe's programs (inverted).
LevelDecode DecodeJpegLevel(PictureInput& input, PictureLevel level);

} // namespace Gdiplus
