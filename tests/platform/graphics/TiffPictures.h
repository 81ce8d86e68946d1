#pragma once
// TIFF files made by the tests: written by libtiff from a description of their samples, or written by hand
// with their strips and tiles deflated a row at a time, so that pictures far larger than any test could
// hold are a few megabytes and never held as pixels.

#include "tests/platform/graphics/OversizedPicture.h"

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>
#include <tiffio.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace picture_support
{

// Rows compressed into one zlib stream without holding them: each distinct row is deflated once on its own
// (a full flush ends its blocks and forgets what came before), and those bytes stand for every row like it;
// the checksum of all the rows is combined from each row's.
class DeflatedRows
{
public:
    DeflatedRows() : m_bytes("\x78\x01", 2) {}

    void Add(const QByteArray& row)
    {
        auto found = m_pieces.find(row);
        if (found == m_pieces.end())
            found = m_pieces
                        .emplace(row, Piece{Compressed(row, Z_FULL_FLUSH),
                                            adler32(1, reinterpret_cast<const Bytef*>(row.constData()),
                                                    uInt(row.size()))})
                        .first;
        m_bytes += found->second.Bytes;
        m_checksum = adler32_combine(m_checksum, found->second.Checksum, z_off_t(row.size()));
    }

    // The stream: its last, empty block and the checksum.
    QByteArray Finish()
    {
        QByteArray bytes = m_bytes + Compressed(QByteArray(), Z_FINISH);
        char word[4];
        qToBigEndian<quint32>(quint32(m_checksum), word);
        return bytes + QByteArray(word, 4);
    }

private:
    struct Piece
    {
        QByteArray Bytes;
        uLong Checksum;
    };

    // The row deflated by a stream of its own, without a zlib header.
    static QByteArray Compressed(const QByteArray& row, int flush)
    {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray output = Deflate(stream, row, flush);
        deflateEnd(&stream);
        return output;
    }

    QByteArray m_bytes;
    uLong m_checksum = 1;
    std::map<QByteArray, Piece> m_pieces;
};

struct TiffEntry
{
    uint16_t Tag;
    uint16_t Type; // TIFF_SHORT or TIFF_LONG
    std::vector<uint32_t> Values;
};

// A little-endian TIFF of one directory and its data. The entries are made knowing where the data begins
// (dataStart); the directory comes right after the header, or after the data when atEnd.
inline QByteArray HandMadeTiff(const std::function<std::vector<TiffEntry>(uint32_t dataStart)>& entriesFor,
                               const QByteArray& data, bool atEnd = false)
{
    const auto valueBytes = [](const TiffEntry& e)
    { return uint32_t(e.Values.size()) * (e.Type == TIFF_SHORT ? 2 : 4); };
    // The directory's size does not depend on where the data begins.
    uint32_t directoryBytes = 0;
    for (const TiffEntry& e : entriesFor(0))
        directoryBytes += 12 + (valueBytes(e) > 4 ? valueBytes(e) : 0);
    directoryBytes += 6;
    const uint32_t dataStart = atEnd ? 8 : 8 + directoryBytes;
    const uint32_t directoryStart = atEnd ? 8 + uint32_t(data.size()) + (data.size() % 2) : 8;
    const std::vector<TiffEntry> entries = entriesFor(dataStart);

    QByteArray directory;
    QByteArray outside;
    const uint32_t outsideStart = directoryStart + 2 + 12 * uint32_t(entries.size()) + 4;
    const auto put16 = [](QByteArray& out, uint32_t v)
    {
        char b[2];
        qToLittleEndian<quint16>(quint16(v), b);
        out.append(b, 2);
    };
    const auto put32 = [](QByteArray& out, uint32_t v)
    {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    };
    put16(directory, uint32_t(entries.size()));
    for (const TiffEntry& e : entries)
    {
        put16(directory, e.Tag);
        put16(directory, e.Type);
        put32(directory, uint32_t(e.Values.size()));
        QByteArray values;
        for (uint32_t v : e.Values)
            e.Type == TIFF_SHORT ? put16(values, v) : put32(values, v);
        if (values.size() > 4)
        {
            put32(directory, outsideStart + uint32_t(outside.size()));
            outside += values;
        }
        else
            directory += values + QByteArray(4 - values.size(), '\0');
    }
    put32(directory, 0);
    QByteArray tiff("II*\0", 4);
    put32(tiff, directoryStart);
    if (atEnd)
        return tiff + data + QByteArray(data.size() % 2, '\0') + directory + outside;
    return tiff + directory + outside + data;
}

// An 8-bit RGB picture deflated by hand, in strips of rowsPerStrip rows or in tiles, each pixel's colour
// given (runs of few colours compress to almost nothing).
inline QByteArray DeflatedRgbTiff(QSize size, QSize tile, int rowsPerStrip,
                                  const std::function<QRgb(int, int)>& colour, bool atEnd = false)
{
    const bool tiled = tile.isValid();
    const int unitWidth = tiled ? tile.width() : size.width();
    const int unitRows = tiled ? tile.height() : rowsPerStrip;
    const int across = (size.width() + unitWidth - 1) / unitWidth;
    const int down = (size.height() + unitRows - 1) / unitRows;
    QByteArray data;
    std::vector<uint32_t> offsets, counts;
    for (int unitY = 0; unitY < down; ++unitY)
        for (int unitX = 0; unitX < across; ++unitX)
        {
            DeflatedRows rows;
            // A tile is whole at the edges; the last strip holds only the rows left.
            const int rowCount = tiled ? unitRows : std::min(unitRows, size.height() - unitY * unitRows);
            for (int r = 0; r < rowCount; ++r)
            {
                QByteArray row(unitWidth * 3, '\0');
                const int y = std::min(unitY * unitRows + r, size.height() - 1);
                for (int i = 0; i < unitWidth; ++i)
                {
                    const QRgb c = colour(std::min(unitX * unitWidth + i, size.width() - 1), y);
                    row[3 * i] = char(qRed(c));
                    row[3 * i + 1] = char(qGreen(c));
                    row[3 * i + 2] = char(qBlue(c));
                }
                rows.Add(row);
            }
            const QByteArray unit = rows.Finish();
            offsets.push_back(uint32_t(data.size()));
            counts.push_back(uint32_t(unit.size()));
            data += unit;
        }
    return HandMadeTiff(
        [&](uint32_t dataStart)
        {
            std::vector<uint32_t> placed = offsets;
            for (uint32_t& o : placed)
                o += dataStart;
            std::vector<TiffEntry> entries = {
                {TIFFTAG_IMAGEWIDTH, TIFF_LONG, {uint32_t(size.width())}},
                {TIFFTAG_IMAGELENGTH, TIFF_LONG, {uint32_t(size.height())}},
                {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, {8, 8, 8}},
                {TIFFTAG_COMPRESSION, TIFF_SHORT, {COMPRESSION_ADOBE_DEFLATE}},
                {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, {PHOTOMETRIC_RGB}},
            };
            if (!tiled)
                entries.push_back({TIFFTAG_STRIPOFFSETS, TIFF_LONG, placed});
            entries.push_back({TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, {3}});
            if (!tiled)
            {
                entries.push_back({TIFFTAG_ROWSPERSTRIP, TIFF_LONG, {uint32_t(rowsPerStrip)}});
                entries.push_back({TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, counts});
            }
            entries.push_back({TIFFTAG_PLANARCONFIG, TIFF_SHORT, {PLANARCONFIG_CONTIG}});
            if (tiled)
            {
                entries.push_back({TIFFTAG_TILEWIDTH, TIFF_LONG, {uint32_t(tile.width())}});
                entries.push_back({TIFFTAG_TILELENGTH, TIFF_LONG, {uint32_t(tile.height())}});
                entries.push_back({TIFFTAG_TILEOFFSETS, TIFF_LONG, placed});
                entries.push_back({TIFFTAG_TILEBYTECOUNTS, TIFF_LONG, counts});
            }
            return entries;
        },
        data, atEnd);
}

} // namespace picture_support
