// Word art of 2 000 characters (hanzi and letters in lines of 50, every byte with its own style from four
// fonts) between two wavy paths: the text block measured, and the block measured with every glyph outline
// mapped onto the paths, against the baseline of measuring the same characters alone (font selected,
// glyph metrics queried). Items per second are characters per second.

#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "platform/fonts/MeasuringContext.h"
#include "platform/graphics/GraphicsPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int CharacterCount = 2000;
constexpr int LineLength = 50;

LOGFONT Font(const char* face, LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, face);
    return lf;
}

const LOGFONT Fonts[] = {Font("宋体", 20), Font("Arial", 24), Font("黑体", 22), Font("宋体", 28)};

std::unique_ptr<CFontPolyline> Wave(float y, float width)
{
    std::vector<PointF> points;
    for (int i = 0; i <= 32; ++i)
        points.emplace_back(width * i / 32.0f, y + 40.0f * std::sin(i * 0.6f));
    auto wave = std::make_unique<CFontPolyline>(points.data(), static_cast<int>(points.size()));
    wave->DesignRect = RectF(0, 0, width, 600);
    return wave;
}

// The text, one style per byte, and the two paths.
std::unique_ptr<CArtfont> MakeArt()
{
    auto art = std::make_unique<CArtfont>();
    const char* hanzi = "春夏秋冬日月年历";
    const char* letters = "Calendar";
    int character = 0;
    for (int i = 0; i < CharacterCount; ++i)
    {
        if (i > 0 && i % LineLength == 0)
            art->Text += "\r\n";
        const bool wide = i % 3 != 2;
        const int bytes = wide ? 2 : 1;
        if (wide)
            art->Text += CString(hanzi + 2 * (i % 8), 2);
        else
            art->Text += letters[i % 8];
        for (int b = 0; b < bytes; ++b)
        {
            auto style = std::make_unique<CFontstyle>();
            style->LogFont = Fonts[character % 4];
            art->Styles.Add(std::move(style));
        }
        ++character;
    }
    art->Frame = RectF(0, 0, 1200, 600);
    art->OutlineLayout = 2;
    art->OutlineElements.Add(Wave(60, 1200));
    art->OutlineElements.Add(Wave(540, 1200));
    return art;
}

// Calls visit(code, style, line) for every character; a double-byte character with its second byte's
// style.
template <typename Visit> void ForEachCharacter(CArtfont& art, Visit&& visit)
{
    int index = 0;
    int line = 0;
    for (int i = 0; i < art.Text.GetLength(); ++i)
    {
        const auto lead = static_cast<unsigned char>(art.Text[i]);
        if (lead == '\r')
        {
            ++line;
            ++i;
            continue;
        }
        UINT code = lead;
        if (lead >= 0x80)
        {
            code = lead * 256u + static_cast<unsigned char>(art.Text[++i]);
            ++index;
        }
        visit(code, *art.Styles[index++], line);
    }
}

void BM_MeasureCharactersAlone(benchmark::State& state)
{
    auto art = MakeArt();
    MeasuringContext dc;
    const MAT2 matrix = FlippedGlyphMatrix();
    for (auto _ : state)
        ForEachCharacter(*art,
                         [&](UINT code, const CFontstyle& style, int)
                         {
                             dc.SelectFont(style.LogFont);
                             GLYPHMETRICS metrics;
                             benchmark::DoNotOptimize(
                                 dc.GetGlyphOutline(code, GGO_NATIVE, &metrics, 0, nullptr, &matrix));
                         });
    state.SetItemsProcessed(state.iterations() * CharacterCount);
}
BENCHMARK(BM_MeasureCharactersAlone)->Unit(benchmark::kMillisecond);

// The text block alone: line heights and line layouts with the per-byte styles.
void BM_MeasureTextBlock(benchmark::State& state)
{
    auto art = MakeArt();
    MeasuringContext dc;
    for (auto _ : state)
        benchmark::DoNotOptimize(art->MeasureText(&dc));
    state.SetItemsProcessed(state.iterations() * CharacterCount);
}
BENCHMARK(BM_MeasureTextBlock)->Unit(benchmark::kMillisecond);

void BM_LayoutOnTwoPaths(benchmark::State& state)
{
    auto art = MakeArt();
    MeasuringContext dc;
    const MAT2 matrix = FlippedGlyphMatrix();
    std::vector<BYTE> outline;
    for (auto _ : state)
    {
        const SizeF block = art->MeasureText(&dc);
        art->NaturalWidth = block.Width;
        art->NaturalHeight = block.Height;
        size_t points = 0;
        float x = 0.0f;
        int currentLine = 0;
        ForEachCharacter(*art,
                         [&](UINT code, const CFontstyle& style, int line)
                         {
                             if (line != currentLine)
                             {
                                 x = 0.0f;
                                 currentLine = line;
                             }
                             dc.SelectFont(style.LogFont);
                             GLYPHMETRICS metrics;
                             const DWORD size =
                                 dc.GetGlyphOutline(code, GGO_NATIVE, &metrics, 0, nullptr, &matrix);
                             if (size == GDI_ERROR)
                                 return;
                             outline.resize(size);
                             dc.GetGlyphOutline(code, GGO_NATIVE, &metrics, size, outline.data(), &matrix);
                             // One path per glyph, as a render fills and outlines each character with its own
                             // style.
                             Gdiplus::GraphicsPath glyph(Gdiplus::FillModeWinding);
                             art->AddGlyphOutline(FALSE, outline.data(), size, metrics, &glyph, 20, FALSE,
                                                  block.Width, 30.0f, x, 30.0f * line);
                             points += static_cast<size_t>(glyph.GetPointCount());
                             x += metrics.gmCellIncX;
                         });
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * CharacterCount);
}
BENCHMARK(BM_LayoutOnTwoPaths)->Unit(benchmark::kMillisecond);

// Month titles ("Feb二月" repeated, 2 000 characters in lines of 50) measured and laid out by a render's
// measuring pass: in "Arial", whose Chinese characters come from the face standing in for them, against
// the baseline of the same text in "宋体", which has every character.
void MeasureTitles(benchmark::State& state, const char* face)
{
    CArtfont art;
    const LOGFONT font = Font(face, 26);
    for (int i = 0; i < CharacterCount / 5; ++i)
    {
        if (i > 0 && i % (LineLength / 5) == 0)
            art.Text += "\r\n";
        art.Text += "Feb二月";
    }
    for (int i = 0; i < art.Text.GetLength(); ++i)
    {
        auto style = std::make_unique<CFontstyle>();
        style->LogFont = font;
        art.Styles.Add(std::move(style));
    }
    art.Frame = RectF(0, 0, 1200, 600);
    RectF bounds;
    for (auto _ : state)
        benchmark::DoNotOptimize(art.RenderText(nullptr, &bounds, 0));
    state.SetItemsProcessed(state.iterations() * CharacterCount);
}

void BM_TitlesInOwnFace(benchmark::State& state)
{
    MeasureTitles(state, "宋体");
}
BENCHMARK(BM_TitlesInOwnFace)->Unit(benchmark::kMillisecond);

void BM_TitlesWithStandInFace(benchmark::State& state)
{
    MeasureTitles(state, "Arial");
}
BENCHMARK(BM_TitlesWithStandInFace)->Unit(benchmark::kMillisecond);

} // namespace
