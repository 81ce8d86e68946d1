#pragma once
// TIFF pictures: their first directory read by libtiff itself, and their levels decoded by libtiff a strip
// or a row of tiles at a time, converted to 32-bit rows by libtiff's RGBA converters and halved as the rows
// come.

#include "platform/graphics/PictureInput.h"

namespace Gdiplus
{

// False when the bytes do not begin a TIFF (II*, MM*, or BigTIFF's II+, MM+). Else a TIFF's header: when its
// first directory lies within the head, the size as libtiff reads it and the price of its decode (the
// strip or row of tiles held decoded and the compressed bytes libtiff reads it from, in DecoderBytes; the
// rows stream). The size stays invalid when the directory lies beyond the head or cannot be read there.
bool ReadTiffHead(const QByteArray& head, PictureHeader& header);

// The TIFF picture of the device (its first directory; the head already read from start) at the level:
// strip by strip or a row of tiles at a time, each row converted to ARGB32 (a picture with alpha) or RGB32
// and reduced to the level through HalvingChain as it comes. Every photometric libtiff's RGBA converters
// know (bilevel, grey, palette, RGB, CMYK, YCbCr, JPEG); the pixels as stored, whatever the orientation
// tag says. Priced from the directory libtiff reads before anything is allocated for it, and libtiff's own
// allocations held to that price.
LevelDecode DecodeTiffLevel(QIODevice& source, qint64 start, const QByteArray& head, PictureLevel level);

} // namespace Gdiplus
