// Archive throughput against plain file I/O of the same bytes: a 64 MB data block and an object array
// of 100 000 small objects.

#include "platform/core/CArchive.h"
#include "platform/core/CArray.h"
#include "platform/core/CFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The small object of the array benchmarks. Serialize has to load the fields in the order it
// stores them, since the stream carries no field names.
class BenchItem : public CObject
{
    DECLARE_RUNTIME_CLASS(BenchItem)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << Value << Weight << Name;
        else
            ar >> Value >> Weight >> Name;
    }
    int Value = 7;
    float Weight = 1.5f;
    CString Name = "item";
};
IMPLEMENT_RUNTIME_CLASS(BenchItem, CObject, VERSIONABLE_SCHEMA | 1)

std::string TempPath(const char* name)
{
    // The process id keeps benchmark runs going on at the same time from overwriting or deleting
    // each other's files.
    return "/tmp/velmo_bench_" + std::to_string(getpid()) + name;
}

// 64 x 1048576 = 67108864 bytes, which fits a 32-bit DWORD or UINT, so the casts below lose
// nothing.
constexpr size_t BlockSize = 64u << 20;

// A file of one data block for the read benchmarks.
void WriteBlockFile(const std::string& path)
{
    // The file is the bare block without a leading length, so both read benchmarks can start at
    // its first byte and ask for exactly BlockSize.
    const std::vector<BYTE> block(BlockSize, 0x33);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
}

void WriteBlockArchive(benchmark::State& state)
{
    // The block is filled before the loop, so its allocation is not timed; opening and closing the
    // file are part of each pass.
    const std::vector<BYTE> block(BlockSize, 0x5A);
    const std::string path = TempPath("block");
    for (auto _ : state)
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(block.size());
        ar.Write(block.data(), static_cast<UINT>(block.size()));
        // Closing writes out what the archive still buffers, while the file beneath it is open and
        // the pass is still being timed.
        ar.Close();
    }
    // Throughput counts the block alone; the four-byte length in front is left out here and in the
    // plain version.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BlockSize));
    std::remove(path.c_str());
}
BENCHMARK(WriteBlockArchive)->Unit(benchmark::kMillisecond);

void WriteBlockPlain(benchmark::State& state)
{
    const std::vector<BYTE> block(BlockSize, 0x5A);
    const std::string path = TempPath("plain");
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // Writes the same four-byte length as the archive version, so both produce equally long
        // files.
        const DWORD size = static_cast<DWORD>(block.size());
        std::fwrite(&size, sizeof size, 1, f);
        std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BlockSize));
    std::remove(path.c_str());
}
BENCHMARK(WriteBlockPlain)->Unit(benchmark::kMillisecond);

void ReadBlockArchive(benchmark::State& state)
{
    const std::string path = TempPath("rblock");
    WriteBlockFile(path);
    // One buffer serves all passes, which keeps its allocation and zero-filling out of the timing.
    std::vector<BYTE> block(BlockSize);
    for (auto _ : state)
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        ar.CheckAvailable(BlockSize);
        ar.ReadExact(block.data(), block.size());
        // Marks the buffer as used, so the compiler cannot drop the read as having no effect.
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BlockSize));
    std::remove(path.c_str());
}
BENCHMARK(ReadBlockArchive)->Unit(benchmark::kMillisecond);

void ReadBlockPlain(benchmark::State& state)
{
    const std::string path = TempPath("rplain");
    // The file has just been written, so the system may serve the reads from its cache; the
    // comparison is then about library overhead more than disk speed.
    WriteBlockFile(path);
    std::vector<BYTE> block(BlockSize);
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(block.data(), 1, block.size(), f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BlockSize));
    std::remove(path.c_str());
}
BENCHMARK(ReadBlockPlain)->Unit(benchmark::kMillisecond);

// Builds 100000 items with identical default values, so each has the same field bytes. The array
// owns them through the unique_ptr passed to Add.
COwnedObArray<BenchItem> MakeItems()
{
    COwnedObArray<BenchItem> items;
    for (int i = 0; i < 100000; ++i)
        items.Add(std::make_unique<BenchItem>());
    return items;
}

void WriteObjectArray(benchmark::State& state)
{
    // The items are built once, outside the loop, so a pass measures storing and not construction.
    // No byte count is set, so the object benchmarks report time only.
    const COwnedObArray<BenchItem> items = MakeItems();
    const std::string path = TempPath("objects");
    for (auto _ : state)
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        const_cast<COwnedObArray<BenchItem>&>(items).Serialize(ar);
        ar.Close();
    }
    std::remove(path.c_str());
}
BENCHMARK(WriteObjectArray)->Unit(benchmark::kMillisecond);

void ReadObjectArray(benchmark::State& state)
{
    COwnedObArray<BenchItem> items = MakeItems();
    const std::string path = TempPath("robjects");
    {
        // The inner block destroys the archive first and then the file, so the file is closed
        // before the timed loop opens it for reading.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        items.Serialize(ar);
        ar.Close();
    }
    for (auto _ : state)
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        // A new array for each pass makes every load start empty. Its objects are created and
        // destroyed inside the loop, so both costs belong to the result.
        COwnedObArray<BenchItem> loaded;
        loaded.Serialize(ar);
        benchmark::DoNotOptimize(loaded.GetSize());
    }
    std::remove(path.c_str());
}
BENCHMARK(ReadObjectArray)->Unit(benchmark::kMillisecond);

// The same bytes as the object array (tags, then 4 + 4 + 5 bytes per object) through plain stdio.
void ReadObjectBytesPlain(benchmark::State& state)
{
    COwnedObArray<BenchItem> items = MakeItems();
    const std::string path = TempPath("rpobjects");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        items.Serialize(ar);
        ar.Close();
    }
    for (auto _ : state)
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        char chunk[16];
        size_t total = 0;
        // Reads 13 bytes per call, the field bytes of one object (4 + 4 + 5), to make about as
        // many small calls as there are objects. The tags shift the chunks against the object
        // boundaries, which does not matter because the bytes are only counted. A short last chunk
        // is still added, and the next read returns 0 and ends the loop.
        while (size_t n = std::fread(chunk, 1, 13, f))
            total += n;
        benchmark::DoNotOptimize(total);
        std::fclose(f);
    }
    std::remove(path.c_str());
}
BENCHMARK(ReadObjectBytesPlain)->Unit(benchmark::kMillisecond);

} // namespace
