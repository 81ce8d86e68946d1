#pragma once
// The image encoders, listed as GDI+ lists its built-in ones (BMP, JPEG, GIF, TIFF, PNG) with their
// class ids and MIME types, and the decoders: Qt's readers, GraphicsMagick for PCX and WMF.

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

// What the first bytes of a picture tell without decoding it: the format Qt's readers know it by (empty
// for one they do not know), its pixel size (invalid when the header does not tell it) and whether the
// decoder shrinks it by itself while decoding (a JPEG photo, by a half, a quarter or an eighth).
struct PictureHeader
{
    QByteArray Format;
    QSize Size;
    bool ShrinksWhileDecoding = false;
};
PictureHeader ReadPictureHeader(const QByteArray& head);

// Sets the decoders' limits (the pixels a picture may allocate); DecodePicture does it on its first call,
// and a caller about to decode on several threads at once does it before it starts them.
void PrepareDecoders();

// Decodes a picture: Qt's readers first (no automatic EXIF turn, no colour management), then
// GraphicsMagick for PCX and WMF recognised by their signatures. The result is 32-bit ARGB, or RGB32 for a
// picture without alpha; a null image when nothing can decode the bytes. With a valid scaledSize a JPEG
// photo is shrunk to that size by its decoder while decoding (libjpeg's scaled transform to the nearest
// eighths at or above the size, then Qt's smooth rescale of that to the size when it does not divide
// evenly: the same pixels for the same bytes and size every time); any other picture, and a JPEG photo
// whose scaled decode fails, is decoded whole, for the caller to reduce as it reduces every picture.
QImage DecodePicture(const QByteArray& bytes, QSize scaledSize = QSize());

// The picture reduced to the size, each pixel the average of all the source pixels it covers (area
// averaging), where sampling a picture shrunk by much would skip most of them and alias; the format kept
// as DecodePicture gives it.
QImage ReducePicture(const QImage& picture, QSize size);

// How many times DecodePicture was asked to decode the bytes of a picture so far, whatever came of it.
long long PictureDecodes();

// How many pictures DecodePicture could not decode so far for their size: the picture's header tells a
// size whose pixels are beyond what the decoders allocate (a gigabyte for Qt's readers, the resource
// limits for PCX and WMF) or that cannot be had now. Such a picture is sound but cannot be drawn;
// bytes that are no picture, or a damaged one, do not count.
long long PictureDecodesRefusedForSize();

// True when the first bytes of a file (a few kilobytes are enough) begin a picture that DecodePicture
// knows by its signature; nothing is decoded.
bool HasPictureSignature(const QByteArray& head);

// Encodes with an encoder; false on failure.
bool EncodePicture(const QImage& image, const ImageCodecInfo& codec, int quality, QIODevice* device);

} // namespace Gdiplus
