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

// The whole picture as 32-bit ARGB.
LevelDecode DecodeWithMagick(const QByteArray& bytes, const char* format);

} // namespace Gdiplus
