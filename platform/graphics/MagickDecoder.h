#pragma once
// PCX and WMF pictures, decoded by GraphicsMagick.

#include "platform/graphics/PictureInput.h"

#include <QByteArray>
#include <QIODevice>
#include <QSize>

namespace Gdiplus
{

// "PCX" or "WMF" when the bytes begin such a picture by its own signature, else null: no other of
// GraphicsMagick's coders (some of which hand files to outside programs) ever sees a picture.
const char* MagickFormatOf(const QByteArray& head);

// The pixel size a PCX header tells; invalid for other bytes.
QSize PcxSize(const QByteArray& head);

// The pixel size GraphicsMagick renders a placeable WMF at, by its placeable header: the bounding box at
// 72 pixels an inch (GraphicsMagick's default density), each side rounded up. Invalid for other bytes, a
// WMF without that header, or a header whose box or units tell no size.
QSize PlaceableWmfSize(const QByteArray& head);

// Bytes a pixel of GraphicsMagick's pixel cache takes: a pixel packet and an index packet at the quantum
// depth it was built with (10 for the 16-bit build), whatever the picture's class.
int MagickCachePixelBytes();

// False when the bytes begin no picture of GraphicsMagick's (MagickFormatOf). Else the header: the format
// ("pcx" or "wmf"), the size where the head tells it, and the price of GraphicsMagick's decode: its pixel
// cache of the whole picture beside the 32-bit copy, and a PCX's raw pixels read whole before they go to
// the cache.
bool ReadMagickHead(const QByteArray& head, PictureHeader& header);

// The whole picture as 32-bit ARGB; format is MagickFormatOf's. GraphicsMagick's limits hold the decode to
// MaxDecodeBytes with the bytes it reads from: its pixel cache, its own arrays and the 32-bit copy, one
// decode at a time. A picture beyond them is RefusedForSize; memory that could not be had within them,
// OutOfMemory; bytes GraphicsMagick cannot read, Damaged.
LevelDecode DecodeWithMagick(const QByteArray& bytes, const char* format);

// The same for the picture whose head was read from the device: the rest is read after it into one array,
// refused for its size when the file alone goes beyond MaxDecodeBytes.
LevelDecode DecodeWithMagick(QIODevice& rest, const QByteArray& head, const char* format);

} // namespace Gdiplus
