// Costs of the graphics layer against plain Qt: a path-gradient fill (our rasteriser) against a
// QLinearGradient fill of the same area, decoding a 12-megapixel JPEG and drawing it scaled against a
// plain QImageReader decode, and decoding the same picture as a TIFF to a level against Qt's TIFF reader.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PathGradientBrush.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace Gdiplus;

namespace
{

constexpr int Side = 2000;

void PathGradientFill(benchmark::State& state)
{
    Bitmap target(Side, Side);
    const PointF square[4] = {{0, 0}, {0, Side}, {Side, Side}, {Side, 0}};
    PathGradientBrush brush(square, 4);
    brush.SetCenterColor(Color(0xFFFFFFFF));
    const Color surround[4] = {Color(0xFFFF0000), Color(0xFF00FF00), Color(0xFF0000FF), Color(0xFF000000)};
    int count = 4;
    brush.SetSurroundColors(surround, &count);
    for (auto _ : state)
    {
        Graphics g(&target);
        g.FillRectangle(&brush, 0, 0, Side, Side);
        benchmark::DoNotOptimize(target.Image().constBits());
    }
}
BENCHMARK(PathGradientFill)->Unit(benchmark::kMillisecond);

void QtLinearGradientFill(benchmark::State& state)
{
    QImage target(Side, Side, QImage::Format_ARGB32);
    target.fill(0);
    QLinearGradient gradient(0, 0, Side, 0);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    for (auto _ : state)
    {
        QPainter p(&target);
        p.fillRect(QRectF(0, 0, Side, Side), gradient);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(QtLinearGradientFill)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 photo-like picture.
QImage TwelveMegapixelPicture()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (y * 3 + (x >> 2)) & 0xFF, ((x ^ y) >> 3) & 0xFF);
    }
    return image;
}

// The picture encoded by Qt's writer of the format, at the quality (JPEG) or compression (TIFF) given.
QByteArray EncodedTwelveMegapixels(const char* format, int quality, int compression)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setCompression(compression);
    writer.write(TwelveMegapixelPicture());
    return data;
}

// The picture as a JPEG, made once.
const QByteArray& TwelveMegapixelJpeg()
{
    static const QByteArray bytes = EncodedTwelveMegapixels("jpeg", 90, 0);
    return bytes;
}

// The picture as an LZW-compressed TIFF, made once.
const QByteArray& TwelveMegapixelTiff()
{
    static const QByteArray bytes = EncodedTwelveMegapixels("tiff", -1, 1);
    return bytes;
}

void JpegDecodeAndDrawScaled(benchmark::State& state)
{
    const QByteArray& jpeg = TwelveMegapixelJpeg();
    Bitmap page(1000, 750);
    for (auto _ : state)
    {
        const auto picture = Bitmap::FromBytes(jpeg.constData(), size_t(jpeg.size()));
        Graphics g(&page);
        g.SetInterpolationMode(InterpolationMode(state.range(0)));
        g.DrawImage(picture.get(), RectF(0, 0, 1000, 750));
        benchmark::DoNotOptimize(page.Image().constBits());
    }
}
BENCHMARK(JpegDecodeAndDrawScaled)
    ->Arg(InterpolationModeBilinear)
    ->Arg(InterpolationModeHighQualityBicubic)
    ->Unit(benchmark::kMillisecond);

void QtJpegDecode(benchmark::State& state)
{
    QByteArray jpeg = TwelveMegapixelJpeg();
    for (auto _ : state)
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(QtJpegDecode)->Unit(benchmark::kMillisecond);

// The TIFF decoded by libtiff a strip at a time to a level (1: the whole picture, 4: a quarter each way),
// against Qt's TIFF reader decoding it whole.
void TiffDecodeLevel(benchmark::State& state)
{
    const QByteArray& tiff = TwelveMegapixelTiff();
    for (auto _ : state)
    {
        const QImage level = DecodePictureLevel(tiff, int(state.range(0)));
        benchmark::DoNotOptimize(level.constBits());
    }
}
BENCHMARK(TiffDecodeLevel)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void QtTiffDecode(benchmark::State& state)
{
    QByteArray tiff = TwelveMegapixelTiff();
    for (auto _ : state)
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "tiff");
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(QtTiffDecode)->Unit(benchmark::kMillisecond);

// The parts of the path-gradient fill: our rasteriser alone, and Qt filling with a texture as large as
// the area.
void PathGradientRasteriseOnly(benchmark::State& state)
{
    const PointF square[4] = {{0, 0}, {0, Side}, {Side, Side}, {Side, 0}};
    PathGradientBrush brush(square, 4);
    const Color surround[4] = {Color(0xFFFF0000), Color(0xFF00FF00), Color(0xFF0000FF), Color(0xFF000000)};
    int count = 4;
    brush.SetSurroundColors(surround, &count);
    for (auto _ : state)
    {
        QImage image = brush.Rasterise(QRect(0, 0, Side, Side), QTransform());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(PathGradientRasteriseOnly)->Unit(benchmark::kMillisecond);

void QtTextureFill(benchmark::State& state)
{
    QImage target(Side, Side, QImage::Format_ARGB32);
    target.fill(0);
    QImage texture(Side, Side, QImage::Format_ARGB32);
    texture.fill(0xFF336699);
    for (auto _ : state)
    {
        QPainter p(&target);
        p.fillRect(QRectF(0, 0, Side, Side), QBrush(texture));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(QtTextureFill)->Unit(benchmark::kMillisecond);

} // namespace
