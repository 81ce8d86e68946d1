// Reading a picture's head and pricing its decodes (ImageCodec.h).

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/MagickDecoder.h"
#include "platform/graphics/PictureCost.h"
#include "platform/graphics/PictureHalving.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace Gdiplus
{

namespace
{

// Rows a row decoder holds of its own beside the halving chain: libpng a previous and a current row of up
// to 8 bytes a pixel, libjpeg a few MCU rows of each component at the scaled width; counted generously at
// 32-bit pixels of the width it gives.
constexpr double DecoderRowsHeld = 48;

size_t Saturated(double bytes)
{
    return bytes >= double(SIZE_MAX) ? SIZE_MAX : size_t(bytes);
}

double PixelBytes(QSize size, double bytesPerPixel = 4)
{
    return double(size.width()) * double(size.height()) * bytesPerPixel;
}

bool ReadPngHead(const QByteArray& head, PictureHeader& header)
{
    if (!head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return false;
    header.Format = "png";
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 33 || std::memcmp(b + 12, "IHDR", 4) != 0)
        return true;
    const quint32 width = qFromBigEndian<quint32>(b + 16), height = qFromBigEndian<quint32>(b + 20);
    if (width == 0 || height == 0 || width > quint32(INT_MAX) || height > quint32(INT_MAX))
        return true;
    header.Size = QSize(int(width), int(height));
    // Every depth and colour type becomes 32-bit pixels row by row; interlaced rows come only whole.
    header.Streams = b[28] == 0;
    return true;
}

bool IsJpegFrameMarker(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadJpegHead(const QByteArray& head, PictureHeader& header)
{
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    const qsizetype n = head.size();
    if (n < 3 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF)
        return false;
    header.Format = "jpeg";
    header.ShrinksWhileDecoding = true;
    header.Streams = true;
    std::vector<std::pair<int, int>> sampling;
    bool progressive = false;
    int firstScanComponents = -1;
    for (qsizetype i = 2; i + 4 <= n;)
    {
        if (b[i] != 0xFF)
            break; // not at a marker: damaged, the decoder will tell
        const uchar marker = b[i + 1];
        if (marker == 0xFF)
        {
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (marker == 0xD9)
            break;
        const int length = qFromBigEndian<quint16>(b + i);
        if (length < 2)
            break;
        const qsizetype segment = i + 2;
        if (IsJpegFrameMarker(marker) && sampling.empty() && segment + 6 <= n)
        {
            const int height = qFromBigEndian<quint16>(b + segment + 1);
            const int width = qFromBigEndian<quint16>(b + segment + 3);
            const int components = b[segment + 5];
            if (width == 0 || height == 0 || components == 0 || segment + 6 + 3 * components > n)
                return true;
            header.Size = QSize(width, height);
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            for (int c = 0; c < components; ++c)
            {
                const uchar factors = b[segment + 6 + 3 * c + 1];
                sampling.emplace_back(std::max(1, factors >> 4), std::max(1, factors & 0x0F));
            }
        }
        else if (marker == 0xDA && segment < n)
        {
            firstScanComponents = b[segment];
            break;
        }
        i += length;
    }
    header.DecoderBytes = JpegDecoderBytes(header.Size, sampling, progressive, firstScanComponents);
    return true;
}

} // namespace

// The bytes a pixel of a Qt reader's picture takes before it becomes 32-bit; 4 for a picture converted
// where it lies (Qt converts premultiplied ARGB to ARGB in place).
int DecodedPixelBytesOf(QImage::Format format)
{
    if (format == QImage::Format_Invalid || format == QImage::Format_ARGB32_Premultiplied)
        return 4;
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    return std::max(1, (bits + 7) / 8);
}

int HalvingsForLevel(int level)
{
    int halvings = 0;
    while (halvings < 30 && (1 << halvings) < level)
        ++halvings;
    return halvings;
}

size_t JpegCoefficientBytes(QSize size, const std::vector<std::pair<int, int>>& sampling)
{
    if (!size.isValid() || sampling.empty())
        return 0;
    int hMax = 1, vMax = 1;
    for (const auto& [h, v] : sampling)
    {
        hMax = std::max(hMax, h);
        vMax = std::max(vMax, v);
    }
    double bytes = 0;
    for (const auto& [h, v] : sampling)
    {
        const double across = std::ceil(double(size.width()) * h / (8.0 * hMax));
        const double down = std::ceil(double(size.height()) * v / (8.0 * vMax));
        bytes += std::ceil(across / h) * h * std::ceil(down / v) * v * 128.0;
    }
    return Saturated(bytes);
}

size_t JpegDecoderBytes(QSize size, const std::vector<std::pair<int, int>>& sampling, bool progressive,
                        int firstScanComponents)
{
    if (!progressive && firstScanComponents == int(sampling.size()))
        return 0;
    return JpegCoefficientBytes(size, sampling);
}

void PriceRefusal(PictureHeader& header)
{
    header.RefusedForSize =
        header.Size.isValid() &&
        (header.Size.width() > MaxPictureSide || header.Size.height() > MaxPictureSide ||
         PixelBytes(header.Size) > double(MaxDecodeBytes) || header.DecoderBytes > MaxDecodeBytes);
}

bool DecodeRefused(const PictureHeader& header, int level)
{
    return header.RefusedForSize || DecodeHoldsBytes(header, level) > MaxDecodeBytes;
}

PictureHeader ReadPictureHeader(const QByteArray& head)
{
    PictureHeader header;
    if (!ReadPngHead(head, header) && !ReadJpegHead(head, header))
    {
        header.Size = PcxSize(head);
        if (!header.Size.isValid())
        {
            QByteArray data = head;
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            header.Format = reader.format();
            if (!header.Format.isEmpty())
            {
                header.Size = reader.size();
                header.DecodedPixelBytes = DecodedPixelBytesOf(reader.imageFormat());
            }
        }
    }
    PriceRefusal(header);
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
    const int halvings = HalvingsForLevel(level);
    const int decodedHalvings = header.ShrinksWhileDecoding ? std::min(halvings, 3) : 0;
    const QSize decoded = PictureLevelSize(header.Size, 1 << decodedHalvings);
    const int chained = halvings - decodedHalvings;
    const QSize levelSize = PictureLevelSize(decoded, 1 << chained);
    const double chain = double(HalvingChain::RowBytes(decoded, chained));
    double bytes = double(header.DecoderBytes);
    if (header.Streams)
        bytes += DecoderRowsHeld * decoded.width() * 4.0 + chain + PixelBytes(levelSize);
    else
    {
        // The whole picture as the decoder gives it, beside its 32-bit copy when the two differ, then the
        // level made from it.
        bytes += PixelBytes(decoded, header.DecodedPixelBytes);
        if (header.DecodedPixelBytes != 4)
            bytes += PixelBytes(decoded);
        if (chained > 0)
            bytes += chain + PixelBytes(levelSize);
    }
    return Saturated(bytes);
}

} // namespace Gdiplus
