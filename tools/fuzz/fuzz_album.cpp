// An album record (CAlbumData) as the document reader reads it. What was read is shown page by page by
// the canvas, also when a later page failed; an album that reads whole is saved and read back.

#include "tools/fuzz/FuzzSupport.h"

#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"

namespace
{

void ReadAlbum(Fuzz::Designer& designer, const Fuzz::Bytes& bytes)
{
    Fuzz::ResetLoadState();
    designer.Document().Album = MakeAlbumData();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    designer.Document().Album->Serialize(ar);
}

std::vector<Fuzz::Bytes> Seeds()
{
    std::vector<Fuzz::Bytes> seeds;
    Fuzz::Designer designer;
    std::vector<std::unique_ptr<CCanvasUndo>> pages = Fuzz::SamplePages(designer.Document());
    for (size_t i = 0; i < pages.size(); ++i)
    {
        const int layout = i % 2 == 0 ? 3 : 1;
        auto album = Fuzz::EmptyAlbum(3);
        album->LayoutMode = layout;
        album->SinglePage = layout == 3;
        album->CoverMargin = 5;
        album->CoverMarginAlt = 3;
        album->SpineWidth = 4;
        Fuzz::PutPage(*album, static_cast<int>(i % 2), std::move(pages[i]));
        seeds.push_back(Fuzz::Store([&](CArchive& ar) { album->Serialize(ar); }));
    }
    return seeds;
}

} // namespace

VELMO_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Designer designer;
    ReadAlbum(designer, Fuzz::Bytes(data, data + size));
    const bool whole = !Fuzz::LoadFailed();
    // A partial album shows what was read before the damage.
    designer.ShowAlbum();
    if (!whole)
        return 0;
    const Fuzz::Bytes stored = Fuzz::Store([&](CArchive& ar) { designer.Document().Album->Serialize(ar); });
    Fuzz::Designer reader;
    ReadAlbum(reader, stored);
    Fuzz::Require(!Fuzz::LoadFailed(), "a stored album does not read back");
    return 0;
}
