// The twelve month blocks of a year calendar (2012, lunar texts on, one week per row): built from the
// calendar parameters as the canvas places them, rebuilt in place in full, and rebuilt for one changed
// colour, against the baseline of cloning the twelve built blocks (the same items copied without being
// computed or styled). Items per second are blocks per second.

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/settings/CEnvParam.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int Months = 12;

void SetParameters()
{
    theEnvParam.SetCalendarDefaults();
    theEnvParam.CalendarParams.Year = 2012;
    theEnvParam.CalendarParams.ShowLunar = 1;
}

std::vector<std::unique_ptr<CCalendarImage>> BuildYear()
{
    SetParameters();
    std::vector<std::unique_ptr<CCalendarImage>> blocks;
    for (int month = 1; month <= Months; ++month)
    {
        theEnvParam.CalendarParams.Month = month;
        blocks.push_back(std::make_unique<CCalendarImage>());
        blocks.back()->BuildContent(TRUE);
    }
    return blocks;
}

void BM_CloneTwelveBlocks(benchmark::State& state)
{
    const auto blocks = BuildYear();
    for (auto _ : state)
        for (const auto& block : blocks)
            benchmark::DoNotOptimize(block->Clone());
    state.SetItemsProcessed(state.iterations() * Months);
}
BENCHMARK(BM_CloneTwelveBlocks);

void BM_BuildTwelveBlocks(benchmark::State& state)
{
    SetParameters();
    for (auto _ : state)
    {
        for (int month = 1; month <= Months; ++month)
        {
            theEnvParam.CalendarParams.Month = month;
            CCalendarImage block;
            block.BuildContent(TRUE);
            benchmark::DoNotOptimize(block.Items.GetSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * Months);
}
BENCHMARK(BM_BuildTwelveBlocks);

void BM_RebuildTwelveBlocksInPlace(benchmark::State& state)
{
    const auto blocks = BuildYear();
    for (auto _ : state)
        for (int month = 1; month <= Months; ++month)
        {
            theEnvParam.CalendarParams.Month = month;
            blocks[static_cast<size_t>(month - 1)]->BuildContent(TRUE);
        }
    state.SetItemsProcessed(state.iterations() * Months);
}
BENCHMARK(BM_RebuildTwelveBlocksInPlace);

void BM_RecolourTwelveBlocks(benchmark::State& state)
{
    const auto blocks = BuildYear();
    COLORREF color = 0;
    for (auto _ : state)
        for (const auto& block : blocks)
        {
            theEnvParam.CalendarParams.DateColor = ++color & 0xFFFFFF;
            theEnvParam.CalendarChanges.DateColor = 1;
            block->BuildContent(FALSE);
        }
    state.SetItemsProcessed(state.iterations() * Months);
}
BENCHMARK(BM_RecolourTwelveBlocks);

} // namespace
