// Rendering of a page with a 20-megapixel photo, ten word-art objects, a calendar block and ten vector
// shapes, at zoom level 1 in a 1000 x 700 main view. Each figure is reported as a ratio against a
// baseline timed in the same run:
// - a cold redraw (every object Dirty) and a warm one (every cache valid);
// - a drag frame (the composed view with a move preview) against the cold redraw;
// - one pointer move of a move drag (hit tests, status panes, cursor, composition) against the cold
//   redraw;
// - a zoom step to level 2 against a cold redraw at level 2;
// - the 300-dpi output bitmap against decoding the photo plus encoding the page as PNG.
// Objects whose rendering has not been built yet render nothing; the vector shapes always render.

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "bench/canvas/CanvasBenchSupport.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <chrono>

namespace
{
// The open document, the photo file and the canvas with the page laid out at zoom level 1.
struct Page
{
    Page()
    {
        QImage photo(5164, 3873, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
        }
        PhotoPath = Folder.filePath(QStringLiteral("photo.jpg"));
        photo.save(PhotoPath, "JPEG", 90);

        Document.Album = MakeAlbumData();
        Document.Album->PageWidth = 200.0f;
        Document.Album->PageHeight = 100.0f;
        Document.Album->SinglePage = TRUE;
        theEnvParam.CurrentDocument = &Document;
        theEnvParam.ViewClientRect = RECT{0, 0, 1000, 700};
        Canvas = std::make_unique<CCanvasView>(CanvasHosts{nullptr, nullptr, &Window, nullptr});
        Canvas->OnInitialUpdate();
        Canvas->LayoutPage(Document.Album.get(), 0, TRUE);

        auto picture = std::make_unique<CRendImage>();
        picture->Frame = RectF(20, 20, 400, 300);
        picture->PictureName = CString(PhotoPath.toLocal8Bit().constData());
        picture->PicStore = 1;
        picture->Styles.Add(std::make_unique<CFontstyle>());
        Add(std::move(picture));
        for (int i = 0; i < 10; ++i)
        {
            auto art = std::make_unique<CArtfont>();
            art->Text = "Calendar 2012";
            art->Styles.Add(std::make_unique<CFontstyle>());
            art->Frame = RectF(450.0f + 40.0f * static_cast<float>(i % 2),
                               20.0f + 40.0f * static_cast<float>(i), 300, 36);
            Add(std::move(art));
        }
        theEnvParam.SetCalendarDefaults();
        auto calendar = std::make_unique<CCalendarImage>();
        calendar->BuildContent(TRUE);
        calendar->Frame = RectF(20, 340, 400, 120);
        Add(std::move(calendar));
        for (int i = 0; i < 10; ++i)
        {
            auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET + i);
            shape->Frame =
                RectF(800.0f + 10.0f * static_cast<float>(i), 30.0f * static_cast<float>(i), 120, 80);
            Add(std::move(shape));
        }
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }
    ~Page() { theEnvParam.CurrentDocument = nullptr; }

    void Add(std::unique_ptr<CRendImage> object)
    {
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));
    }
    void MarkDirty()
    {
        for (const auto& element : Canvas->Elements)
            element->Dirty = TRUE;
    }
    double ColdRedrawSeconds(int repeats)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
        {
            MarkDirty();
            Canvas->RedrawPage(FALSE, TRUE, FALSE);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
    }

    QTemporaryDir Folder;
    QString PhotoPath;
    DesignerDocument Document;
    HeadlessCanvasWindow Window{1000, 700};
    std::unique_ptr<CCanvasView> Canvas;
};

double Seconds(const benchmark::State& state, std::chrono::steady_clock::duration total)
{
    return std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
}

void RedrawPageCold(benchmark::State& state)
{
    Page page;
    for (auto _ : state)
    {
        page.MarkDirty();
        page.Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }
}
BENCHMARK(RedrawPageCold)->Unit(benchmark::kMillisecond);

void RedrawPageWarm(benchmark::State& state)
{
    Page page;
    const double cold = page.ColdRedrawSeconds(3);
    std::chrono::steady_clock::duration total{};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        page.Canvas->RedrawPage(FALSE, TRUE, FALSE);
        total += std::chrono::steady_clock::now() - start;
    }
    state.counters["vs_cold_redraw"] = Seconds(state, total) / cold;
}
BENCHMARK(RedrawPageWarm)->Unit(benchmark::kMillisecond);

void DragFrame(benchmark::State& state)
{
    Page page;
    const double cold = page.ColdRedrawSeconds(3);
    page.Canvas->Selection.Add(0);
    page.Canvas->FocusIndex = 0;
    page.Canvas->RedrawPage(FALSE, FALSE, FALSE);
    float dx = 0.0f;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state)
    {
        dx = dx > 100.0f ? 0.0f : dx + 1.0f;
        const auto start = std::chrono::steady_clock::now();
        page.Canvas->PaintView(FALSE, TRUE, FALSE, 20.0f + dx, 20.0f, 400.0f, 300.0f, 1.0, 1.0, 0.0, 0, 0);
        total += std::chrono::steady_clock::now() - start;
    }
    state.counters["vs_cold_redraw"] = Seconds(state, total) / cold;
}
BENCHMARK(DragFrame)->Unit(benchmark::kMillisecond);

// Status panes and cursors that take what the canvas sends and do nothing with it.
class BenchPanes : public CanvasStatusPanes, public CanvasCursors
{
public:
    void SetCursorPosText(float, float) override {}
    void SetShapeSizeText(float, float, BOOL) override {}
    void SetPromptText(const CString&) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void SetCursor(int) override {}
};

void DragMoveStep(benchmark::State& state)
{
    Page page;
    BenchPanes panes;
    CanvasHosts hosts = page.Canvas->Hosts();
    hosts.Panes = &panes;
    hosts.Cursors = &panes;
    page.Canvas->SetHosts(hosts);
    const double cold = page.ColdRedrawSeconds(3);
    // A press inside the photo starts the move drag.
    const POINT press = page.Canvas->CanvasToClient(100.0f, 100.0f);
    page.Canvas->OnLButtonDown(MK_LBUTTON, press);
    int dx = 0;
    std::chrono::steady_clock::duration total{};
    for (auto _ : state)
    {
        dx = dx > 100 ? 0 : dx + 1;
        const auto start = std::chrono::steady_clock::now();
        page.Canvas->OnMouseMove(MK_LBUTTON, POINT{press.x + dx, press.y + dx / 2});
        total += std::chrono::steady_clock::now() - start;
    }
    if (page.Canvas->ToolMode != DRAG_MOVE || !page.Canvas->DragPreviewValid)
        state.SkipWithError("the press did not start a move drag");
    state.counters["vs_cold_redraw"] = Seconds(state, total) / cold;
}
BENCHMARK(DragMoveStep)->Unit(benchmark::kMillisecond);

void ZoomStep(benchmark::State& state)
{
    Page page;
    page.Canvas->SetZoom(2);
    const double coldAtTwo = page.ColdRedrawSeconds(3);
    page.Canvas->SetZoom(1);
    std::chrono::steady_clock::duration total{};
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        page.Canvas->SetZoom(2);
        total += std::chrono::steady_clock::now() - start;
        page.Canvas->SetZoom(1);
    }
    state.counters["vs_cold_redraw_at_2"] = Seconds(state, total) / coldAtTwo;
}
BENCHMARK(ZoomStep)->Unit(benchmark::kMillisecond);

void OutputAt300Dpi(benchmark::State& state)
{
    Page page;
    std::chrono::steady_clock::duration baseline{};
    std::chrono::steady_clock::duration total{};
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Gdiplus::Bitmap> output = page.Canvas->RenderPageBitmap(100000, 100000, FALSE, TRUE);
        total += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(output.get());

        start = std::chrono::steady_clock::now();
        std::unique_ptr<Gdiplus::Bitmap> photo = Gdiplus::Bitmap::FromQString(page.PhotoPath);
        std::vector<BYTE> png;
        if (output)
            output->SaveAs(png, "image/png");
        baseline += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(photo.get());
    }
    state.counters["vs_decode_and_png"] =
        std::chrono::duration<double>(total).count() / std::chrono::duration<double>(baseline).count();
}
BENCHMARK(OutputAt300Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
