// A whole ".cal" container (header strings, thumbnail, album, picture streams) as Open reads it. What
// was read is shown page by page by the canvas; a document that loaded is saved and opened again.

#include "tools/fuzz/FuzzSupport.h"

#include "Calendar/shell/CalDocumentFile.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"

namespace
{

// The format number that the reader hands back is dropped here, so a later save starts from 0
// whatever the input held.
CalLoadResult ReadContainer(Fuzz::Designer& designer, const Fuzz::Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    int formatNumber = 0;
    return ReadCalContainer(ar, designer.Document(), formatNumber);
}

Fuzz::Bytes WriteContainer(Fuzz::Designer& designer, bool renderThumbnail)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        int formatNumber = 0;
        CCanvasView& canvas = designer.Canvas();
        // The callback supplies the thumbnail. Seeds ask for none and get null, so no page is
        // rendered for them; the save after a successful load renders one through the canvas.
        WriteCalContainer(ar, designer.Document(), formatNumber,
                          [&](int width, int height) -> std::unique_ptr<Gdiplus::Bitmap>
                          {
                              if (!renderThumbnail)
                                  return nullptr;
                              return canvas.RenderPageBitmap(width, height, FALSE, FALSE);
                          });
        // The archive buffers what it is given, so it has to be closed before the bytes are taken
        // from the file, or the tail of the container could be missing.
        ar.Close();
    }
    return file.Bytes();
}

std::vector<Fuzz::Bytes> Seeds()
{
    std::vector<Fuzz::Bytes> seeds;
    Fuzz::Designer designer;
    for (auto& page : Fuzz::SamplePages(designer.Document()))
    {
        // A new album for each seed keeps it to a single page record, in the middle one of three
        // slots.
        designer.Document().Album = Fuzz::EmptyAlbum(3);
        Fuzz::PutPage(*designer.Document().Album, 1, std::move(page));
        seeds.push_back(WriteContainer(designer, false));
    }
    return seeds;
}

} // namespace

VELMO_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Designer designer;
    const CalLoadResult result = ReadContainer(designer, Fuzz::Bytes(data, data + size));
    if (result == CalLoadResult::Failed)
        return 0;
    designer.ShowAlbum();
    // A result that is neither Failed nor Loaded still has its pages shown, but is not held to the
    // save and reopen check.
    if (result != CalLoadResult::Loaded)
        return 0;
    const Fuzz::Bytes stored = WriteContainer(designer, true);
    Fuzz::Designer reader;
    Fuzz::Require(ReadContainer(reader, stored) == CalLoadResult::Loaded, "a saved document does not open");
    reader.ShowAlbum();
    return 0;
}
