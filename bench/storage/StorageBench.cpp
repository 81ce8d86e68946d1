// A 50 MB stream of the document storage, written and read back, against a plain file of the same bytes
// in the same folder. Pieces of 512 bytes are what the document's copies use; 64 KB pieces show the
// cost of the storage itself.

#include "platform/core/CFile.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr size_t kSize = 50 * 1024 * 1024;

const std::vector<char>& Bytes()
{
    static const std::vector<char> bytes = []
    {
        std::vector<char> b(kSize);
        for (size_t i = 0; i < kSize; ++i)
            b[i] = static_cast<char>((i * 31) ^ (i >> 9));
        return b;
    }();
    return bytes;
}

void StreamWriteRead(benchmark::State& state)
{
    const ULONG piece = static_cast<ULONG>(state.range(0));
    const std::vector<char>& bytes = Bytes();
    std::vector<char> buffer(piece);
    for (auto _ : state)
    {
        // A fresh storage each time, as the plain file is made anew each time.
        auto storage = CompoundStorage::CreateTemporary();
        if (!storage)
        {
            state.SkipWithError("no temporary storage");
            return;
        }
        {
            auto stream = storage->CreateStream("131225104530.jpg");
            for (size_t offset = 0; offset < kSize; offset += piece)
                stream->Write(bytes.data() + offset, piece);
        }
        auto stream = storage->OpenStream("131225104530.jpg");
        size_t total = 0;
        while (ULONG read = stream->Read(buffer.data(), piece))
            total += read;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kSize);
}

void PlainFileWriteRead(benchmark::State& state)
{
    const UINT piece = static_cast<UINT>(state.range(0));
    const std::vector<char>& bytes = Bytes();
    std::vector<char> buffer(piece);
    const CString path = GetTempFolder() + "bench_plain.jpg";
    for (auto _ : state)
    {
        {
            CFile file(path, CFile::modeCreate | CFile::modeWrite);
            for (size_t offset = 0; offset < kSize; offset += piece)
                file.Write(bytes.data() + offset, piece);
        }
        {
            CFile file(path, CFile::modeRead);
            size_t total = 0;
            while (UINT read = file.Read(buffer.data(), piece))
                total += read;
            benchmark::DoNotOptimize(total);
        }
        CFile::Remove(path);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kSize);
}

} // namespace

BENCHMARK(StreamWriteRead)->Arg(512)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFileWriteRead)->Arg(512)->Arg(65536)->Unit(benchmark::kMillisecond);
