#pragma once
// A real PNG photo too large for the picture decoders: opaque black, width x height pixels of 8-bit RGB,
// which decode into 4 bytes a pixel. 17000 x 17000 pixels need about 1.1 GB, past the decoders' 1 GB.
// The file is written without ever holding its pixels: every row is compressed on its own (a full flush
// ends each row's deflate block and forgets the rows before), so one row's compressed bytes stand for
// all; the checksum over all rows is combined from one row's.

#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

namespace picture_support
{

inline void AppendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    char word[4];
    qToBigEndian<quint32>(quint32(data.size()), word);
    png.append(word, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png += body;
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), word);
    png.append(word, 4);
}

inline QByteArray Deflate(z_stream& stream, const QByteArray& input, int flush)
{
    QByteArray output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    char buffer[65536];
    do
    {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        output.append(buffer, int(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    return output;
}

} // namespace picture_support

// The bytes of the PNG file.
inline QByteArray BlackPng(int width, int height)
{
    using namespace picture_support;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    AppendChunk(png, "IHDR", header);

    // A row: filter type 0, then the samples.
    const QByteArray row(1 + 3 * width, 0);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // The first row's bytes begin with the stream header; every later row compresses alike.
    QByteArray data = Deflate(stream, row, Z_FULL_FLUSH);
    if (height > 1)
    {
        const QByteArray next = Deflate(stream, row, Z_FULL_FLUSH);
        for (int y = 1; y < height; ++y)
            data += next;
    }
    data += Deflate(stream, QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    // The stream ends with the checksum of what it holds: all the rows, not the two compressed.
    const uLong rowChecksum = adler32(1, reinterpret_cast<const Bytef*>(row.constData()), uInt(row.size()));
    uLong checksum = 1;
    for (int y = 0; y < height; ++y)
        checksum = adler32_combine(checksum, rowChecksum, z_off_t(row.size()));
    qToBigEndian<quint32>(quint32(checksum), data.data() + data.size() - 4);
    AppendChunk(png, "IDAT", data);
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

// Side of the square black PNG that no decoder takes.
inline constexpr int OversizedPictureSide = 17000;
