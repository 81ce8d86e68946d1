// A page of rectangles, each filled with its own large photo as picture texture, drawn by the canvas with
// nothing decoded before: the photos decoded ahead side by side within the decode budget, against a
// baseline timed in the same run, the same page drawn with the photos decoded one after another on the
// calling thread alone (decoding threads whose work never runs). The first argument is the photos:
// 0: eight 8000 x 6000 PNG photos with camera grain (192 MB of pixels each, as a scan or a panorama);
// 1: eight 4000 x 3000 camera JPEG photos, shrunk by their decoder;
// 2: eight detailed 8000 x 6000 PNG photos, grain in every pixel as in a scan;
// 3: eight progressive 6000 x 4000 JPEG photos, as saved for the web, whose decoder holds the whole
//    picture's coefficients whatever the scale;
// 4: four 16-bit 4000 x 3000 PNG photos, decoded wide.
// The second argument is the zoom level the page is shown at. The process runs with the designer's heap
// setting (ShareOneHeapAmongThreads), as the designer does; VELMO_BENCH_HEAP_PER_THREAD=1 runs it without,
// to weigh the setting. The photos are written once into a temporary folder when a row first needs them.
// Reports, for each way, the time and the growth of the peak resident memory over the resident memory
// before the draw, and the ratios ahead_vs_one_by_one of both.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/DesignerDocument.h"
#include "bench/canvas/CanvasBenchSupport.h"
#include "platform/system/ProcessMemory.h"
#include "tests/platform/graphics/DetailedPicture.h"
#include "tests/platform/system/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// As the designer's main does, before the benchmarks start any thread; left out to weigh it.
const bool heapShared = []
{
    if (qEnvironmentVariableIntValue("VELMO_BENCH_HEAP_PER_THREAD") != 1)
        ShareOneHeapAmongThreads();
    return true;
}();

enum PhotoKind
{
    GrainyPng = 0,
    CameraJpeg = 1,
    DetailedPng = 2,
    ProgressiveJpeg = 3,
    WidePng = 4,
};

// The photos of a kind, written once for the run.
struct PhotoFiles
{
    explicit PhotoFiles(PhotoKind kind)
    {
        const bool png = kind == GrainyPng || kind == DetailedPng || kind == WidePng;
        for (int i = 0; i < (kind == WidePng ? 4 : 8); ++i)
        {
            Paths.push_back(
                Folder.filePath(QStringLiteral("photo%1.%2").arg(i).arg(QLatin1String(png ? "png" : "jpg"))));
            QImageWriter writer(Paths.back(), png ? "png" : "jpeg");
            // A JPEG at quality 90; the first PNG photos as they were first measured (at quality 90, which
            // Qt's PNG writer takes as hardly any compression), the others compressed as by default.
            writer.setQuality(png && kind != GrainyPng ? -1 : 90);
            writer.setProgressiveScanWrite(kind == ProgressiveJpeg);
            switch (kind)
            {
            case GrainyPng:
                writer.write(GrainyPhoto(8000, 6000, i, PhotoWeight::Camera));
                break;
            case CameraJpeg:
                writer.write(GrainyPhoto(4000, 3000, i, PhotoWeight::Camera));
                break;
            case DetailedPng:
                writer.write(DetailedPicture(8000, 6000, i));
                break;
            case ProgressiveJpeg:
                writer.write(GrainyPhoto(6000, 4000, i, PhotoWeight::Camera));
                break;
            case WidePng:
                writer.write(
                    GrainyPhoto(4000, 3000, i, PhotoWeight::Camera).convertToFormat(QImage::Format_RGBX64));
                break;
            }
        }
    }
    QTemporaryDir Folder;
    std::vector<QString> Paths;
};

const PhotoFiles& Photos(PhotoKind kind)
{
    static std::map<PhotoKind, std::unique_ptr<PhotoFiles>> written;
    std::unique_ptr<PhotoFiles>& photos = written[kind];
    if (!photos)
        photos = std::make_unique<PhotoFiles>(kind);
    return *photos;
}

std::string KindName(PhotoKind kind)
{
    switch (kind)
    {
    case GrainyPng:
        return "8 PNG 8000 x 6000";
    case CameraJpeg:
        return "8 camera JPEG 4000 x 3000";
    case DetailedPng:
        return "8 detailed PNG 8000 x 6000";
    case ProgressiveJpeg:
        return "8 progressive JPEG 6000 x 4000";
    case WidePng:
        return "4 16-bit PNG 4000 x 3000";
    }
    return {};
}

// The open document and the canvas with the page of a texture-filled rectangle for each photo, in rows of
// four, shown at the zoom level.
struct PhotoPage : SinglePageCanvas
{
    PhotoPage(const std::vector<QString>& photos, int zoomLevel) : SinglePageCanvas(800.0f, 600.0f)
    {
        for (size_t i = 0; i < photos.size(); ++i)
        {
            auto shape = RectangleShape(
                RectF(20.0f + 190.0f * float(i % 4), 20.0f + 290.0f * float(i / 4), 180.0f, 270.0f));
            FillWithPictureFile(*shape->Styles[0], CString(photos[i].toLocal8Bit().constData()));
            Add(std::move(shape));
        }
        Canvas->SetZoom(zoomLevel);
    }
};

using Clock = std::chrono::steady_clock;

void PhotoPageCold(benchmark::State& state)
{
    const auto kind = PhotoKind(state.range(0));
    const int zoomLevel = int(state.range(1));
    state.SetLabel(KindName(kind) + ", zoom level " + std::to_string(zoomLevel));
    PhotoPage page(Photos(kind).Paths, zoomLevel);
    // The threads' work kept and never run: the calling thread decodes the photos one after another.
    std::vector<std::function<void()>> neverRun;
    const auto oneByOne = [&neverRun](std::function<void()> work) { neverRun.push_back(std::move(work)); };
    page.DrawCold();
    struct Way
    {
        DecodeThreadStarter Starter;
        Clock::duration Time{};
        double PeakGrowth = 0.0;
    };
    Way ahead{{}}, baseline{oneByOne};
    // Each way first in every other iteration, so that neither always comes after the other.
    bool aheadFirst = true;
    for (auto _ : state)
    {
        const std::array<Way*, 2> order =
            aheadFirst ? std::array<Way*, 2>{&ahead, &baseline} : std::array<Way*, 2>{&baseline, &ahead};
        aheadFirst = !aheadFirst;
        for (Way* way : order)
        {
            SetDecodeThreadStarter(way->Starter);
            ReleaseDecodedPictures();
            // What earlier runs left free goes back first, or a draw reusing it would show no growth.
            ReturnFreeMemory();
            ResetPeakResident();
            const double before = ResidentBytes();
            const auto start = Clock::now();
            page.DrawCold();
            way->Time += Clock::now() - start;
            way->PeakGrowth = std::max(way->PeakGrowth, PeakResidentBytes() - before);
            for (const auto& work : neverRun)
                work();
            neverRun.clear();
        }
    }
    SetDecodeThreadStarter({});
    const auto ms = [&](const Way& way)
    { return std::chrono::duration<double, std::milli>(way.Time).count() / double(state.iterations()); };
    constexpr double MiB = 1024.0 * 1024.0;
    state.counters["ahead_ms"] = ms(ahead);
    state.counters["one_by_one_ms"] = ms(baseline);
    state.counters["time_ahead_vs_one_by_one"] = ms(ahead) / ms(baseline);
    state.counters["ahead_peak_MB"] = ahead.PeakGrowth / MiB;
    state.counters["one_by_one_peak_MB"] = baseline.PeakGrowth / MiB;
    state.counters["peak_ahead_vs_one_by_one"] = ahead.PeakGrowth / std::max(baseline.PeakGrowth, 1024.0);
    state.counters["photo_MB"] = double(QFile(Photos(kind).Paths[0]).size()) / 1e6;
}
// Zoom level 1 fits the page to the view; level 4 is where a user left it to look closer at the photos,
// which are then needed larger.
BENCHMARK(PhotoPageCold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->ArgsProduct({{GrainyPng, CameraJpeg, DetailedPng, ProgressiveJpeg, WidePng}, {1, 4}});
} // namespace
