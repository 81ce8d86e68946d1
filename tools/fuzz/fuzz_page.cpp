// A page record (CCanvasUndo) as the album reader reads it. A page that reads is shown by the canvas,
// saved within its album and read back.

#include "tools/fuzz/FuzzSupport.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"

namespace
{

std::vector<Fuzz::Bytes> Seeds()
{
    Fuzz::Designer designer;
    std::vector<Fuzz::Bytes> seeds;
    for (const auto& page : Fuzz::SamplePages(designer.Document()))
        seeds.push_back(Fuzz::Store([&](CArchive& ar) { page->Serialize(ar); }));
    const std::unique_ptr<CCanvasUndo> empty = Fuzz::EmptyPage();
    seeds.push_back(Fuzz::Store([&](CArchive& ar) { empty->Serialize(ar); }));
    return seeds;
}

Fuzz::Bytes StoreAlbum(CAlbumData& album)
{
    return Fuzz::Store([&](CArchive& ar) { album.Serialize(ar); });
}

} // namespace

VELMO_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Designer designer;
    Fuzz::ResetLoadState();
    auto page = std::make_unique<CCanvasUndo>();
    try
    {
        CMemFile file(Fuzz::Bytes(data, data + size));
        CArchive ar(&file, CArchive::load);
        page->Serialize(ar);
    }
    catch (const CException&)
    {
        // The reader has shown its message and ends the load.
        Fuzz::Require(Fuzz::LoadFailed(), "a page record ends the load without its load error");
    }
    // The album drops a page that failed, with its message.
    if (Fuzz::LoadFailed())
        return 0;
    page->MakeLibraryNamesRelative(theEnvParam.ProgramFolder);
    CAlbumData& album = *designer.Document().Album;
    Fuzz::PutPage(album, 0, std::move(page));
    designer.ShowPage(0);

    const Fuzz::Bytes stored = StoreAlbum(album);
    Fuzz::Designer reader;
    Fuzz::ResetLoadState();
    {
        CMemFile file(stored);
        CArchive ar(&file, CArchive::load);
        reader.Document().Album->Serialize(ar);
    }
    Fuzz::Require(!Fuzz::LoadFailed(), "a stored page does not read back");
    reader.ShowPage(0);
    return 0;
}
