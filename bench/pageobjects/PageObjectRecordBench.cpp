// Writing and reading 10 000 page-object records through the archive, against copying the same bytes
// through the file without the archive (the baseline the record code cannot beat).

#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int RecordCount = 10000;

void FillObjects(COwnedObArray<CRendImage>& objects)
{
    for (int i = 0; i < RecordCount; ++i)
    {
        auto object = std::make_unique<CRendImage>();
        object->PictureName.Format("picture%05d.jpg", i);
        object->Frame = RectF(10.0f + i, 20.0f, 300.0f, 200.0f);
        object->CropRect = RectF(0, 0, 1200, 800);
        object->Angle = i % 360;
        object->Memo = "memo";
        object->Styles.Add(std::make_unique<CFontstyle>());
        objects.Add(std::move(object));
    }
}

std::vector<BYTE> WriteObjects(COwnedObArray<CRendImage>& objects)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    objects.Serialize(ar);
    ar.Close();
    return file.TakeBytes();
}

void BM_WriteRecords(benchmark::State& state)
{
    COwnedObArray<CRendImage> objects;
    FillObjects(objects);
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::vector<BYTE> written = WriteObjects(objects);
        bytes = written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state)
{
    COwnedObArray<CRendImage> objects;
    FillObjects(objects);
    const std::vector<BYTE> written = WriteObjects(objects);
    for (auto _ : state)
    {
        CMemFile file(written);
        CArchive ar(&file, CArchive::load);
        COwnedObArray<CRendImage> read;
        read.Serialize(ar);
        if (read.GetSize() != RecordCount)
            state.SkipWithError("records lost");
        benchmark::DoNotOptimize(read.GetAt(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

// Baseline: the same bytes written into and read out of a memory file in archive-buffer-sized pieces.
void BM_PlainBytes(benchmark::State& state)
{
    COwnedObArray<CRendImage> objects;
    FillObjects(objects);
    const std::vector<BYTE> written = WriteObjects(objects);
    std::vector<BYTE> buffer(4096);
    for (auto _ : state)
    {
        CMemFile out;
        for (size_t at = 0; at < written.size(); at += buffer.size())
            out.Write(written.data() + at, static_cast<UINT>(std::min(buffer.size(), written.size() - at)));
        CMemFile in(out.TakeBytes());
        UINT got = 0;
        while ((got = in.Read(buffer.data(), static_cast<UINT>(buffer.size()))) > 0)
            benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written.size()));
}
BENCHMARK(BM_PlainBytes)->Unit(benchmark::kMillisecond);

} // namespace
