// Rendering a year calendar for print: the twelve month blocks of 2012 (lunar texts on, a full grid)
// rendered anew at the scale of 300 dpi on an A4 page, each block 190 mm wide, against the baseline of
// rendering the same word-art cells on their own at the same scale (copies of the blocks' title, header
// and day items). Items per second are blocks per second; the ratio of the two is the cost of the block's
// bands, grid and composition over its cells. Run with the designer's fontconfig file (FONTCONFIG_FILE).

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int Months = 12;
constexpr float DotsPerMillimetre = 300.0f / 25.4f;
constexpr float BlockWidthMillimetres = 190.0f;

std::vector<std::unique_ptr<CCalendarImage>> BuildYear()
{
    theEnvParam.SetCalendarDefaults();
    CalendarSettings& p = theEnvParam.CalendarParams;
    p.Year = 2012;
    p.ShowLunar = 1;
    p.GridStyle = 1;
    p.GridWidth = 1;
    std::vector<std::unique_ptr<CCalendarImage>> blocks;
    for (int month = 1; month <= Months; ++month)
    {
        p.Month = month;
        blocks.push_back(std::make_unique<CCalendarImage>());
        blocks.back()->BuildContent(TRUE);
    }
    return blocks;
}

float PrintScale(const CCalendarImage& block)
{
    return BlockWidthMillimetres * DotsPerMillimetre / block.Frame.Width;
}

void RenderYear(const std::vector<std::unique_ptr<CCalendarImage>>& blocks)
{
    for (const auto& block : blocks)
    {
        block->Dirty = TRUE;
        for (const auto& item : block->Items)
            item->Dirty = TRUE;
        benchmark::DoNotOptimize(block->GetBitmap(0, 0, 0, 0, PrintScale(*block), nullptr, 0));
    }
}

// Every block re-rendered in full, its bitmap already allocated by a first render (a first render of a
// 20-megabyte bitmap is dominated by the system's page faults, which say nothing about the drawing).
void BM_RenderTwelveBlocks(benchmark::State& state)
{
    const auto blocks = BuildYear();
    RenderYear(blocks);
    for (auto _ : state)
        RenderYear(blocks);
    state.SetItemsProcessed(state.iterations() * Months);
}
BENCHMARK(BM_RenderTwelveBlocks)->Unit(benchmark::kMillisecond);

void BM_RenderTheirCellsAlone(benchmark::State& state)
{
    const auto blocks = BuildYear();
    struct Cell
    {
        std::unique_ptr<CRendImage> Art;
        float Scale;
    };
    std::vector<Cell> cells;
    for (const auto& block : blocks)
    {
        block->LayoutCells();
        for (const auto& item : block->Items)
            if (item->ItemKind != ITEM_BLANK)
                cells.push_back({item->Clone(), PrintScale(*block)});
    }
    for (auto _ : state)
    {
        for (Cell& cell : cells)
        {
            cell.Art->Dirty = TRUE;
            benchmark::DoNotOptimize(cell.Art->GetBitmap(0, 0, 0, 0, cell.Scale, nullptr, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * Months);
}
BENCHMARK(BM_RenderTheirCellsAlone)->Unit(benchmark::kMillisecond);

} // namespace
