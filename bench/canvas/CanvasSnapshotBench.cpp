// An undo snapshot of a page of 50 objects, one of them a photo, measured by the heap it takes while it
// is held: the photo's pixels are shared with the page, so a 20-megapixel photo should cost the snapshot
// no more than a 1-megapixel one. The figure reported is the ratio against a page with a 1-megapixel
// photo measured in the same run, next to the time a snapshot takes.

#include "Calendar/canvas/CCanvasView.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
constexpr int ObjectCount = 50;

void FillPage(CCanvasView& canvas, int megapixels)
{
    for (int i = 0; i < ObjectCount; ++i)
    {
        auto object = std::make_unique<CRendImage>();
        object->Frame = RectF(10.0f * static_cast<float>(i), 5.0f * static_cast<float>(i), 80.0f, 60.0f);
        object->Styles.Add(std::make_unique<CFontstyle>());
        if (i == 0)
        {
            // A photo of 4:3 shape with the given number of megapixels.
            const int width = megapixels == 1 ? 1155 : 5164;
            const int height = megapixels == 1 ? 866 : 3873;
            object->CacheBitmap = std::make_unique<Gdiplus::Bitmap>(width, height);
        }
        canvas.ZOrder.Add(static_cast<UINT>(canvas.Elements.Add(std::move(object))));
    }
}

size_t HeapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// Heap bytes a held snapshot of the page takes.
double SnapshotBytes(CCanvasView& canvas)
{
    const size_t before = HeapInUse();
    std::unique_ptr<CCanvasUndo> snapshot = canvas.TakeSnapshot();
    const size_t after = HeapInUse();
    benchmark::DoNotOptimize(snapshot.get());
    return static_cast<double>(after) - static_cast<double>(before);
}

void SnapshotOfPage(benchmark::State& state)
{
    CCanvasView baseline;
    FillPage(baseline, 1);
    CCanvasView canvas;
    FillPage(canvas, static_cast<int>(state.range(0)));
    // The first snapshots warm the allocator up; the second ones are measured.
    SnapshotBytes(baseline);
    SnapshotBytes(canvas);
    const double baselineBytes = SnapshotBytes(baseline);
    const double bytes = SnapshotBytes(canvas);
    for (auto _ : state)
    {
        std::unique_ptr<CCanvasUndo> snapshot = canvas.TakeSnapshot();
        benchmark::DoNotOptimize(snapshot.get());
    }
    state.counters["snapshot_bytes"] = bytes;
    state.counters["bytes_vs_1MP_page"] = bytes / baselineBytes;
}
BENCHMARK(SnapshotOfPage)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);
} // namespace
