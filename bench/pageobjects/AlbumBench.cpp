// Saving and reading back an album of 50 pages with 20 pictures each (the pictures referring to streams
// of the document storage, so the record carries no pixels) through the archive, against writing and
// reading the same bytes as one block: the difference is the cost of the records themselves.

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int PageCount = 50;
constexpr int ObjectsPerPage = 20;

std::unique_ptr<CAlbumData> MakeAlbum()
{
    auto album = std::make_unique<CAlbumData>();
    album->PageCount = PageCount;
    album->ResetPages();
    for (int slot = 0; slot < PageCount; ++slot)
    {
        auto page = std::make_unique<CCanvasUndo>();
        page->PageRect = RECT{0, 0, 1160, 840};
        page->PageSizeX = 290.0f;
        page->PageSizeY = 210.0f;
        for (int i = 0; i < ObjectsPerPage; ++i)
        {
            auto picture = std::make_unique<CRendImage>();
            picture->PictureName.Format("p%02d-%02d.jpg", slot, i);
            picture->OriginalName = picture->PictureName;
            picture->PicStore = STORE_STREAM;
            picture->Frame = RectF(10.0f * i, 8.0f * i, 60.0f, 40.0f);
            picture->CropRect = RectF(0, 0, 1200, 800);
            picture->CropBase = picture->CropRect;
            picture->SourceWidth = 1200;
            picture->SourceHeight = 800;
            picture->Styles.Add(std::make_unique<CFontstyle>());
            page->Elements.Add(std::move(picture));
            page->ZOrder.Add(static_cast<UINT>(i));
        }
        std::unique_ptr<PageHistory> history = MakeEmptyHistory();
        history->SetAt(history->GetUpperBound(), std::move(page));
        album->SetPageHistory(slot, std::move(history));
    }
    return album;
}

std::vector<BYTE> AlbumBytes(CAlbumData& album)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    album.Serialize(ar);
    ar.Close();
    return file.TakeBytes();
}

void SaveAndReadAlbum(benchmark::State& state)
{
    std::unique_ptr<CAlbumData> album = MakeAlbum();
    size_t size = 0;
    for (auto _ : state)
    {
        std::vector<BYTE> bytes = AlbumBytes(*album);
        size = bytes.size();
        CMemFile file(std::move(bytes));
        CArchive ar(&file, CArchive::load);
        CAlbumData read;
        read.Serialize(ar);
        benchmark::DoNotOptimize(read.PageHistories.data());
    }
    if (theEnvParam.LoadError)
        state.SkipWithError("the album did not read back");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["bytes"] = static_cast<double>(size);
}

// The same bytes written in one block and read back in one block.
void PlainBytes(benchmark::State& state)
{
    std::unique_ptr<CAlbumData> album = MakeAlbum();
    const std::vector<BYTE> bytes = AlbumBytes(*album);
    std::vector<BYTE> back(bytes.size());
    for (auto _ : state)
    {
        CMemFile file;
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.SeekToBegin();
        benchmark::DoNotOptimize(file.Read(back.data(), static_cast<UINT>(back.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK(SaveAndReadAlbum)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBytes)->Unit(benchmark::kMicrosecond);
