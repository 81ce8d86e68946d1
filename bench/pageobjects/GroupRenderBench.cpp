// Rendering a group: every member renders into its own bitmap, which is then drawn turned onto the group's
// bitmap. The baseline renders the same shapes on their own, so the ratio is the cost of composing them.
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CShapeImage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int MemberCount = 12;

std::vector<std::unique_ptr<CShapeImage>> Shapes()
{
    std::vector<std::unique_ptr<CShapeImage>> shapes;
    for (int i = 0; i < MemberCount; ++i)
    {
        auto shape = std::make_unique<CShapeImage>(702 + i % 4);
        shape->Frame = RectF(static_cast<float>(i % 4) * 120, static_cast<float>(i / 4) * 90, 100, 70);
        shape->Angle = 15.0 * i;
        shape->Styles[0]->ShadowType = 0;
        shape->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

void ShapesAlone(benchmark::State& state)
{
    auto shapes = Shapes();
    for (auto _ : state)
        for (auto& shape : shapes)
        {
            shape->Dirty = TRUE;
            benchmark::DoNotOptimize(shape->GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0));
        }
}
BENCHMARK(ShapesAlone);

void ShapesAsGroup(benchmark::State& state)
{
    auto shapes = Shapes();
    CBlockImage group;
    for (auto& shape : shapes)
        group.Members.Add(std::make_unique<CBlockRImage>(shape.get()));
    group.UpdateBounds();
    group.CropRect = group.Frame;
    for (auto _ : state)
    {
        group.Dirty = TRUE;
        benchmark::DoNotOptimize(group.GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0));
    }
}
BENCHMARK(ShapesAsGroup);
} // namespace
