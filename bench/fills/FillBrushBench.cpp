// Filling an A4 page at 300 dpi (2480 x 3508 pixels) with each brush kind of the fill styles. Every
// iteration makes the brush again, as the page objects do on each render; for a texture that means
// opening and redrawing its picture, which should stay below three times a solid fill.

#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/FillBrush.h"
#include "platform/core/CString.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Gdiplus;

namespace
{

constexpr int PageWidth = 2480, PageHeight = 3508;

void ConfigureGradient(CFontstyle& s, int mode, int style, int variant)
{
    s.FillType = 2;
    s.GradientColorMode = mode;
    s.GradientStyle = style;
    s.GradientVariant = variant;
    s.GradientPreset = 4;
    s.FillColor = RGB(200, 40, 40);
    s.FillColor2 = RGB(30, 60, 220);
    s.FillTransparency = 20;
    s.FillTransparencyEnd = 0;
}

void FillPage(benchmark::State& state, CFontstyle& style)
{
    Bitmap page(PageWidth, PageHeight);
    page.ClearTo(Color(Color::Transparent));
    Graphics g(&page);
    for (auto _ : state)
    {
        const auto brush = CreateFillBrush(TRUE, style, 1.0f, 0, 0, PageWidth, PageHeight);
        if (!brush)
        {
            state.SkipWithError("no brush");
            return;
        }
        g.FillRectangle(brush.get(), 0.0f, 0.0f, REAL(PageWidth), REAL(PageHeight));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(PageWidth) * PageHeight);
}

void Solid(benchmark::State& state)
{
    CFontstyle s;
    s.FillType = 1;
    s.FillColor = RGB(200, 40, 40);
    s.FillTransparency = 20;
    FillPage(state, s);
}

// A gradient fill by colour mode, style and variant: linear two-colour (2, 3, 1), linear bell (1, 2, 3),
// linear preset (3, 1, 3), from the centre (2, 5, 1), from a corner (2, 6, 4), centre preset (3, 5, 2).
void Gradient(benchmark::State& state)
{
    CFontstyle s;
    ConfigureGradient(s, int(state.range(0)), int(state.range(1)), int(state.range(2)));
    FillPage(state, s);
}

void Hatch(benchmark::State& state)
{
    CFontstyle s;
    s.FillType = 4;
    s.HatchStyle = 44;
    FillPage(state, s);
}

// A texture picture of side x side pixels, a photograph-like JPEG as the texture library holds.
void MakeTextureStyle(CFontstyle& s, const QTemporaryDir& dir, int side)
{
    QImage picture(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, qRgb(x * 5, y * 3, (x ^ y) & 0xFF));
    const QString path = dir.path() + QStringLiteral(u"/texture.jpg");
    picture.save(path, "JPG", 90);
    s.FillType = 3;
    s.Texture.StoreKind = STORE_FILE;
    s.Texture.PathMode = 0;
    s.Texture.Name = FromQString(path);
}

void Texture(benchmark::State& state)
{
    QTemporaryDir dir;
    CFontstyle s;
    MakeTextureStyle(s, dir, int(state.range(0)));
    FillPage(state, s);
}

// Only the rebuild of the texture brush (open, decode and redraw the picture), without the fill.
void TextureBrushOnly(benchmark::State& state)
{
    QTemporaryDir dir;
    CFontstyle s;
    MakeTextureStyle(s, dir, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateFillBrush(TRUE, s, 1.0f, 0, 0, PageWidth, PageHeight));
}

} // namespace

BENCHMARK(Solid)->Unit(benchmark::kMillisecond);
BENCHMARK(Gradient)
    ->ArgNames({"mode", "style", "variant"})
    ->Args({2, 3, 1})
    ->Args({1, 2, 3})
    ->Args({3, 1, 3})
    ->Args({2, 5, 1})
    ->Args({2, 6, 4})
    ->Args({3, 5, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Hatch)->Unit(benchmark::kMillisecond);
BENCHMARK(Texture)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(TextureBrushOnly)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);
