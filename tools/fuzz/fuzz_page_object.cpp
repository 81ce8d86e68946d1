// One page object read from an archive in its object form (class tag, then the record), as a paste and
// the page reader take it. What is read is placed on a page, shown by the canvas, saved and read back.

#include "tools/fuzz/FuzzSupport.h"

#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"

namespace
{

std::vector<Fuzz::Bytes> Seeds()
{
    Fuzz::Designer designer;
    std::vector<Fuzz::Bytes> seeds;
    for (const auto& object : Fuzz::SampleObjects(designer.Document()))
        seeds.push_back(Fuzz::Store([&](CArchive& ar) { ar.WriteObject(object.get()); }));
    return seeds;
}

// The object read from the bytes, or null when the reader refused them.
std::unique_ptr<CRendImage> ReadObject(const Fuzz::Bytes& bytes)
{
    Fuzz::ResetLoadState();
    try
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<CRendImage> object = ar.ReadObjectOf<CRendImage>();
        return Fuzz::LoadFailed() ? nullptr : std::move(object);
    }
    catch (const CException&)
    {
        return nullptr;
    }
}

} // namespace

VELMO_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Designer designer;
    std::unique_ptr<CRendImage> object = ReadObject(Fuzz::Bytes(data, data + size));
    if (!object)
        return 0;
    // Its copy and its record, before the canvas lays it out.
    std::unique_ptr<CRendImage> copy = object->Clone();
    const Fuzz::Bytes stored = Fuzz::Store([&](CArchive& ar) { ar.WriteObject(object.get()); });

    std::unique_ptr<CCanvasUndo> page = Fuzz::EmptyPage();
    page->ZOrder.Add(static_cast<UINT>(page->Elements.Add(std::move(object))));
    if (copy)
        page->ZOrder.Add(static_cast<UINT>(page->Elements.Add(std::move(copy))));
    Fuzz::PutPage(*designer.Document().Album, 0, std::move(page));
    designer.ShowPage(0);

    // What the program writes, it reads back.
    std::unique_ptr<CRendImage> again = ReadObject(stored);
    Fuzz::Require(again != nullptr, "a stored page object does not read back");
    const Fuzz::Bytes restored = Fuzz::Store([&](CArchive& ar) { ar.WriteObject(again.get()); });
    std::unique_ptr<CRendImage> third = ReadObject(restored);
    Fuzz::Require(third != nullptr, "a stored page object does not read back the second time");
    return 0;
}
