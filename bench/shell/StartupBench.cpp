// Offline start-up of the designer up to the canvas's first paint, against an empty Qt main window shown
// up to its first paint, in the same run.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CGlimmarkApp.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "platform/fonts/FontConfiguration.h"
#include "platform/system/Folders.h"
#include "platform/system/RecordingMessageBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace
{
QTemporaryDir& Sandbox()
{
    static QTemporaryDir dir;
    return dir;
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_shell";
    static char* argv[] = {name, nullptr};
    static QApplication* app = []
    {
        const QString root = Sandbox().path();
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
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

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
        PaintWatch watch(window.get());
        window->show();
        WaitForPaint(watch);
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
        PaintWatch watch(app->View()->CanvasWindow()->viewport());
        WaitForPaint(watch);
        state.PauseTiming();
        theEnvParam.ProgramFolder = programFolder;
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DesignerStartupToCanvasPaint)->Unit(benchmark::kMillisecond);
} // namespace
