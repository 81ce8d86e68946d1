// Reading a document whose picture references each embed a picture: every reference under one stream
// name against every reference under a name of its own. Each duplicate gets a free name by counting up,
// and every picture is recorded in the stream-rename map; both must cost about as much as a distinct
// name does, so the ratio of the two runs should stay near 1.

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// count references in the record form that carries its picture: "ver2", the stream name, the picture
// kind, the path mode, the storage kind, the embedded flag, then the picture as a data block.
std::vector<BYTE> Document(int count, bool sameName)
{
    const BYTE picture[16] = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFF, 0xD9};
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (int i = 0; i < count; ++i)
        {
            CString name = "picture.jpg";
            if (!sameName)
                name.Format("p%d.jpg", i);
            ar << CString("ver2") << name << int(RES_ILLUS) << int(2) << int(STORE_STREAM) << int(1);
            ar << UINT(sizeof picture);
            ar.Write(picture, sizeof picture);
        }
        ar.Close();
    }
    return file.Bytes();
}

void ReadEmbeddedPictures(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<BYTE> bytes = Document(count, state.range(1) != 0);
    DesignerDocument* previous = theEnvParam.CurrentDocument;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = std::make_unique<DesignerDocument>();
        if (!document->TempStorage)
        {
            state.SkipWithError("no temporary storage");
            break;
        }
        theEnvParam.CurrentDocument = document.get();
        theEnvParam.ClearStreamRenames();
        CMemFile file(bytes);
        state.ResumeTiming();

        CArchive ar(&file, CArchive::load);
        for (int i = 0; i < count; ++i)
        {
            CResImage image;
            image.Serialize(ar);
            benchmark::DoNotOptimize(image.Name);
        }

        state.PauseTiming();
        theEnvParam.CurrentDocument = previous;
        theEnvParam.ClearStreamRenames();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// Second argument: 0 every reference has its own name, 1 all share one.
BENCHMARK(ReadEmbeddedPictures)
    ->ArgNames({"references", "sameName"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
