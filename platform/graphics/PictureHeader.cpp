#include "platform/graphics/PictureHeader.h"

#include "platform/graphics/JpegRowDecoder.h"
#include "platform/graphics/MagickDecoder.h"
#include "platform/graphics/PictureHalving.h"
#include "platform/graphics/TiffRowDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Gdiplus
{

namespace
{

// Rows a row decoder holds of its own beside the halving chain: libpng a previous and a current row of up
// to 8 bytes a pixel, libjpeg a few MCU rows of each component at the scaled width; counted generously at
// 32-bit pixels of the width it gives.
constexpr double DecoderRowsHeld = 48;

// Four 32-bit floats.
constexpr int WidestQtPixelBytes = 16;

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

// A BMP by its own header: Qt's reader tells a top-down picture (its height stored negative) as an invalid
// size, and decodes it at its whole height all the same.
bool ReadBmpHead(const QByteArray& head, PictureHeader& header)
{
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    header.Format = "bmp";
    const quint32 infoSize = qFromLittleEndian<quint32>(b + 14);
    qint64 width = 0, height = 0;
    int bits = 0;
    if (infoSize == 12 && head.size() >= 26)
    {
        width = qFromLittleEndian<quint16>(b + 18);
        height = qFromLittleEndian<quint16>(b + 20);
        bits = qFromLittleEndian<quint16>(b + 24);
    }
    else if (infoSize >= 40 && head.size() >= 30)
    {
        width = qFromLittleEndian<qint32>(b + 18);
        height = std::abs(qint64(qFromLittleEndian<qint32>(b + 22)));
        bits = qFromLittleEndian<quint16>(b + 28);
    }
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return true;
    header.Size = QSize(int(width), int(height));
    // Qt's reader gives a palette picture as 8-bit indexes and converts it afterwards; the others it
    // gives at 32 bits.
    header.DecodedPixelBytes = bits <= 8 ? 1 : 4;
    return true;
}

} // namespace

QSize IconFirstEntrySize(QIODevice& device, qint64 start)
{
    if (!device.seek(start))
        return {};
    const QByteArray directory = device.read(6 + 16);
    const auto* d = reinterpret_cast<const uchar*>(directory.constData());
    if (directory.size() < 6 + 16 || qFromLittleEndian<quint16>(d + 4) == 0)
        return {};
    const quint32 offset = qFromLittleEndian<quint32>(d + 6 + 12);
    if (!device.seek(start + offset))
        return {};
    const QByteArray entry = device.read(33);
    const auto* e = reinterpret_cast<const uchar*>(entry.constData());
    if (entry.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
    {
        if (entry.size() < 24 || std::memcmp(e + 12, "IHDR", 4) != 0)
            return {};
        const quint32 width = qFromBigEndian<quint32>(e + 16), height = qFromBigEndian<quint32>(e + 20);
        if (width == 0 || height == 0 || width > quint32(MaxPictureSide) || height > quint32(MaxPictureSide))
            return {};
        // A side of 256 pixels or more is listed as 0 (the byte cannot hold it): the PNG's own side is
        // taken then. A listed side must be the PNG's own.
        const auto agrees = [](quint8 listed, quint32 own) { return listed == 0 || own == listed; };
        if (!agrees(d[6], width) || !agrees(d[7], height))
            return {};
        return QSize(int(width), int(height));
    }
    // A bitmap entry: the reader takes the directory's size, or where it lists none the bitmap's own.
    if (entry.size() < 12)
        return {};
    const qint64 width = d[6] ? qint64(d[6]) : qint64(qFromLittleEndian<qint32>(e + 4));
    const qint64 height = d[7] ? qint64(d[7]) : qint64(qFromLittleEndian<qint32>(e + 8)) / 2;
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide)
        return {};
    return QSize(int(width), int(height));
}

// The bytes a pixel of a Qt reader's picture takes before it becomes 32-bit; 4 for a picture converted
// where it lies (Qt converts premultiplied ARGB to ARGB in place).
int DecodedPixelBytesOf(QImage::Format format)
{
    // A reader that tells no pixel format before it reads (GIF) gives 32-bit pixels; a value outside Qt's
    // formats is not known, and priced as the widest pixel Qt has.
    if (format == QImage::Format_Invalid)
        return 4;
    if (int(format) < int(QImage::Format_Invalid) || int(format) >= int(QImage::NImageFormats))
        return WidestQtPixelBytes;
    if (format == QImage::Format_ARGB32_Premultiplied)
        return 4;
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    return std::max(1, (bits + 7) / 8);
}

PictureLevel PictureLevel::Of(int number)
{
    int halvings = 0;
    while (halvings < 30 && (1 << halvings) < number)
        ++halvings;
    return FromHalvings(halvings);
}

PictureLevel PictureLevel::FromHalvings(int halvings)
{
    halvings = std::clamp(halvings, 0, 30);
    return {1 << halvings, halvings};
}

QSize PictureLevel::SizeOf(QSize fullSize) const
{
    return PictureLevelSize(fullSize, Number);
}

QSize PictureLevelSize(QSize fullSize, int level)
{
    if (!fullSize.isValid() || level <= 1)
        return fullSize;
    return QSize(std::max(1, fullSize.width() / level), std::max(1, fullSize.height() / level));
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
    // A picture the decoder shrinks while decoding is refused by the level asked for alone
    // (DecodeRefused): its eighth may be drawn where its full size may not.
    header.RefusedForSize =
        header.Size.isValid() &&
        (header.Size.width() > MaxPictureSide || header.Size.height() > MaxPictureSide ||
         (!header.ShrinksWhileDecoding && PixelBytes(header.Size) > double(MaxDecodeBytes)) ||
         header.DecoderBytes > MaxDecodeBytes);
}

bool DecodeRefused(const PictureHeader& header, PictureLevel level)
{
    return header.RefusedForSize || DecodeHoldsBytes(header, level) > MaxDecodeBytes;
}

void ReadQtReaderSize(QImageReader& reader, PictureHeader& header)
{
    QIODevice* device = reader.device();
    if (!device)
        return;
    const qint64 start = device->pos();
    QSize size;
    if (header.Format == "ico" || header.Format == "cur")
    {
        // The reader decodes the first entry at the size its own data tells, which may be another than
        // its reader's answer (a PNG of 256 pixels or more is listed as 0): read from the entry itself.
        size = IconFirstEntrySize(*device, start);
        if (!device->seek(start) || !size.isValid())
            return;
    }
    else
    {
        size = reader.size();
        if (size.width() <= 0 || size.height() <= 0)
            return;
    }
    header.Size = size;
    // A reader that could not read the head may answer any pixel format: asked only once a size was read,
    // and checked even then.
    header.DecodedPixelBytes = DecodedPixelBytesOf(reader.imageFormat());
    device->seek(start);
}

QByteArray PictureFormatOf(const QByteArray& head)
{
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    const auto begins = [&](const char* signature, qsizetype length)
    { return head.size() >= length && std::memcmp(b, signature, size_t(length)) == 0; };
    if (begins("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (begins("\xFF\xD8", 2))
        return "jpeg";
    if (begins("BM", 2))
        return "bmp";
    if (begins("II*\0", 4) || begins("MM\0*", 4) || begins("II+\0", 4) || begins("MM\0+", 4))
        return "tiff";
    if (begins("GIF87a", 6) || begins("GIF89a", 6))
        return "gif";
    // An icon or cursor directory: reserved 0, type 1 or 2, at least one entry.
    if (head.size() >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0 &&
        qFromLittleEndian<quint16>(b + 4) != 0)
        return b[2] == 1 ? "ico" : "cur";
    if (const char* magick = MagickFormatOf(head))
        return QByteArray(magick).toLower();
    return {};
}

PictureHeader ReadPictureHeader(const QByteArray& head)
{
    PictureHeader header;
    header.Format = PictureFormatOf(head);
    if (header.Format == "png")
        ReadPngHead(head, header);
    else if (header.Format == "jpeg")
        ReadJpegHead(head, header);
    else if (header.Format == "bmp")
        ReadBmpHead(head, header);
    else if (header.Format == "tiff")
        ReadTiffHead(head, header);
    else if (header.Format == "pcx" || header.Format == "wmf")
        ReadMagickHead(head, header);
    else if (!header.Format.isEmpty())
    {
        // GIF and icons: their reader, told the format, reads the size from the head alone.
        QByteArray data = head;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, header.Format);
        reader.setDecideFormatFromContent(false);
        ReadQtReaderSize(reader, header);
    }
    PriceRefusal(header);
    return header;
}

size_t DecodeHoldsBytes(const PictureHeader& header, PictureLevel level)
{
    if (!header.Size.isValid())
        return 0;
    const PictureLevel decodedLevel =
        PictureLevel::FromHalvings(header.ShrinksWhileDecoding ? std::min(level.Halvings, 3) : 0);
    const QSize decoded = decodedLevel.SizeOf(header.Size);
    const int chained = level.Halvings - decodedLevel.Halvings;
    const QSize levelSize = PictureLevel::FromHalvings(chained).SizeOf(decoded);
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
