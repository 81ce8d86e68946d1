#pragma once
// The image encoders, listed as GDI+ lists its built-in ones (BMP, JPEG, GIF, TIFF, PNG) with their
// class ids and MIME types, and the decoders: libpng and libjpeg row by row, Qt's readers for the other
// formats, GraphicsMagick for PCX and WMF.

#include "platform/graphics/GdiplusTypes.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

class QIODevice;

namespace Gdiplus
{

struct ImageCodecInfo
{
    CLSID Clsid;
    QString CodecName;
    QString FormatDescription;
    QString FilenameExtension;
    QString MimeType;
    QByteArray QtFormat; // the Qt writer's format name
};

// Encoder parameters: only the JPEG quality (0..100) is understood.
struct EncoderParameter
{
    enum : DWORD
    {
        Quality = 1
    };
    DWORD Guid = Quality;
    LONG Value = 75;
};

struct EncoderParameters
{
    UINT Count = 0;
    EncoderParameter Parameter[1];
};

// The encoders in GDI+'s order.
const std::vector<ImageCodecInfo>& GetImageEncoders();
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
// The index of the first encoder whose MIME type equals the text exactly, its class id copied out;
// -1 when there is none.
int FindEncoderByMimeType(const char* mimeType, CLSID* clsid);
const ImageCodecInfo* FindEncoder(const CLSID& clsid);

// The longest side a picture may have (a JPEG's own limit; no real photo comes near it), and the most bytes
// one decode may hold at once (the decoder's own arrays and the pixels it gives). A picture whose header
// tells more is refused for its size before any decoder runs.
inline constexpr int MaxPictureSide = 65535;
inline constexpr size_t MaxDecodeBytes = size_t(1) << 30;

// What the first bytes of a picture tell without decoding it: the format Qt's readers know it by (empty
// for one they do not know), its pixel size (invalid when the header does not tell it), whether the
// decoder shrinks it by itself while decoding (a JPEG photo, by a half, a quarter or an eighth), and what
// decoding it holds.
struct PictureHeader
{
    QByteArray Format;
    QSize Size;
    bool ShrinksWhileDecoding = false;
    // The rows come one after another and are reduced to the level as they come: the decode holds the
    // level and a few rows (and DecoderBytes), not the whole picture. A PNG but an interlaced one; a JPEG.
    bool Streams = false;
    // The header tells a side beyond MaxPictureSide, or the whole picture at 32 bits a pixel (as Qt
    // measures any picture, whatever its own depth) or DecoderBytes beyond MaxDecodeBytes.
    bool RefusedForSize = false;
    // The decoder's own arrays, held whatever level it gives: a progressive or multi-scan JPEG's
    // coefficients of the whole picture; 0 for a decoder that holds only a few rows of its own.
    size_t DecoderBytes = 0;
    // Bytes a pixel of the decoder's output takes before it is brought to 32 bits (8 for a 16-bit
    // picture decoded wide, 1 for a grey or palette one that Qt converts afterwards); 4 when the decoder
    // gives 32-bit pixels or converts row by row or in place.
    int DecodedPixelBytes = 4;
};
// The first PictureHeadBytes of a picture (fewer for a shorter file) are all its header is read from.
PictureHeader ReadPictureHeader(const QByteArray& head);
inline constexpr qint64 PictureHeadBytes = 256 * 1024;

// The size of a level (1 the full size, 2 a half each way, 4 a quarter ...): each side divided by the
// level, rounded down, at least one pixel. Halving a level's size gives the next level's.
QSize PictureLevelSize(QSize fullSize, int level);

// The most bytes decoding the picture to the level holds at once: the decoder's own arrays and rows, the
// pixels it gives (the whole picture for a decoder that does not stream, its own copy beside the 32-bit
// one when their depths differ), the level and a row or two a halving on the way to it; the source's
// bytes are not included. Saturates instead of wrapping.
size_t DecodeHoldsBytes(const PictureHeader& header, int level);

// One halving of a picture: each pixel of the result (PictureLevelSize(size, 2)) the average of the 2 x 2
// pixels it covers (1 x 2 or 2 x 1 where a side is one pixel), colours weighted by alpha, rounded to
// nearest. Every level but a JPEG decoder's own is made by this rule, so a level is the same pixels
// however it was reached. The format kept.
QImage HalvePicture(const QImage& picture);

// Sets the decoders' limits (the pixels a picture may allocate); the decodes do it on their first call,
// and a caller about to decode on several threads at once does it before it starts them.
void PrepareDecoders();

// Decodes a picture at a level (PictureLevelSize of its full size; 1 its full size; a level between two
// powers of two is made as the next power of two), reading the device as the decoder needs its bytes, from
// its current position: PNG by libpng and JPEG by libjpeg a row at a time, the other formats whole by Qt's
// readers, then GraphicsMagick for PCX and WMF recognised by their signatures (no automatic EXIF turn, no
// colour management). A JPEG photo's levels 1, 2, 4 and 8 come from its decoder's own scaling, its smaller
// levels by halving the eighth; every other picture's levels by halving (HalvePicture), row by row as the
// rows come where the decoder streams them. The result is 32-bit ARGB, or RGB32 for a picture without
// alpha; a null image when nothing can decode the bytes, or when the header is refused for its size or
// the decode to the level would hold more than MaxDecodeBytes (DecodeHoldsBytes), before any decoder runs
// (counted in PictureDecodesRefusedForSize, and told through refusedForSize when given, so that a caller
// among several decoding threads knows its own refusal). One attempt a call: a failed decode is not tried
// again.
QImage DecodePictureLevel(QIODevice& source, int level, bool* refusedForSize = nullptr);
QImage DecodePictureLevel(const QByteArray& bytes, int level, bool* refusedForSize = nullptr);
// The whole picture: DecodePictureLevel at level 1.
QImage DecodePicture(const QByteArray& bytes);

// The picture (a level, no side beyond MaxPictureSide) reduced to any size, each pixel the average of all
// the source pixels it covers (area averaging), for a preview of a size of its own; the format kept as the
// decodes give it. A halving (PictureLevelSize(size, 2)) is HalvePicture's. Levels are made by
// DecodePictureLevel and HalvePicture, not by this.
QImage ReducePicture(const QImage& picture, QSize size);

// How many times DecodePicture was asked to decode the bytes of a picture so far, whatever came of it.
long long PictureDecodes();

// How many pictures DecodePicture could not decode so far for their size: the picture's header tells a
// size refused (a side beyond MaxPictureSide, a decode beyond MaxDecodeBytes, counted at 32 bits a pixel
// whatever the picture's own depth; the resource limits for PCX and WMF), or its pixels cannot be had now.
// Such a picture is sound but cannot be drawn; bytes that are no picture, or a damaged one, do not count.
long long PictureDecodesRefusedForSize();

// True when the first bytes of a file (a few kilobytes are enough) begin a picture that DecodePicture
// knows by its signature; nothing is decoded.
bool HasPictureSignature(const QByteArray& head);

// Encodes with an encoder; false on failure.
bool EncodePicture(const QImage& image, const ImageCodecInfo& codec, int quality, QIODevice* device);

} // namespace Gdiplus
