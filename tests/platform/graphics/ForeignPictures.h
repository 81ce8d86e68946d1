#pragma once
// Files of picture formats the designer does not read (SVG, WebP, TGA, MNG and others), made by the tests:
// some of them would make a reader that was asked even their size decode far more than their bytes.

#include "tests/platform/graphics/EncodedPictures.h"
#include "tests/platform/graphics/OversizedPicture.h"

#include <QByteArray>
#include <QImageWriter>
#include <QString>
#include <QtEndian>

#include <string>
#include <vector>

struct ForeignPicture
{
    std::string Name;
    QByteArray Bytes;
};

inline QByteArray RiffChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(type, 4);
    char size[4];
    qToLittleEndian<quint32>(quint32(data.size()), size);
    chunk += QByteArray(size, 4) + data;
    if (data.size() % 2)
        chunk += '\0';
    return chunk;
}

// An animated WebP whose canvas is 16384 pixels a side, with one frame of one pixel.
inline QByteArray AnimatedWebpCanvas(int side)
{
    QByteArray extended(10, '\0');
    extended[0] = 0x02; // animation
    // The canvas's width and height less one, 24 bits each.
    for (int at : {4, 7})
        for (int byte = 0; byte < 3; ++byte)
            extended[at + byte] = char(((side - 1) >> (8 * byte)) & 0xFF);
    QByteArray animation(6, '\0');
    QByteArray frame(16, '\0');
    frame[12] = 100; // duration
    // A lossless frame of one pixel.
    frame += RiffChunk("VP8L", QByteArray("\x2F\x00\x00\x00\x00\x88\x88\x08\x00", 9));
    const QByteArray body = QByteArray("WEBP") + RiffChunk("VP8X", extended) + RiffChunk("ANIM", animation) +
                            RiffChunk("ANMF", frame);
    QByteArray riff("RIFF");
    char size[4];
    qToLittleEndian<quint32>(quint32(body.size()), size);
    return riff + QByteArray(size, 4) + body;
}

// An SVG drawing the PNGs it embeds (data addresses) or names (file addresses).
inline QByteArray SvgOfImages(const std::vector<QByteArray>& addresses)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"400\" height=\"300\">";
    for (const QByteArray& address : addresses)
        svg += "<image width=\"400\" height=\"300\" xlink:href=\"" + address + "\"/>";
    return svg + "</svg>";
}

// The foreign files; bigPngPath names a large PNG on the disk that one SVG draws.
inline std::vector<ForeignPicture> ForeignPictures(const QString& bigPngPath)
{
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(0xFF808080);
    std::vector<QByteArray> embedded(8, "data:image/png;base64," + BlackPng(8000, 8000).toBase64());
    QByteArray tga(18, '\0');
    tga[2] = 2; // true colour
    qToLittleEndian<quint16>(16000, tga.data() + 12);
    qToLittleEndian<quint16>(16000, tga.data() + 14);
    tga[16] = 24;
    QByteArray mngHeader(28, '\0');
    qToBigEndian<quint32>(16384, mngHeader.data());
    qToBigEndian<quint32>(16384, mngHeader.data() + 4);
    QByteArray mng("\x8AMNG\r\n\x1A\n", 8);
    picture_support::AppendChunk(mng, "MHDR", mngHeader);
    picture_support::AppendChunk(mng, "MEND", QByteArray());
    std::vector<ForeignPicture> pictures = {
        {"SVG embedding eight 8000 x 8000 PNGs", SvgOfImages(embedded)},
        {"SVG naming a 16000 x 8000 PNG four times",
         SvgOfImages(std::vector<QByteArray>(4, "file://" + bigPngPath.toUtf8()))},
        {"animated WebP with a 16384 x 16384 canvas", AnimatedWebpCanvas(16384)},
        {"TGA 16000 x 16000", tga + QByteArray(4096, '\x7F')},
        {"MNG 16384 x 16384", mng},
        {"XPM", Saved(small, "xpm")},
        {"PGM", QByteArray("P5\n16000 16000\n255\n") + QByteArray(4096, '\0')},
        {"PSD", QByteArray("8BPS\x00\x01", 6) + QByteArray(64, '\0')},
        {"ICNS", QByteArray("icns\x00\x00\x00\x08", 8)},
    };
    if (QImageWriter::supportedImageFormats().contains("webp"))
        pictures.push_back({"lossy WebP 2000 x 1500", Saved(small.scaled(2000, 1500), "webp")});
    return pictures;
}
