// Offline start-up of the designer up to the canvas's first paint, against an empty Qt main window shown
// up to its first paint, in the same run. BM_DesignerStartupWithTexturePhotos starts the designer with a
// document whose page holds four rectangles filled with 6000 x 4000 JPEG photos as picture textures, and
// reports vs_without_photos: its time as a ratio to starting with the same page of solid rectangles.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/shell/CGlimmarkApp.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CalDocumentFile.h"
#include "bench/canvas/CanvasBenchSupport.h"
#include "platform/fonts/FontConfiguration.h"
#include "platform/system/Folders.h"
#include "platform/system/RecordingMessageBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
// One temporary folder for the whole process, created on first use. The settings, temporary files
// and documents' program folder all point into it.
QTemporaryDir& Sandbox()
{
    static QTemporaryDir dir;
    return dir;
}

// Creates the application on the first call and returns the same one afterwards; each benchmark
// calls it before its loop, so this set-up is not timed. The object is never deleted and lives
// until the process ends. The argument count and array are static because QApplication refers to
// them for its whole life.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_shell";
    static char* argv[] = {name, nullptr};
    static QApplication* app = []
    {
        const QString root = Sandbox().path();
        // The environment is complete before the temporary folder is asked for, the fonts are
        // configured and the application is constructed. A variable set later could miss code that
        // has already read it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("VELMO_REGISTRY_FILE", (root + QStringLiteral("/registry.ini")).toUtf8());
        qputenv("VELMO_PROFILE_FILE", (root + QStringLiteral("/profile.ini")).toUtf8());
        qputenv("VELMO_TEMP_DIR", (root + QStringLiteral("/tmp")).toUtf8());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
        theEnvParam.TempFolder = GetTempFolder();
        LoadDesignerFontConfiguration();
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Counts paint events of one widget.
class PaintWatch : public QObject
{
public:
    // The filter sees a paint event before the widget handles it. The processEvents call that
    // delivers the event returns only after the handling, so when WaitForPaint sees the flag, that
    // paint is done.
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted = true;
        // Passes every event on to the widget; returning true would swallow them, and nothing
        // would be painted.
        return false;
    }
};

// Runs the event loop in slices of up to 5 ms until the flag is set. After 10 seconds it returns
// anyway, so a widget that never paints cannot hang the run. If the flag is already set, no events
// are processed.
void WaitForPaint(const PaintWatch& watch)
{
    QDeadlineTimer deadline(10000);
    while (!watch.Painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_EmptyMainWindowFirstPaint(benchmark::State& state)
{
    App();
    for (auto _ : state)
    {
        auto window = std::make_unique<QMainWindow>();
        window->resize(1200, 800);
        // Installed before the window is shown, so the first paint cannot be missed.
        PaintWatch watch(window.get());
        window->show();
        WaitForPaint(watch);
        // Destroying the window is not part of the time.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EmptyMainWindowFirstPaint)->Unit(benchmark::kMillisecond);

void BM_DesignerStartupToCanvasPaint(benchmark::State& state)
{
    App();
    RecordingMessageBox boxes;
    const CString programFolder = FromQString(Sandbox().path()) + "/";
    for (auto _ : state)
    {
        auto app = std::make_unique<CGlimmarkApp>();
        if (!app->InitInstance({}))
        {
            state.SkipWithError("start-up failed");
            break;
        }
        // A scroll area paints on its viewport, so the watch sits there and not on the canvas
        // widget. It sees only paints delivered from here on, after InitInstance has returned.
        PaintWatch watch(app->View()->CanvasWindow()->viewport());
        WaitForPaint(watch);
        state.PauseTiming();
        // Set once start-up is over and before the application is destroyed, so the teardown runs
        // with the program folder inside the sandbox.
        theEnvParam.ProgramFolder = programFolder;
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DesignerStartupToCanvasPaint)->Unit(benchmark::kMillisecond);

// Saves a document of one page with four rectangles: filled with the photo files as picture textures (the
// document refers to them), or with a solid colour when there are none.
CString SaveFourRectangles(const QString& path, const QStringList& photos)
{
    DesignerDocument doc;
    doc.Album = MakeAlbumData();
    CAlbumData& album = *doc.Album;
    album.PageCount = 1;
    album.ResetPages();
    std::unique_ptr<PageHistory> history = MakeEmptyHistory();
    auto page = std::make_unique<CCanvasUndo>();
    for (int i = 0; i < 4; ++i)
    {
        std::unique_ptr<CShapeImage> shape = QuarterRectangle(i);
        CFontstyle& style = *shape->Styles[0];
        // With an empty list every rectangle takes the solid branch; a shorter list would fill the
        // first ones with photos and the rest with colour. The red part is 0, 40, 80 and 120 for
        // the four.
        if (i < photos.size())
            FillWithPictureFile(style, FromQString(photos[i]));
        else
        {
            style.FillType = 1;
            style.FillColor = RGB(40 * i, 120, 200);
        }
        page->ZOrder.Add(static_cast<UINT>(page->Elements.GetSize()));
        page->Elements.Add(std::move(shape));
    }
    history->SetAt(history->GetUpperBound(), std::move(page));
    album.SetPageHistory(0, std::move(history));
    // The document is local to this function, so the global pointer is set just for the save and
    // cleared before returning; otherwise it would dangle.
    theEnvParam.CurrentDocument = &doc;
    const CString file = FromQString(path);
    int number = 0;
    SaveCalFile(file, doc, number, nullptr);
    theEnvParam.CurrentDocument = nullptr;
    return file;
}

// Two files with the same four rectangles, one filled with photos and one plain, so that the
// difference in start-up time comes from the photos. The object must live as long as its files are
// opened, since Folder deletes documents and photos with it.
struct StartupDocuments
{
    explicit StartupDocuments(PhotoWeight weight)
    {
        QStringList photos;
        for (int i = 0; i < 4; ++i)
        {
            photos << Folder.filePath(QStringLiteral("photo%1.jpg").arg(i));
            GrainyPhoto(6000, 4000, i, weight).save(photos.back(), "JPEG", 90);
        }
        WithPhotos = SaveFourRectangles(Folder.filePath(QStringLiteral("photos.cal")), photos);
        WithoutPhotos = SaveFourRectangles(Folder.filePath(QStringLiteral("plain.cal")), {});
    }
    QTemporaryDir Folder;
    CString WithPhotos, WithoutPhotos;
};

// Seconds from the start of the designer with the document to the canvas's first paint; negative when
// the start failed.
double StartWithDocument(const CString& document, const CString& programFolder)
{
    const auto start = std::chrono::steady_clock::now();
    auto app = std::make_unique<CGlimmarkApp>();
    if (!app->InitInstance({ToQString(document)}))
        return -1.0;
    PaintWatch watch(app->View()->CanvasWindow()->viewport());
    WaitForPaint(watch);
    // Read before the teardown, so closing the designer does not count.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    theEnvParam.ProgramFolder = programFolder;
    app.reset();
    return seconds;
}

void BM_DesignerStartupWithTexturePhotos(benchmark::State& state)
{
    App();
    RecordingMessageBox boxes;
    const CString programFolder = FromQString(Sandbox().path()) + "/";
    const PhotoWeight weight = state.range(0) == 1 ? PhotoWeight::Camera : PhotoWeight::Light;
    state.SetLabel(PhotoWeightName(weight));
    // Both sets are built on the first call, whichever weight it asks for: eight large JPEG files,
    // written once, outside the timed loop, and reused by the other run.
    static StartupDocuments light(PhotoWeight::Light), camera(PhotoWeight::Camera);
    const StartupDocuments& documents = weight == PhotoWeight::Camera ? camera : light;
    double withPhotos = 0.0, withoutPhotos = 0.0;
    for (auto _ : state)
    {
        // The two starts alternate within an iteration, so a slow spell of the machine tends to
        // touch both sides of the ratio. The library's own time covers both starts and their
        // teardowns; the counters hold the separate figures.
        const double photos = StartWithDocument(documents.WithPhotos, programFolder);
        const double plain = StartWithDocument(documents.WithoutPhotos, programFolder);
        // The sums grow only when both starts succeed, so they always cover the same number of
        // starts.
        if (photos < 0.0 || plain < 0.0)
        {
            state.SkipWithError("start-up failed");
            break;
        }
        withPhotos += photos;
        withoutPhotos += plain;
    }
    // At least 1, so a run that fails at its first start does not divide by zero; the 1e-9 below
    // guards the ratio in the same way.
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["with_photos_ms"] = 1000.0 * withPhotos / n;
    state.counters["without_photos_ms"] = 1000.0 * withoutPhotos / n;
    state.counters["vs_without_photos"] = withPhotos / std::max(withoutPhotos, 1e-9);
}
// Argument 0 selects the light photos and 1 the camera ones, with three pairs of starts each.
BENCHMARK(BM_DesignerStartupWithTexturePhotos)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);
} // namespace
