#pragma once
// PNG files of any colour type, depth and interlacing, written from a function giving each sample, a row at
// a time: a picture far larger than memory would hold whole is written to a device as its rows are made.

#include "tests/platform/graphics/OversizedPicture.h"

#include <QIODevice>
#include <functional>
#include <vector>

struct PngLayout
{
    int Width = 1;
    int Height = 1;
    int Depth = 8;      // bits a sample: 1, 2, 4, 8 or 16
    int ColourType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool Interlaced = false;
    // The palette (0xAARRGGBB) of a palette picture; entries with alpha below 255 go to its tRNS chunk.
    std::vector<unsigned> Palette;
    // For grey or RGB: the samples of the one transparent colour (tRNS); empty for none.
    std::vector<int> TransparentColour;
    int Compression = 6; // zlib's level
};

inline int PngChannels(int colourType)
{
    switch (colourType)
    {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}

// sample(x, y, channel) gives each sample, below 2^Depth (a palette index for a palette picture).
inline void WriteSampledPng(QIODevice& out, const PngLayout& layout,
                            const std::function<int(int x, int y, int channel)>& sample)
{
    using namespace picture_support;
    QByteArray head("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(layout.Width), header.data());
    qToBigEndian<quint32>(quint32(layout.Height), header.data() + 4);
    header[8] = char(layout.Depth);
    header[9] = char(layout.ColourType);
    header[12] = layout.Interlaced ? 1 : 0;
    AppendChunk(head, "IHDR", header);
    if (!layout.Palette.empty())
    {
        QByteArray plte, trns;
        for (unsigned c : layout.Palette)
        {
            plte.append(char(c >> 16)).append(char(c >> 8)).append(char(c));
            trns.append(char(c >> 24));
        }
        AppendChunk(head, "PLTE", plte);
        if (trns.count(char(0xFF)) != trns.size())
            AppendChunk(head, "tRNS", trns);
    }
    if (!layout.TransparentColour.empty())
    {
        QByteArray trns;
        for (int v : layout.TransparentColour)
            trns.append(char(v >> 8)).append(char(v));
        AppendChunk(head, "tRNS", trns);
    }
    out.write(head);

    z_stream stream{};
    deflateInit(&stream, layout.Compression);
    QByteArray pending;
    const auto flushIdat = [&](bool all)
    {
        if (pending.size() >= (1 << 20) || (all && !pending.isEmpty()))
        {
            QByteArray chunk;
            AppendChunk(chunk, "IDAT", pending);
            out.write(chunk);
            pending.clear();
        }
    };
    const int channels = PngChannels(layout.ColourType);
    // Adam7's passes: first column, first row, column step, row step; one pass of every pixel otherwise.
    static const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const int whole[1][4] = {{0, 0, 1, 1}};
    const auto& passes = layout.Interlaced ? adam7 : whole;
    const int passCount = layout.Interlaced ? 7 : 1;
    for (int p = 0; p < passCount; ++p)
    {
        const auto [x0, y0, dx, dy] = passes[p];
        if (x0 >= layout.Width)
            continue;
        const int columns = (layout.Width - x0 + dx - 1) / dx;
        for (int y = y0; y < layout.Height; y += dy)
        {
            QByteArray row(1 + (qsizetype(columns) * channels * layout.Depth + 7) / 8, 0); // filter type 0
            qsizetype bit = 8;
            for (int i = 0; i < columns; ++i)
                for (int c = 0; c < channels; ++c)
                {
                    const int v = sample(x0 + i * dx, y, c);
                    if (layout.Depth == 16)
                    {
                        row[bit / 8] = char(v >> 8);
                        row[bit / 8 + 1] = char(v);
                    }
                    else if (layout.Depth == 8)
                        row[bit / 8] = char(v);
                    else
                        row[bit / 8] = char(row[bit / 8] | (v << (8 - layout.Depth - bit % 8)));
                    bit += layout.Depth;
                }
            pending += Deflate(stream, row, Z_NO_FLUSH);
            flushIdat(false);
        }
    }
    pending += Deflate(stream, QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    flushIdat(true);
    QByteArray end;
    AppendChunk(end, "IEND", QByteArray());
    out.write(end);
}
