// Rendering a 20-megapixel photo object (heart outline, soft-edged drop shadow) at the scale of a 300 dpi
// A4 page, against decoding the same JPEG file with Qt and drawing it at the same size: the difference is
// what the object's render adds to the decode that both need.

#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CString.h"
#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

constexpr int PhotoWidth = 5472, PhotoHeight = 3648;
// The page laid out 700 page units wide at zoom level 1; A4 at 300 dpi is 2480 pixels wide.
constexpr float PageScale = 2480.0f / 700.0f;
// The photo object: 600 x 400 page units.
constexpr float FrameWidth = 600.0f, FrameHeight = 400.0f;

// A photo-like JPEG: smooth gradients with fine texture, so that the decoder has real work to do.
const QString& PhotoPath()
{
    static QTemporaryDir folder;
    static const QString path = []
    {
        QImage photo(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
        for (int y = 0; y < PhotoHeight; ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < PhotoWidth; ++x)
                line[x] =
                    qRgb((x * 255 / PhotoWidth + (x * y % 7) * 3) & 0xFF,
                         (y * 255 / PhotoHeight + (x ^ y) % 11) & 0xFF, ((x + y) / 40 * 16 + x % 5) & 0xFF);
        }
        const QString file = folder.filePath(QStringLiteral(u"photo.jpg"));
        photo.save(file, "JPG", 90);
        return file;
    }();
    return path;
}

void DecodeAndDrawWithQt(benchmark::State& state)
{
    const QString& path = PhotoPath();
    const int width = int(FrameWidth * PageScale), height = int(FrameHeight * PageScale);
    for (auto _ : state)
    {
        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QImage photo = reader.read();
        QImage target(width, height, QImage::Format_ARGB32);
        target.fill(0x00FFFFFF);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, width, height), photo,
                          QRectF(0, PhotoHeight / 2 - PhotoWidth / 3, PhotoWidth, PhotoWidth * 2 / 3));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void RenderPhotoObject(benchmark::State& state)
{
    CRendImage object;
    object.PictureName = FromQString(PhotoPath());
    object.PicStore = 1;
    object.Frame = RectF(50, 50, FrameWidth, FrameHeight);
    object.SourceWidth = object.BitmapWidth = float(PhotoWidth);
    object.SourceHeight = object.BitmapHeight = float(PhotoHeight);
    object.FitCropToFrame(TRUE, 50, 50, FrameWidth, FrameHeight);
    object.OutlineElements.Add(CreateShapeByType(712, KIND_PICTURE));
    object.Styles.Add(std::make_unique<CFontstyle>());
    CFontstyle* style = object.Styles[0];
    style->FillType = -1;
    style->LineStyle = 5;
    style->ShadowType = 1;
    style->ShadowOffsetX = style->ShadowOffsetY = 5.0f;
    style->ShadowFade = 5;
    for (auto _ : state)
    {
        object.Dirty = TRUE;
        Gdiplus::Bitmap* bitmap = object.GetBitmap(0, 0, 0, 0, PageScale, nullptr, 0);
        if (!bitmap)
        {
            state.SkipWithError("nothing rendered");
            return;
        }
        benchmark::DoNotOptimize(bitmap->Image().constBits());
    }
}

} // namespace

BENCHMARK(DecodeAndDrawWithQt)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(RenderPhotoObject)->Unit(benchmark::kMillisecond)->MinTime(3.0);
