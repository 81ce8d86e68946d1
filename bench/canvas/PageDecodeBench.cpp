// A page of eight rectangles, each filled with its own large photo as picture texture, drawn by the canvas
// with nothing decoded before: the photos decoded ahead side by side within the decode budget, against a
// baseline timed in the same run, the same page drawn with the photos decoded one after another on the
// calling thread alone (decoding threads whose work never runs). Argument 0: 8000 x 6000 PNG photos with
// camera grain, decoded whole (192 MB of pixels each, as a scan or a panorama); argument 1: 4000 x 3000
// camera JPEG photos, shrunk by their decoder. The second argument is the zoom level the page is shown at.
// Reports, for each way, the time and the growth of the peak
// resident memory over the resident memory before the draw, and the ratios ahead_vs_one_by_one of both.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/DesignerDocument.h"
#include "bench/canvas/CanvasBenchSupport.h"
#include "platform/system/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int PhotoCount = 8;

// The eight photos of a format, written once for the run.
struct PhotoFiles
{
    PhotoFiles(const char* format, int width, int height)
    {
        for (int i = 0; i < PhotoCount; ++i)
        {
            Paths[size_t(i)] =
                Folder.filePath(QStringLiteral("photo%1.%2").arg(i).arg(QLatin1String(format)));
            GrainyPhoto(width, height, i, PhotoWeight::Camera).save(Paths[size_t(i)], format, 90);
        }
    }
    QTemporaryDir Folder;
    std::array<QString, PhotoCount> Paths;
};

const PhotoFiles& Photos(bool png)
{
    if (png)
    {
        static const PhotoFiles pngs("png", 8000, 6000);
        return pngs;
    }
    static const PhotoFiles jpegs("jpg", 4000, 3000);
    return jpegs;
}

// Kilobytes of a field of /proc/self/status.
double StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1));
    return 0.0;
}

// The peak resident memory starts again from the resident memory now.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The open document and the canvas with the page of eight texture-filled rectangles, shown at the zoom
// level.
struct EightPhotoPage : SinglePageCanvas
{
    EightPhotoPage(const std::array<QString, PhotoCount>& photos, int zoomLevel)
        : SinglePageCanvas(800.0f, 600.0f)
    {
        for (int i = 0; i < PhotoCount; ++i)
        {
            auto shape = RectangleShape(
                RectF(20.0f + 190.0f * float(i % 4), 20.0f + 290.0f * float(i / 4), 180.0f, 270.0f));
            FillWithPictureFile(*shape->Styles[0], CString(photos[size_t(i)].toLocal8Bit().constData()));
            Add(std::move(shape));
        }
        Canvas->SetZoom(zoomLevel);
    }
};

using Clock = std::chrono::steady_clock;

void EightPhotoPageCold(benchmark::State& state)
{
    const bool png = state.range(0) == 0;
    const int zoomLevel = int(state.range(1));
    state.SetLabel(std::string(png ? "PNG 8000 x 6000" : "camera JPEG 4000 x 3000") + ", zoom level " +
                   std::to_string(zoomLevel));
    EightPhotoPage page(Photos(png).Paths, zoomLevel);
    // The threads' work kept and never run: the calling thread decodes the photos one after another.
    std::vector<std::function<void()>> neverRun;
    const auto oneByOne = [&neverRun](std::function<void()> work) { neverRun.push_back(std::move(work)); };
    page.DrawCold();
    struct Way
    {
        DecodeThreadStarter Starter;
        Clock::duration Time{};
        double PeakGrowthKilobytes = 0.0;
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
            ResetPeakMemory();
            const double before = StatusKilobytes("VmRSS");
            const auto start = Clock::now();
            page.DrawCold();
            way->Time += Clock::now() - start;
            way->PeakGrowthKilobytes = std::max(way->PeakGrowthKilobytes, StatusKilobytes("VmHWM") - before);
            for (const auto& work : neverRun)
                work();
            neverRun.clear();
        }
    }
    SetDecodeThreadStarter({});
    const auto ms = [&](const Way& way)
    { return std::chrono::duration<double, std::milli>(way.Time).count() / double(state.iterations()); };
    state.counters["ahead_ms"] = ms(ahead);
    state.counters["one_by_one_ms"] = ms(baseline);
    state.counters["time_ahead_vs_one_by_one"] = ms(ahead) / ms(baseline);
    state.counters["ahead_peak_MB"] = ahead.PeakGrowthKilobytes / 1024.0;
    state.counters["one_by_one_peak_MB"] = baseline.PeakGrowthKilobytes / 1024.0;
    state.counters["peak_ahead_vs_one_by_one"] =
        ahead.PeakGrowthKilobytes / std::max(baseline.PeakGrowthKilobytes, 1.0);
    state.counters["photo_MB"] = double(QFile(Photos(png).Paths[0]).size()) / 1e6;
}
// Zoom level 1 fits the page to the view; level 4 is where a user left it to look closer at the photos,
// which are then needed larger.
BENCHMARK(EightPhotoPageCold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 4});
} // namespace
