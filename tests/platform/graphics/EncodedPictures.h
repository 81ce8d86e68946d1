#pragma once
// Picture files made by the tests: a picture encoded by Qt's writers, a JPEG photo of one colour written by
// libjpeg a row at a time (far larger than any QImage a test could hold, it compresses to a few
// megabytes), JPEG files whose head is damaged, and what a decode's result is called in the figures the
// tests print.

#include "platform/graphics/ImageCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <vector>

inline QByteArray Saved(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

// A baseline JPEG (4:2:0 colour) written a row at a time: fillRow(y, row) sets the colours of row y (width
// of them), the row holding the colours of the row before it (of white before the first).
inline QByteArray JpegOfRows(int width, int height,
                             const std::function<void(int y, std::vector<QRgb>& row)>& fillRow)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<QRgb> colours(size_t(width), 0xFFFFFFFF);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
    {
        fillRow(int(info.next_scanline), colours);
        for (size_t x = 0; x < colours.size(); ++x)
        {
            row[3 * x] = JSAMPLE(qRed(colours[x]));
            row[3 * x + 1] = JSAMPLE(qGreen(colours[x]));
            row[3 * x + 2] = JSAMPLE(qBlue(colours[x]));
        }
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// A baseline JPEG (4:2:0 colour) of one colour.
inline QByteArray UniformJpeg(int width, int height, QRgb colour)
{
    return JpegOfRows(width, height,
                      [colour](int y, std::vector<QRgb>& row)
                      {
                          if (y == 0)
                              std::fill(row.begin(), row.end(), colour);
                      });
}

// Files that begin a JPEG (FF D8) and whose head is damaged: a JPEG cut after its first bytes, or one whose
// blocks were lost.
struct DamagedHead
{
    const char* Name;
    QByteArray Bytes;
};
inline std::vector<DamagedHead> DamagedJpegHeads()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(0xFF336699);
    const QByteArray jfif("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    return {
        {"FF D8", QByteArray("\xFF\xD8", 2)},
        {"FF D8 00", QByteArray("\xFF\xD8\x00", 3)},
        {"FF D8 00 and a JFIF segment", QByteArray("\xFF\xD8\x00", 3) + jfif},
        {"JPEG cut at 40 bytes", Saved(picture, "jpeg").left(40)},
        {"FF D8 and 4094 zero bytes", QByteArray("\xFF\xD8", 2) + QByteArray(4094, '\0')},
    };
}

inline const char* DecodeResultName(Gdiplus::DecodeResult result)
{
    switch (result)
    {
    case Gdiplus::DecodeResult::Decoded:
        return "drawn";
    case Gdiplus::DecodeResult::Damaged:
        return "damaged";
    case Gdiplus::DecodeResult::RefusedForSize:
        return "refused for size";
    case Gdiplus::DecodeResult::OutOfMemory:
        return "out of memory";
    }
    return "no result";
}
