#pragma once
// What a picture's first bytes tell without decoding it, and what decoding it holds: the head reading and
// the pricing every decode is planned, refused and bounded by.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <utility>
#include <vector>

class QImageReader;

namespace Gdiplus
{

// The longest side a picture may have (a JPEG's own limit; no real photo comes near it), and the most bytes
// one decode may hold at once (the decoder's own arrays and the pixels it gives). A picture whose header
// tells more is refused for its size before any decoder runs.
inline constexpr int MaxPictureSide = 65535;
inline constexpr size_t MaxDecodeBytes = size_t(1) << 30;

// A level of a picture: its number (1 the full size, 2 a half each way, 4 a quarter ...) and the halvings
// that make it, side by side. Each side of a level is the full side divided by the number, rounded down,
// at least one pixel; halving a level's size gives the next level's.
struct PictureLevel
{
    int Number = 1;
    int Halvings = 0;

    // The level that makes a level number: a number between two powers of two is made as the next power
    // of two (the smaller size); 1 or less is the full size.
    static PictureLevel Of(int number);
    static PictureLevel FromHalvings(int halvings);
    // The level halved `times` more.
    PictureLevel Halved(int times) const { return FromHalvings(Halvings + times); }
    QSize SizeOf(QSize fullSize) const;
};

// PictureLevel::Of(level).SizeOf(fullSize), for a level number.
QSize PictureLevelSize(QSize fullSize, int level);

// What the first bytes of a picture tell without decoding it: its format (PictureFormatOf; empty for bytes
// that begin no picture the designer reads), its pixel size (invalid when the header does not tell it),
// whether the decoder shrinks it by itself while decoding (a JPEG photo, by a half, a quarter or an
// eighth), and what decoding it holds.
struct PictureHeader
{
    QByteArray Format;
    QSize Size;
    bool ShrinksWhileDecoding = false;
    // The rows come one after another and are reduced to the level as they come: the decode holds the
    // level and a few rows (and DecoderBytes), not the whole picture. A PNG but an interlaced one; a JPEG;
    // a TIFF.
    bool Streams = false;
    // The header tells a side beyond MaxPictureSide, or DecoderBytes beyond MaxDecodeBytes, or (for a
    // picture that does not shrink while decoding) the whole picture at 32 bits a pixel beyond it.
    bool RefusedForSize = false;
    // The decoder's own arrays, held whatever level it gives: a progressive or multi-scan JPEG's
    // coefficients of the whole picture, a TIFF's strip or row of tiles decoded and the compressed bytes
    // it is decoded from; 0 for a decoder that holds only a few rows of its own.
    size_t DecoderBytes = 0;
    // Bytes a pixel of the decoder's output takes before it is brought to 32 bits (8 for a 16-bit
    // picture decoded wide, 1 for a grey or palette one that Qt converts afterwards); 4 when the decoder
    // gives 32-bit pixels or converts row by row or in place.
    int DecodedPixelBytes = 4;
};

// The format of the picture the bytes begin, recognised by its signature alone: "png", "jpeg", "bmp",
// "tiff", "gif", "ico", "cur", "pcx" or "wmf" (the names Qt's readers know them by), the formats the
// designer reads; empty for any other bytes (SVG, WebP, TGA and the other formats are not read at all).
QByteArray PictureFormatOf(const QByteArray& head);

// The first PictureHeadBytes of a picture (fewer for a shorter file) are all its header is read from.
// Bytes of no format PictureFormatOf knows are read no further: the header's format stays empty.
inline constexpr qint64 PictureHeadBytes = 256 * 1024;
PictureHeader ReadPictureHeader(const QByteArray& head);

// The most bytes decoding the picture to the level holds at once: the decoder's own arrays and rows, the
// pixels it gives (the whole picture for a decoder that does not stream, its own copy beside the 32-bit
// one when their depths differ), the level and a row or two a halving on the way to it; the source's
// bytes are not included. Saturates instead of wrapping.
size_t DecodeHoldsBytes(const PictureHeader& header, PictureLevel level);
inline size_t DecodeHoldsBytes(const PictureHeader& header, int level)
{
    return DecodeHoldsBytes(header, PictureLevel::Of(level));
}

// Sets header.RefusedForSize from its size and decoder arrays (see PictureHeader::RefusedForSize).
void PriceRefusal(PictureHeader& header);

// The decode of the picture to the level is refused: the header is, or the decode would hold more than
// MaxDecodeBytes at once.
bool DecodeRefused(const PictureHeader& header, PictureLevel level);

// A JPEG decoder's coefficient arrays of the whole picture (kept for a progressive or multi-scan file):
// for each component, its blocks across and down (the sides scaled by its sampling against the largest,
// in 8-pixel blocks, rounded up to whole MCUs as libjpeg pads them), 128 bytes a block. Each pair is a
// component's horizontal and vertical sampling factor. Saturates.
size_t JpegCoefficientBytes(QSize size, const std::vector<std::pair<int, int>>& sampling);

// What a JPEG decoder holds of its own: nothing beyond a few rows for a sequential file whose first scan
// carries every component (firstScanComponents), the coefficients of the whole picture otherwise: for a
// progressive file, one whose components come in separate scans, or one whose first scan is not known
// (-1; priced on the safe side).
size_t JpegDecoderBytes(QSize size, const std::vector<std::pair<int, int>>& sampling, bool progressive,
                        int firstScanComponents);

// Sets header.Size and header.DecodedPixelBytes from what Qt's reader of the header's format tells of its
// picture (the reader's device at the picture's start, where it is left), each checked where it enters: the
// pixel format is asked only once a size was read, and a value out of range is unknown. An icon or cursor
// is sized by its first entry's own data (IconFirstEntrySize), not by its reader. The size stays invalid
// when it cannot be told.
void ReadQtReaderSize(QImageReader& reader, PictureHeader& header);

// The size Qt's reader decodes the first entry of an icon or cursor (ICO, CUR) at, read from the device
// whose picture begins at start: a PNG entry's own, which must be the size its directory lists unless the
// directory lists 0 (a side of 256 pixels or more); a bitmap entry's listed size (or its own where none is
// listed). Invalid when the bytes do not tell it or the two disagree. The device is left anywhere.
QSize IconFirstEntrySize(QIODevice& device, qint64 start);

// The bytes a pixel of a Qt reader's picture in the format takes before it becomes 32-bit: 4 for a reader
// that tells no format before it reads (Format_Invalid: it gives 32-bit pixels) and for a picture converted
// where it lies (Qt converts premultiplied ARGB to ARGB in place); the widest pixel Qt has (16) for a value
// outside Qt's formats (a reader that could not read the head may answer any value).
int DecodedPixelBytesOf(QImage::Format format);

} // namespace Gdiplus
