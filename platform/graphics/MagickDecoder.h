#pragma once
// PCX and WMF pictures, decoded by GraphicsMagick.

#include "platform/graphics/PictureInput.h"

#include <QByteArray>
#include <QSize>

namespace Gdiplus
{

// "PCX" or "WMF" when the bytes begin such a picture by its own signature, else null: no other of
// GraphicsMagick's coders (some of which hand files to outside programs) ever sees a picture.
const char* MagickFormatOf(const QByteArray& head);

// The pixel size a PCX header tells; invalid for other bytes.
QSize PcxSize(const QByteArray& head);

// False when the bytes begin no picture of GraphicsMagick's (MagickFormatOf). Else the header: the format
// ("pcx" or "wmf"), the size where the head tells it, and the price of GraphicsMagick's decode.
bool ReadMagickHead(const QByteArray& head, PictureHeader& header);

// The whole picture as 32-bit ARGB; format is MagickFormatOf's.
LevelDecode DecodeWithMagick(const QByteArray& bytes, const char* format);

} // namespace Gdiplus
