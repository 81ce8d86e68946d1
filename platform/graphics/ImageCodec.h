#pragma once
// The image encoders, listed as GDI+ lists its built-in ones (BMP, JPEG, GIF, TIFF, PNG) with their
// class ids and MIME types, and the decoders: libpng and libjpeg row by row, libtiff strip by strip, Qt's
// readers for the other formats, GraphicsMagick for PCX and WMF.

#include "platform/graphics/GdiplusTypes.h"
#include "platform/graphics/PictureHeader.h"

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

// One halving of a picture: each pixel of the result (PictureLevelSize(size, 2)) the average of the 2 x 2
// pixels it covers (1 x 2 or 2 x 1 where a side is one pixel), colours weighted by alpha, rounded to
// nearest. Every level but a JPEG decoder's own is made by this rule, so a level is the same pixels
// however it was reached. The format kept.
QImage HalvePicture(const QImage& picture);

// Sets the decoders' limits (the pixels a picture may allocate); the decodes do it on their first call,
// and a caller about to decode on several threads at once does it before it starts them.
void PrepareDecoders();

// What came of a decode.
enum class DecodeResult
{
    Decoded,
    // Nothing can decode the bytes: no picture of a format the designer reads, or a damaged one (its
    // decoder said so).
    Damaged,
    // A picture whose decode to the level would hold more than its price allows (its header refused for
    // its size, or the decode beyond MaxDecodeBytes), refused before any decoder ran, or stopped by a
    // decoder's limit where the memory was asked for. A level that costs at least as much is refused too;
    // a cheaper level may decode.
    RefusedForSize,
    // An allocation the decode made within its price failed (the decoder reported it): the same decode
    // may succeed later.
    OutOfMemory,
};

// Decodes a picture at a level (PictureLevelSize of its full size; 1 its full size; a level between two
// powers of two is made as the next power of two), reading the device as the decoder needs its bytes, from
// its current position: PNG by libpng and JPEG by libjpeg a row at a time, TIFF by libtiff a strip or a row
// of tiles at a time, BMP, GIF, ICO and CUR whole by Qt's reader of that format, PCX and WMF by
// GraphicsMagick, each format recognised by its signature (PictureFormatOf; bytes of any other format are
// no picture: Damaged); no automatic EXIF turn, no colour management. A JPEG photo's levels 1, 2, 4 and 8
// come from its decoder's own scaling, its smaller levels by halving the eighth; every other picture's
// levels by halving (HalvePicture), row by row as the rows come where the decoder streams them. The result
// is 32-bit ARGB, or RGB32 for a picture without alpha; a null image when the decode did not succeed, and
// then what came of it in result when given (a refusal for size also counted in
// PictureDecodesRefusedForSize; result tells a caller among several decoding threads its own). One attempt
// a call: a failed decode is not tried again.
QImage DecodePictureLevel(QIODevice& source, int level, DecodeResult* result = nullptr);
QImage DecodePictureLevel(const QByteArray& bytes, int level, DecodeResult* result = nullptr);
// The whole picture: DecodePictureLevel at level 1.
QImage DecodePicture(const QByteArray& bytes);

// The picture (a level, no side beyond MaxPictureSide) reduced to any size, each pixel the average of all
// the source pixels it covers (area averaging), for a preview of a size of its own; the format kept as the
// decodes give it. A halving (PictureLevelSize(size, 2)) is HalvePicture's. Levels are made by
// DecodePictureLevel and HalvePicture, not by this.
QImage ReducePicture(const QImage& picture, QSize size);

// How many times DecodePicture was asked to decode the bytes of a picture so far, whatever came of it.
long long PictureDecodes();

// How many decodes did not succeed so far for the picture's size (DecodeResult::RefusedForSize) or for
// want of memory at the time (DecodeResult::OutOfMemory). Such a picture is sound but cannot be drawn
// then; bytes that are no picture, or a damaged one, do not count.
long long PictureDecodesRefusedForSize();

// True when the first bytes of a file (a few kilobytes are enough) begin a picture of a format the designer
// reads, by its signature (PictureFormatOf); nothing is decoded, and no reader is asked anything.
bool HasPictureSignature(const QByteArray& head);

// Encodes with an encoder; false on failure.
bool EncodePicture(const QImage& image, const ImageCodecInfo& codec, int quality, QIODevice* device);

} // namespace Gdiplus
