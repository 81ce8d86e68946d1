// The picture effects on the cached rendering of a page object (a 1000 x 750 picture): the soft edge's
// cost grows with the depth, the others are one pass over the pixels.

#include "Calendar/settings/PictureEffects.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

using namespace Gdiplus;

namespace
{

// Every pixel is the same opaque colour (alpha 0xFF), so the timings don't depend on picture
// content.
Bitmap Picture()
{
    Bitmap b(1000, 750);
    b.ClearTo(Color(0xFF336699));
    return b;
}

void SoftEdge(benchmark::State& state)
{
    const Bitmap original = Picture();
    for (auto _ : state)
    {
        // The effect changes the bitmap in place, so each iteration starts from a fresh copy;
        // otherwise the second pass would work on already softened edges. The copy is inside the
        // timed loop and counts in the result.
        Bitmap b = original;
        ApplySoftEdge(&b, int(state.range(0)));
        benchmark::DoNotOptimize(b.Pixel(0, 0));
    }
}

void LuminanceMask(benchmark::State& state)
{
    const Bitmap original = Picture();
    Bitmap mask(256, 256);
    // An opaque, even mid grey (0x80 in each channel), on a mask smaller than the 1000 x 750
    // picture.
    mask.ClearTo(Color(0xFF808080));
    for (auto _ : state)
    {
        Bitmap b = original;
        ApplyLuminanceMask(&b, &mask);
        benchmark::DoNotOptimize(b.Pixel(0, 0));
    }
}

void Transparency(benchmark::State& state)
{
    const Bitmap original = Picture();
    for (auto _ : state)
    {
        Bitmap b = original;
        ApplyTransparency(&b, 40);
        benchmark::DoNotOptimize(b.Pixel(0, 0));
    }
}

void AlphaMask(benchmark::State& state)
{
    const Bitmap original = Picture();
    Bitmap mask(1000, 750);
    // Alpha 0x80 is 128 of 255, about half opaque; this mask has the picture's own size.
    mask.ClearTo(Color(0x80000000));
    for (auto _ : state)
    {
        Bitmap b = original;
        ApplyAlphaMask(&b, &mask, 10.0f, 10.0f);
        benchmark::DoNotOptimize(b.Pixel(0, 0));
    }
}

} // namespace

// The arguments are the depths handed to ApplySoftEdge, 5 and 20, so the two results show how cost
// grows with depth.
BENCHMARK(SoftEdge)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(LuminanceMask)->Unit(benchmark::kMillisecond);
BENCHMARK(Transparency)->Unit(benchmark::kMillisecond);
BENCHMARK(AlphaMask)->Unit(benchmark::kMillisecond);
