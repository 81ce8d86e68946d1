// lunar_table_gen: writes Calendar/calendar/LunarTables.cpp, the frozen lunar year and solar-term
// tables, and lists on standard error every instant that fell within a few minutes of midnight.
//
//   lunar_table_gen OUTPUT.cpp

#include "tools/lunar/LunarTableBuilder.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace
{
constexpr int FirstLunarYear = 1899;
constexpr int LastLunarYear = 2100;
constexpr int FirstTermYear = 1981;
constexpr int LastTermYear = 2100;
constexpr double CloseMinutes = 10.0;

void ReportCloseCalls(const char* table, const std::vector<CloseToMidnight>& calls)
{
    for (const CloseToMidnight& call : calls)
        std::fprintf(stderr, "%s: %s given %04d-%02d-%02d, %+.1f min from midnight\n", table,
                     call.What.c_str(), call.Year, call.Month, call.Day, call.Minutes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    try
    {
        std::vector<CloseToMidnight> yearCalls;
        std::vector<CloseToMidnight> termCalls;
        const std::vector<uint32_t> years =
            BuildLunarYearEntries(FirstLunarYear, LastLunarYear, CloseMinutes, &yearCalls);
        const std::vector<uint32_t> terms =
            BuildSolarTermEntries(FirstTermYear, LastTermYear, CloseMinutes, &termCalls);

        FILE* out = std::fopen(argv[1], "w");
        if (!out)
        {
            std::perror(argv[1]);
            return 1;
        }
        std::fprintf(
            out, "// Written by tools/lunar/lunar_table_gen; do not edit by hand.\n"
                 "// New moons and the sun's apparent longitude from VSOP87 and ELP 2000-82 (libnova),\n"
                 "// carried to the ecliptic of date; TT - UT from the Espenak-Meeus polynomials; civil\n"
                 "// days at UTC+8, in 1912-1928 at the mean time of the Beijing meridian (UTC+7:45:40),\n"
                 "// in which the calendars of those years were reckoned.\n\n"
                 "#include \"Calendar/calendar/LunarTables.h\"\n\n"
                 "// clang-format off\n"
                 "const uint32_t LunarYearTable[LunarYearCount] = {\n");
        for (size_t i = 0; i < years.size(); ++i)
            std::fprintf(out, "    0x%08X, // %d\n", years[i], FirstLunarYear + static_cast<int>(i));
        std::fprintf(out, "};\n\nconst uint32_t SolarTermTable[SolarTermCount] = {\n");
        for (size_t i = 0; i < terms.size(); i += 12)
        {
            std::fprintf(out, "   ");
            for (size_t j = i; j < i + 12; ++j)
                std::fprintf(out, " %u,", terms[j]);
            std::fprintf(out, " // %d\n", FirstTermYear + static_cast<int>(i / 12));
        }
        std::fprintf(out, "};\n// clang-format on\n");
        if (std::fclose(out) != 0)
        {
            std::perror(argv[1]);
            return 1;
        }
        ReportCloseCalls("lunar months", yearCalls);
        ReportCloseCalls("solar terms", termCalls);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "lunar_table_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
