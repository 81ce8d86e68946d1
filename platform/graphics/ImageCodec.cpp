#include "platform/graphics/ImageCodec.h"

#include <Magick++.h>
#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Gdiplus
{

// GDI+'s built-in encoders, in its order, with their published class ids.
const std::vector<ImageCodecInfo>& GetImageEncoders()
{
    static const std::vector<ImageCodecInfo> encoders = {
        {{0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in BMP Codec"),
         QStringLiteral(u"BMP"),
         QStringLiteral(u"*.BMP;*.DIB;*.RLE"),
         QStringLiteral(u"image/bmp"),
         "bmp"},
        {{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in JPEG Codec"),
         QStringLiteral(u"JPEG"),
         QStringLiteral(u"*.JPG;*.JPEG;*.JPE;*.JFIF"),
         QStringLiteral(u"image/jpeg"),
         "jpeg"},
        {{0x557CF402, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in GIF Codec"),
         QStringLiteral(u"GIF"),
         QStringLiteral(u"*.GIF"),
         QStringLiteral(u"image/gif"),
         "gif"},
        {{0x557CF405, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in TIFF Codec"),
         QStringLiteral(u"TIFF"),
         QStringLiteral(u"*.TIF;*.TIFF"),
         QStringLiteral(u"image/tiff"),
         "tiff"},
        {{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         QStringLiteral(u"Built-in PNG Codec"),
         QStringLiteral(u"PNG"),
         QStringLiteral(u"*.PNG"),
         QStringLiteral(u"image/png"),
         "png"},
    };
    return encoders;
}

Status GetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = UINT(GetImageEncoders().size());
    *size = UINT(GetImageEncoders().size() * sizeof(ImageCodecInfo));
    return Ok;
}

int FindEncoderByMimeType(const char* mimeType, CLSID* clsid)
{
    if (!mimeType)
        return -1;
    const QString mime = QString::fromLatin1(mimeType);
    const auto& encoders = GetImageEncoders();
    for (size_t i = 0; i < encoders.size(); ++i)
        if (encoders[i].MimeType == mime)
        {
            if (clsid)
                *clsid = encoders[i].Clsid;
            return int(i);
        }
    return -1;
}

const ImageCodecInfo* FindEncoder(const CLSID& clsid)
{
    for (const ImageCodecInfo& codec : GetImageEncoders())
        if (codec.Clsid == clsid)
            return &codec;
    return nullptr;
}

// The formats GraphicsMagick is asked for, recognised by their own signatures, so that no other of its
// coders (some of which hand files to outside programs) ever sees a picture.
static const char* MagickFormatOf(const QByteArray& bytes)
{
    if (bytes.size() < 18)
        return nullptr;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    // PCX: a 128-byte header: manufacturer 10, version 0 to 5, encoding 0 or 1, bits per pixel 1, 2, 4
    // or 8.
    if (bytes.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[2] <= 1 &&
        (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8))
        return "PCX";
    // WMF: the placeable header's key, or a standard header (type 1 or 2, header size 9 words).
    if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
        return "WMF";
    if ((b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0 && (b[4] == 0 || b[4] == 1) &&
        b[5] == 3)
        return "WMF";
    return nullptr;
}

static std::atomic<long long> DecodesRefusedForSize{0};

// Qt's reader did not decode the picture because of its size: its header tells a size whose pixels, in
// the format the reader decodes into, pass the reader's allocation limit, or cannot be allocated now.
static bool RefusedForSize(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid)
        format = QImage::Format_ARGB32;
    const double depth = QImage::toPixelFormat(format).bitsPerPixel();
    const double bytesPerLine = std::ceil(double(size.width()) * depth / 32.0) * 4.0;
    const double limit = double(QImageReader::allocationLimit()) * 1048576.0;
    if (limit > 0.0 && bytesPerLine * double(size.height()) > limit)
        return true;
    // Within the limit: the decode failed for want of memory when the pixels still cannot be had, and
    // for the bytes themselves otherwise.
    return QImage(size, format).isNull();
}

static QImage DecodeWithMagick(const QByteArray& bytes, const char* format)
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       Magick::InitializeMagick(nullptr);
                       // A header is outside input: no picture larger than we would ever draw is allocated.
                       MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, 30000);
                       MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, 30000);
                       MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, 200'000'000);
                   });
    try
    {
        Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        Magick::Image picture;
        picture.magick(format);
        picture.read(blob);
        const size_t w = picture.columns(), h = picture.rows();
        if (w == 0 || h == 0)
            return {};
        QImage image = w <= 30000 && h <= 30000 ? QImage(int(w), int(h), QImage::Format_ARGB32) : QImage();
        if (image.isNull())
        {
            ++DecodesRefusedForSize;
            return {};
        }
        // BGRA bytes are a little-endian ARGB word per pixel.
        for (int y = 0; y < int(h); ++y)
            picture.write(0, y, w, 1, "BGRA", Magick::CharPixel, image.scanLine(y));
        // GraphicsMagick's alpha here is opacity-inverted only in its own storage; "A" is alpha.
        return image;
    }
    catch (const Magick::ErrorResourceLimit&)
    {
        ++DecodesRefusedForSize;
        return {};
    }
    catch (const std::exception&)
    {
        return {};
    }
}

bool HasPictureSignature(const QByteArray& head)
{
    if (MagickFormatOf(head))
        return true;
    QByteArray data = head;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

PictureHeader ReadPictureHeader(const QByteArray& head)
{
    QByteArray data = head;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    PictureHeader header;
    header.Size = reader.size();
    header.Format = reader.format();
    header.ShrinksWhileDecoding =
        header.Format == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (header.Size.isValid())
        header.RefusedForSize =
            header.Size.width() > MaxPictureSide || header.Size.height() > MaxPictureSide ||
            double(header.Size.width()) * double(header.Size.height()) * 4.0 > double(MaxDecodeBytes);
    return header;
}

QSize PictureLevelSize(QSize fullSize, int level)
{
    if (!fullSize.isValid() || level <= 1)
        return fullSize;
    return QSize(std::max(1, fullSize.width() / level), std::max(1, fullSize.height() / level));
}

size_t DecodeHoldsBytes(const PictureHeader& header, int level)
{
    if (!header.Size.isValid())
        return 0;
    const auto pixelBytes = [](QSize size) { return double(size.width()) * double(size.height()) * 4.0; };
    const int decoded = header.ShrinksWhileDecoding ? std::min(level, 8) : 1;
    double bytes = double(header.DecoderBytes) + pixelBytes(PictureLevelSize(header.Size, decoded));
    for (int made = decoded * 2; made <= level; made *= 2)
        bytes += pixelBytes(PictureLevelSize(header.Size, made));
    return bytes >= double(SIZE_MAX) ? SIZE_MAX : size_t(bytes);
}

static std::atomic<long long> Decodes{0};

void PrepareDecoders()
{
    // Photos of up to 1 GB of pixels (Qt's default stops at 256 MB, about 64 megapixels). The limit is one
    // value for the whole program, read by every reader: set once, before any decode reads it.
    static std::once_flag limit;
    std::call_once(limit, [] { QImageReader::setAllocationLimit(1024); });
}

// The form every decoded picture takes: no colour management (the pixels stay as stored), 32-bit ARGB, or
// RGB32 for an opaque picture (a bitmap takes it as opaque ARGB32 without converting).
static void NormalizeDecoded(QImage& image)
{
    image.setColorSpace(QColorSpace());
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Qt's readers, the format told by the content; at the scaled size when one is given (only asked of the
// JPEG decoder, which shrinks while decoding).
static QImage ReadWithQt(const QByteArray& bytes, QSize scaledSize)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QImage DecodePictureLevel(const QByteArray& bytes, int level)
{
    if (bytes.isEmpty())
        return {};
    PrepareDecoders();
    ++Decodes;
    level = std::max(level, 1);
    const PictureHeader header = ReadPictureHeader(bytes);
    if (header.RefusedForSize)
    {
        ++DecodesRefusedForSize;
        return {};
    }
    QImage image;
    int decodedLevel = 1;
    if (level > 1 && header.ShrinksWhileDecoding)
    {
        decodedLevel = std::min(level, 8);
        image = ReadWithQt(bytes, PictureLevelSize(header.Size, decodedLevel));
    }
    else
        image = ReadWithQt(bytes, QSize());
    if (image.isNull())
    {
        if (const char* format = MagickFormatOf(bytes))
            image = DecodeWithMagick(bytes, format);
        else if (RefusedForSize(bytes))
            ++DecodesRefusedForSize;
        if (image.isNull())
            return {};
    }
    NormalizeDecoded(image);
    for (; decodedLevel < level; decodedLevel *= 2)
        image = HalvePicture(image);
    return image;
}

QImage DecodePictureLevel(QIODevice& source, int level)
{
    return DecodePictureLevel(source.readAll(), level);
}

QImage DecodePicture(const QByteArray& bytes)
{
    return DecodePictureLevel(bytes, 1);
}

QImage HalvePicture(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    return ReducePicture(picture, PictureLevelSize(picture.size(), 2));
}

QImage ReducePicture(const QImage& picture, QSize size)
{
    if (picture.isNull() || !size.isValid() || size.isEmpty() || picture.size() == size)
        return picture;
    // Qt's smooth scaling averages the source pixels each destination pixel covers when it shrinks.
    QImage reduced = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    NormalizeDecoded(reduced);
    return reduced;
}

long long PictureDecodes()
{
    return Decodes.load();
}

long long PictureDecodesRefusedForSize()
{
    return DecodesRefusedForSize.load();
}

bool EncodePicture(const QImage& image, const ImageCodecInfo& codec, int quality, QIODevice* device)
{
    if (image.isNull() || !device)
        return false;
    QImageWriter writer(device, codec.QtFormat);
    if (codec.QtFormat == "jpeg")
        writer.setQuality(quality >= 0 ? std::min(quality, 100) : 75);
    if (codec.QtFormat != "jpeg")
        return writer.write(image);
    // JPEG holds no alpha: the colour channels are written as they are, not blended over black.
    QImage opaque = image.copy();
    for (int y = 0; y < opaque.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    return writer.write(opaque);
}

} // namespace Gdiplus
