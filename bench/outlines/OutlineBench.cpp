// Mapping and flattening many outline elements onto a target: the work of drawing a page of shapes and
// of laying text along paths.

#include "Calendar/outlines/ShapeFactory.h"
#include "platform/graphics/GraphicsPath.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int ElementCount = 10000;

// Every gallery shape in turn, owned by a vector shape.
std::vector<std::unique_ptr<CFontElement>> GalleryElements()
{
    std::vector<std::unique_ptr<CFontElement>> elements;
    elements.reserve(ElementCount);
    for (int i = 0; elements.size() < ElementCount; ++i)
        elements.push_back(CreateShapeByType(698 + i % 26, 11));
    return elements;
}

// Appending every element's outline to one path for a mirrored target, then flattening the path.
void MapAndFlattenElements(benchmark::State& state)
{
    auto elements = GalleryElements();
    for (auto& element : elements)
        element->GetPathLength(); // samples exist, as after text layout
    for (auto _ : state)
    {
        Gdiplus::GraphicsPath path;
        for (auto& element : elements)
            element->AddToPath(&path, 40, 500, 320, -240);
        if (state.range(0))
            path.Flatten();
        benchmark::DoNotOptimize(path.GetPointCount());
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(MapAndFlattenElements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Measuring every element and walking to the middle of its outline, as text along a path does.
void MeasureAndWalkElements(benchmark::State& state)
{
    auto elements = GalleryElements();
    for (auto _ : state)
    {
        float total = 0;
        for (auto& element : elements)
        {
            element->LengthsValid = FALSE;
            const float length = element->GetPathLength();
            PointF normal;
            total += element->GetPointAtLength(length / 2, &normal).X;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * ElementCount);
}
BENCHMARK(MeasureAndWalkElements)->Unit(benchmark::kMillisecond);

} // namespace
