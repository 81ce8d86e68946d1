// A page of four rectangles, each filled with its own photo as picture texture, drawn by the canvas in a
// 1000 x 700 view. The photos are 6000 x 4000 JPEG files, light ones (argument 0, about 1.6 MB each) and
// ones as heavy as a camera's (argument 1, about 7 MB); the baseline, timed in the same run, is the same
// page with 600 x 400 copies of them. Each benchmark reports big_vs_small, the time of the big page as a
// ratio to the small one:
// - TexturePageCold: every shape rendered anew with nothing decoded before; also against the small page
//   plus the floor that decoding sets (the four photos decoded at their drawn size by the JPEG decoder's
//   own scaling alone);
// - TexturePageColourChange: the shapes' line colour changed, so every shape renders again at the same
//   zoom;
// - TexturePageZoomStep: one zoom step, from level 1 to level 2, on a page just opened at level 1: only the
//   decodes level 1 needed are kept, so the step decodes every photo again at the larger size it needs;
// - TexturePageZoomIn: the same page zoomed in step by step from level 1 to level 4, as a user looks
//   closer at a photo; each step may need the photos larger than the one before;
// - TexturePageOnePhotoFourShapes: one photo filling all four rectangles, drawn anew with nothing decoded
//   before: the photo is needed four times at once;
// - TexturePageEditAfterOutput: the line colour changed right after the page was printed (rendered at
//   3508 x 2631 pixels, an A4 sheet at 300 dpi): the edit costs what it costs without the print before it
//   when the print's decodes are not left as the screen's. Also reports the decoded pictures kept for the
//   big page alone before and after one print (kept_MB_before_output, kept_MB_after_output).

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/DesignerDocument.h"
#include "bench/canvas/CanvasBenchSupport.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

namespace
{
// The four big photos of a weight and their small copies, written once for every benchmark.
struct PhotoFiles
{
    explicit PhotoFiles(PhotoWeight weight)
    {
        for (int i = 0; i < 4; ++i)
        {
            const QImage big = GrainyPhoto(6000, 4000, i, weight);
            Big[size_t(i)] = Folder.filePath(QStringLiteral("big%1.jpg").arg(i));
            big.save(Big[size_t(i)], "JPEG", 90);
            Small[size_t(i)] = Folder.filePath(QStringLiteral("small%1.jpg").arg(i));
            big.scaled(600, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .save(Small[size_t(i)], "JPEG", 90);
        }
    }
    QTemporaryDir Folder;
    std::array<QString, 4> Big, Small;
};

PhotoFiles& Photos(PhotoWeight weight)
{
    static PhotoFiles light(PhotoWeight::Light), camera(PhotoWeight::Camera);
    return weight == PhotoWeight::Camera ? camera : light;
}

PhotoWeight WeightOf(const benchmark::State& state)
{
    return state.range(0) == 1 ? PhotoWeight::Camera : PhotoWeight::Light;
}

// The open document and the canvas with the page of four texture-filled rectangles at zoom level 1.
struct TexturePage : SinglePageCanvas
{
    explicit TexturePage(const std::array<QString, 4>& photos, bool onePhoto = false)
        : SinglePageCanvas(800.0f, 600.0f)
    {
        for (int i = 0; i < 4; ++i)
        {
            std::unique_ptr<CShapeImage> shape = QuarterRectangle(i);
            CFontstyle& style = *shape->Styles[0];
            FillWithPictureFile(style, CString(photos[onePhoto ? 0 : size_t(i)].toLocal8Bit().constData()));
            style.LineWidth = 2.0f;
            Add(std::move(shape));
        }
    }

    // The page printed: rendered as an A4 sheet at 300 dpi of the page's aspect.
    void Print()
    {
        const std::unique_ptr<Gdiplus::Bitmap> sheet = Canvas->RenderPageBitmap(3508, 2631, FALSE, FALSE);
        benchmark::DoNotOptimize(sheet.get());
    }
    // The shapes take another line colour and are drawn again.
    void ChangeColour()
    {
        m_colour = m_colour == RGB(200, 30, 30) ? RGB(30, 30, 200) : RGB(200, 30, 30);
        for (const auto& element : Canvas->Elements)
            element->Styles[0]->LineColor = m_colour;
        MarkDirty();
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }

private:
    COLORREF m_colour = RGB(200, 30, 30);
};

using Clock = std::chrono::steady_clock;

// Times one step on the big page and on the small one each iteration; prepare runs untimed before it.
template <typename Prepare, typename Step>
void CompareBigToSmall(benchmark::State& state, Prepare prepare, Step step, bool onePhoto = false)
{
    const PhotoFiles& photos = Photos(WeightOf(state));
    state.SetLabel(PhotoWeightName(WeightOf(state)));
    TexturePage big(photos.Big, onePhoto), small(photos.Small, onePhoto);
    // Both pages drawn and the step taken once before the timing, so that each starts as it would
    // after its own step.
    for (TexturePage* page : {&big, &small})
    {
        page->Activate();
        page->DrawCold();
    }
    for (TexturePage* page : {&big, &small})
    {
        page->Activate();
        prepare(*page);
        step(*page);
    }
    Clock::duration bigTotal{}, smallTotal{};
    for (auto _ : state)
        for (TexturePage* page : {&big, &small})
        {
            page->Activate();
            prepare(*page);
            const auto start = Clock::now();
            step(*page);
            (page == &big ? bigTotal : smallTotal) += Clock::now() - start;
        }
    const auto ms = [&](Clock::duration total)
    { return std::chrono::duration<double, std::milli>(total).count() / double(state.iterations()); };
    state.counters["big_ms"] = ms(bigTotal);
    state.counters["small_ms"] = ms(smallTotal);
    state.counters["big_vs_small"] = ms(bigTotal) / ms(smallTotal);
    state.counters["big_photo_MB"] = double(QFileInfo(photos.Big[0]).size()) / 1e6;
}

// The floor of the cold page: the four big photos decoded with the JPEG decoder's own scaling alone, at
// the size their tiles take at zoom level 1.
double ScaledDecodingMilliseconds(PhotoWeight weight)
{
    const auto start = Clock::now();
    for (const QString& path : Photos(weight).Big)
    {
        QImageReader reader(path, "jpeg");
        reader.setScaledSize(QSize(750, 500));
        QImage image;
        reader.read(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void TexturePageCold(benchmark::State& state)
{
    CompareBigToSmall(
        state, [](TexturePage&) {}, [](TexturePage& page) { page.DrawCold(); });
    double floor = 0.0;
    for (int i = 0; i < 3; ++i)
        floor += ScaledDecodingMilliseconds(WeightOf(state)) / 3;
    state.counters["scaled_decoding_ms"] = floor;
    state.counters["big_vs_small_plus_scaled_decoding"] =
        state.counters["big_ms"] / (state.counters["small_ms"] + floor);
}
BENCHMARK(TexturePageCold)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

void TexturePageColourChange(benchmark::State& state)
{
    CompareBigToSmall(
        state, [](TexturePage&) {}, [](TexturePage& page) { page.ChangeColour(); });
}
BENCHMARK(TexturePageColourChange)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(0)->Arg(1);

// The page as opened at zoom level 1: drawn there with nothing decoded before.
void OpenAtLevelOne(TexturePage& page)
{
    page.Canvas->SetZoom(1);
    page.DrawCold();
}

void TexturePageZoomStep(benchmark::State& state)
{
    CompareBigToSmall(state, OpenAtLevelOne, [](TexturePage& page) { page.Canvas->SetZoom(2); });
}
BENCHMARK(TexturePageZoomStep)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(0)->Arg(1);

void TexturePageZoomIn(benchmark::State& state)
{
    CompareBigToSmall(state, OpenAtLevelOne,
                      [](TexturePage& page)
                      {
                          for (unsigned level = 2; level <= 4; ++level)
                              page.Canvas->SetZoom(level);
                      });
}
BENCHMARK(TexturePageZoomIn)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

void TexturePageOnePhotoFourShapes(benchmark::State& state)
{
    CompareBigToSmall(
        state, [](TexturePage&) {}, [](TexturePage& page) { page.DrawCold(); }, true);
}
BENCHMARK(TexturePageOnePhotoFourShapes)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

void TexturePageEditAfterOutput(benchmark::State& state)
{
    // The decodes kept for the big page alone: drawn at zoom level 1 with nothing decoded before, then
    // after a print.
    {
        constexpr double MiB = 1024.0 * 1024.0;
        TexturePage page(Photos(WeightOf(state)).Big);
        page.DrawCold();
        state.counters["kept_MB_before_output"] = double(DecodedPictureBytes()) / MiB;
        page.Print();
        state.counters["kept_MB_after_output"] = double(DecodedPictureBytes()) / MiB;
    }
    CompareBigToSmall(
        state, [](TexturePage& page) { page.Print(); }, [](TexturePage& page) { page.ChangeColour(); });
}
BENCHMARK(TexturePageEditAfterOutput)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);
} // namespace
