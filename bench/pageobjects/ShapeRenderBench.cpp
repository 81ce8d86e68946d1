// A page repaint asks every shape for its bitmap. An unchanged shape hands back its cached rendering;
// the baseline renders it anew each time, as a shape without shadow used to.
#include "Calendar/pageobjects/CShapeImage.h"

#include <benchmark/benchmark.h>

namespace
{
void ShapeRepaint(benchmark::State& state)
{
    const bool renderEveryTime = state.range(0) != 0;
    CShapeImage shape(702);
    shape.Frame = RectF(0, 0, 300, 200);
    shape.Styles[0]->ShadowType = 0;
    for (auto _ : state)
    {
        if (renderEveryTime)
            shape.Dirty = TRUE;
        benchmark::DoNotOptimize(shape.GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0));
    }
}
BENCHMARK(ShapeRepaint)->ArgName("renderEveryTime")->Arg(1)->Arg(0);
} // namespace
