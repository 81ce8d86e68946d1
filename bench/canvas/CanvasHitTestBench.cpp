// Hit-testing a page of 200 objects, as every mouse move does, against a plain redraw of the same page
// and against rendering the objects' bitmaps alone. The hit test uses stored frames and angles only, so
// the ratios should stay far below 1.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int ObjectCount = 200;

// A page of 200 preset shapes, turned at assorted angles, in a 400 x 200 page.
void FillPage(CCanvasView& canvas)
{
    canvas.PageParams.PageRect = RECT{0, 0, 400, 200};
    for (int i = 0; i < ObjectCount; ++i)
    {
        auto shape = std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET);
        shape->Frame =
            RectF(static_cast<float>((i * 37) % 360), static_cast<float>((i * 23) % 170), 30.0f, 20.0f);
        shape->Angle = (i * 15) % 360;
        shape->Styles.Add(std::make_unique<CFontstyle>());
        canvas.ZOrder.Add(static_cast<UINT>(canvas.Elements.Add(std::move(shape))));
    }
}

// A point under no object: every object is tested.
void HitTestMiss(benchmark::State& state)
{
    CCanvasView canvas;
    FillPage(canvas);
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.HitTestElements(-1, 1000.0f, 1000.0f));
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(HitTestMiss);

// The baseline: each object's bitmap rendered afresh at zoom 1.
void RenderObjects(benchmark::State& state)
{
    CCanvasView canvas;
    FillPage(canvas);
    for (auto _ : state)
        for (int i = 0; i < canvas.Elements.GetSize(); ++i)
        {
            CRendImage* object = canvas.Elements[i];
            object->Dirty = TRUE;
            benchmark::DoNotOptimize(object->GetBitmap(0, 0, 400, 200, 1.0f, nullptr, 0));
        }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(RenderObjects);

// The baseline: the page bitmap redrawn with every object, nothing repainted or announced.
void RedrawPage(benchmark::State& state)
{
    CCanvasView canvas;
    FillPage(canvas);
    for (auto _ : state)
    {
        for (int i = 0; i < canvas.Elements.GetSize(); ++i)
            canvas.Elements[i]->Dirty = TRUE;
        canvas.RedrawPage(FALSE, TRUE, FALSE);
        benchmark::DoNotOptimize(canvas.PageBitmap.get());
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(RedrawPage);
} // namespace
