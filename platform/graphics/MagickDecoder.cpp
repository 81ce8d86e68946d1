#include "platform/graphics/MagickDecoder.h"

#include <Magick++.h>
#include <QtEndian>
#include <mutex>

namespace Gdiplus
{

const char* MagickFormatOf(const QByteArray& bytes)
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

QSize PcxSize(const QByteArray& head)
{
    if (qstrcmp(MagickFormatOf(head), "PCX") != 0)
        return {};
    // The window: xmin, ymin, xmax, ymax, inclusive, little-endian.
    const auto word = [&](int at) { return int(qFromLittleEndian<quint16>(head.constData() + at)); };
    const int width = word(8) - word(4) + 1, height = word(10) - word(6) + 1;
    if (width <= 0 || height <= 0)
        return {};
    return QSize(width, height);
}

bool ReadMagickHead(const QByteArray& head, PictureHeader& header)
{
    const char* format = MagickFormatOf(head);
    if (!format)
        return false;
    header.Format = QByteArray(format).toLower();
    header.Size = PcxSize(head);
    return true;
}

LevelDecode DecodeWithMagick(const QByteArray& bytes, const char* format)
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
    LevelDecode result;
    try
    {
        Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        Magick::Image picture;
        picture.magick(format);
        picture.read(blob);
        const size_t w = picture.columns(), h = picture.rows();
        if (w == 0 || h == 0)
            return result;
        QImage image = w <= 30000 && h <= 30000 ? QImage(int(w), int(h), QImage::Format_ARGB32) : QImage();
        if (image.isNull())
        {
            result.Result = DecodeResult::RefusedForSize;
            return result;
        }
        // BGRA bytes are a little-endian ARGB word per pixel.
        for (int y = 0; y < int(h); ++y)
            picture.write(0, y, w, 1, "BGRA", Magick::CharPixel, image.scanLine(y));
        result = LevelDecode::Of(std::move(image));
    }
    catch (const Magick::ErrorResourceLimit&)
    {
        result.Result = DecodeResult::RefusedForSize;
    }
    catch (const std::exception&)
    {
    }
    return result;
}

} // namespace Gdiplus
