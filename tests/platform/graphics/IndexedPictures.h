#pragma once
// Palette pictures written by the tests a row at a time, far larger than any picture a test could hold
// and small on disk: a GIF (LZW) and an RLE8 BMP whose upper half is one colour and lower half another.

#include <QByteArray>
#include <QSize>
#include <QtEndian>
#include <QtGui/qrgb.h>

#include <algorithm>
#include <unordered_map>

// The colours of the two halves.
inline constexpr QRgb IndexedUpperColour = 0xFFCC2233;
inline constexpr QRgb IndexedLowerColour = 0xFF2255AA;

// LZW codes of 8-bit indexes packed as a GIF's image data: variable code widths from 9 bits, the table
// restarted when it is full.
class GifLzwWriter
{
public:
    void Add(quint8 index)
    {
        if (m_prefix < 0)
        {
            m_prefix = index;
            return;
        }
        const int key = (m_prefix << 8) | index;
        if (const auto found = m_table.find(key); found != m_table.end())
        {
            m_prefix = found->second;
            return;
        }
        Emit(m_prefix);
        if (m_next < 4096)
        {
            m_table.emplace(key, m_next++);
            // The decoder widens its codes once the table reaches the next power of two.
            if (m_next > (1 << m_width) && m_width < 12)
                ++m_width;
        }
        else
        {
            Emit(Clear);
            m_table.clear();
            m_next = Clear + 2;
            m_width = 9;
        }
        m_prefix = index;
    }
    // The packed data in sub-blocks, ended by the end code and an empty block.
    QByteArray Finish()
    {
        if (m_prefix >= 0)
            Emit(m_prefix);
        // The decoder, one entry behind, adds its entry on reading that code and may widen before the end.
        if (m_next >= (1 << m_width) && m_width < 12)
            ++m_width;
        Emit(Clear + 1);
        if (m_bitCount > 0)
            m_bytes += char(m_bits & 0xFF);
        QByteArray blocks;
        for (qsizetype at = 0; at < m_bytes.size(); at += 255)
        {
            const qsizetype length = std::min<qsizetype>(255, m_bytes.size() - at);
            blocks += char(length);
            blocks += m_bytes.mid(at, length);
        }
        return blocks + QByteArray(1, '\0');
    }
    GifLzwWriter() { Emit(Clear); }

private:
    static constexpr int Clear = 256;
    void Emit(int code)
    {
        m_bits |= quint32(code) << m_bitCount;
        m_bitCount += m_width;
        while (m_bitCount >= 8)
        {
            m_bytes += char(m_bits & 0xFF);
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }
    std::unordered_map<int, int> m_table;
    int m_prefix = -1;
    int m_next = Clear + 2;
    int m_width = 9;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    QByteArray m_bytes;
};

// A GIF of one frame of the frame size at the origin of a logical screen of the screen size: the upper half
// of the frame colour 1, the lower half colour 2.
inline QByteArray HalvesGif(QSize screen, QSize frame)
{
    QByteArray gif("GIF89a");
    char head[7] = {};
    qToLittleEndian<quint16>(quint16(screen.width()), head);
    qToLittleEndian<quint16>(quint16(screen.height()), head + 2);
    head[4] = char(0xF7); // a global table of 256 colours
    gif += QByteArray(head, 7);
    QByteArray palette(256 * 3, '\0');
    for (const auto& [index, colour] : {std::pair{1, IndexedUpperColour}, std::pair{2, IndexedLowerColour}})
    {
        palette[index * 3] = char(qRed(colour));
        palette[index * 3 + 1] = char(qGreen(colour));
        palette[index * 3 + 2] = char(qBlue(colour));
    }
    gif += palette;
    char descriptor[10] = {','};
    qToLittleEndian<quint16>(quint16(frame.width()), descriptor + 5);
    qToLittleEndian<quint16>(quint16(frame.height()), descriptor + 7);
    gif += QByteArray(descriptor, 10);
    gif += char(8);
    GifLzwWriter lzw;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            lzw.Add(y < frame.height() / 2 ? 1 : 2);
    return gif + lzw.Finish() + ';';
}

// A BMP file of the pixels as stored: rows bottom-up for a positive height, top-down for a negative one;
// RLE8 runs for depth 8 with rle set. A palette picture's table holds the two halves' colours at 1 and 2.
inline QByteArray BmpFile(int width, int height, int depth, const QByteArray& pixels, bool rle = false)
{
    const int paletteBytes = depth <= 8 ? (4 << depth) : 0;
    QByteArray bmp(54 + paletteBytes, '\0');
    char* b = bmp.data();
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(bmp.size() + pixels.size()), b + 2);
    qToLittleEndian<quint32>(quint32(bmp.size()), b + 10);
    qToLittleEndian<quint32>(40, b + 14);
    qToLittleEndian<qint32>(width, b + 18);
    qToLittleEndian<qint32>(height, b + 22);
    qToLittleEndian<quint16>(1, b + 26);
    qToLittleEndian<quint16>(quint16(depth), b + 28);
    qToLittleEndian<quint32>(rle ? 1 : 0, b + 30);
    qToLittleEndian<quint32>(quint32(pixels.size()), b + 34);
    if (depth >= 2 && depth <= 8)
        for (const auto& [index, colour] :
             {std::pair{1, IndexedUpperColour}, std::pair{2, IndexedLowerColour}})
        {
            char* entry = b + 54 + index * 4;
            entry[0] = char(qBlue(colour));
            entry[1] = char(qGreen(colour));
            entry[2] = char(qRed(colour));
        }
    return bmp + pixels;
}

// A BMP of 8-bit palette indexes coded as RLE8 runs, stored bottom-up as such files are: the upper half
// colour 1, the lower half colour 2.
inline QByteArray HalvesRle8Bmp(QSize size)
{
    QByteArray runs;
    for (int y = size.height() - 1; y >= 0; --y)
    {
        const char index = y < size.height() / 2 ? 1 : 2;
        for (int x = 0; x < size.width(); x += 255)
            runs += QByteArray(1, char(std::min(255, size.width() - x))) + QByteArray(1, index);
        runs += QByteArray(2, '\0');
    }
    runs += QByteArray("\x00\x01", 2);
    return BmpFile(size.width(), size.height(), 8, runs, true);
}
