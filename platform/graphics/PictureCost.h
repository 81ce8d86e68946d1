#pragma once
// How decodes are priced and refused, shared by the header reader and the decoders that learn a size
// only as they run.

#include "platform/graphics/ImageCodec.h"

#include <QSize>
#include <utility>
#include <vector>

namespace Gdiplus
{

// The halvings that make a level: 0 for the full size, one more for each doubling of the level; a level
// between two powers of two is made as the smaller of the two sizes.
int HalvingsForLevel(int level);

// A JPEG decoder's coefficient arrays of the whole picture (kept for a progressive or multi-scan file):
// for each component, its blocks across and down (the sides scaled by its sampling against the largest,
// in 8-pixel blocks, rounded up to whole MCUs as libjpeg pads them), 128 bytes a block. Each pair is a
// component's horizontal and vertical sampling factor. Saturates.
size_t JpegCoefficientBytes(QSize size, const std::vector<std::pair<int, int>>& sampling);

// The bytes a pixel of a Qt reader's picture in the format takes before it becomes 32-bit; 4 for a
// picture converted where it lies (Qt converts premultiplied ARGB to ARGB in place).
int DecodedPixelBytesOf(QImage::Format format);

// What a JPEG decoder holds of its own: nothing beyond a few rows for a sequential file whose first scan
// carries every component (firstScanComponents), the coefficients of the whole picture otherwise: for a
// progressive file, one whose components come in separate scans, or one whose first scan is not known
// (-1; priced on the safe side).
size_t JpegDecoderBytes(QSize size, const std::vector<std::pair<int, int>>& sampling, bool progressive,
                        int firstScanComponents);

// Sets header.RefusedForSize from its size and decoder arrays: a side beyond MaxPictureSide, the whole
// picture at 32 bits a pixel (as Qt measures any picture, whatever its own depth) or the decoder's own
// arrays beyond MaxDecodeBytes.
void PriceRefusal(PictureHeader& header);

// The decode of the picture to the level is refused: the header is, or the decode would hold more than
// MaxDecodeBytes at once.
bool DecodeRefused(const PictureHeader& header, int level);

} // namespace Gdiplus
