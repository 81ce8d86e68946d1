// Native outlines of the 6 763 hanzi of GB2312 at 48 pixels from the "宋体" alias: with every cache
// emptied first (font file opened, size made, every glyph loaded and converted) and with warm caches.
// Items per second are glyphs per second.

#include "platform/fonts/FontDatabase.h"
#include "platform/fonts/MeasuringContext.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

// Rows 16 to 87 of GB2312 hold the hanzi; row 55 ends five cells early.
std::vector<UINT> Gb2312Hanzi()
{
    std::vector<UINT> codes;
    for (UINT lead = 0xB0; lead <= 0xF7; ++lead)
        for (UINT trail = 0xA1; trail <= 0xFE; ++trail)
            if (!(lead == 0xD7 && trail >= 0xFA))
                codes.push_back(lead * 256 + trail);
    return codes;
}

LOGFONT SongFont()
{
    LOGFONT lf;
    lf.lfHeight = -48;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    std::strcpy(lf.lfFaceName, "宋体");
    return lf;
}

// Returns the number of outlines fetched.
size_t QueryAll(MeasuringContext& dc, const std::vector<UINT>& codes, std::vector<BYTE>& buffer)
{
    const MAT2 matrix = FlippedGlyphMatrix();
    size_t outlines = 0;
    for (UINT code : codes)
    {
        GLYPHMETRICS gm;
        const DWORD size = dc.GetGlyphOutline(code, GGO_NATIVE, &gm, 0, nullptr, &matrix);
        if (size == GDI_ERROR || size == 0)
            continue;
        if (buffer.size() < size)
            buffer.resize(size);
        outlines += dc.GetGlyphOutline(code, GGO_NATIVE, &gm, size, buffer.data(), &matrix) == size ? 1 : 0;
    }
    return outlines;
}

void ColdCache(benchmark::State& state)
{
    const std::vector<UINT> codes = Gb2312Hanzi();
    std::vector<BYTE> buffer;
    for (auto _ : state)
    {
        FontDatabase::Instance().ClearCaches();
        MeasuringContext dc;
        dc.SelectFont(SongFont());
        benchmark::DoNotOptimize(QueryAll(dc, codes, buffer));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * codes.size()));
}

void WarmCache(benchmark::State& state)
{
    const std::vector<UINT> codes = Gb2312Hanzi();
    std::vector<BYTE> buffer;
    MeasuringContext dc;
    dc.SelectFont(SongFont());
    state.counters["outlines"] = static_cast<double>(QueryAll(dc, codes, buffer));
    for (auto _ : state)
        benchmark::DoNotOptimize(QueryAll(dc, codes, buffer));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * codes.size()));
}

} // namespace

BENCHMARK(ColdCache)->Unit(benchmark::kMillisecond);
BENCHMARK(WarmCache)->Unit(benchmark::kMillisecond);
