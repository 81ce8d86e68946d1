#pragma once
// What the document-reader fuzzers share: a headless designer (a document with its temporary storage and
// a canvas on silent hosts), the canvas's rendering of a page at several zooms, the records the writers
// produce as seeds, and a stop on any render that holds more pixels than its allowance.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/canvas/CanvasHosts.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/settings/DesignerDocument.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArchive;

namespace Fuzz
{

using Bytes = std::vector<std::uint8_t>;

// Called from LLVMFuzzerInitialize: sandbox folders, the offscreen application, silent message boxes.
// When the first corpus folder named on the command line is empty, the seeds are written into it.
void Initialize(int* argc, char*** argv, const std::function<std::vector<Bytes>()>& seeds);

// The bytes a storing archive writes.
Bytes Store(const std::function<void(CArchive&)>& write);

// An empty page record of 200 x 100 mm over a 400 x 200 page rectangle, at the fitting zoom level.
std::unique_ptr<CCanvasUndo> EmptyPage();
// Puts the page in the album's slot as its current state.
void PutPage(CAlbumData& album, int slot, std::unique_ptr<CCanvasUndo> page);

// A sound page of every kind of page object (a picture from the document's storage, a vector shape, a
// compound shape, a comic, word art, a text box, a group, a calendar block and a template area).
std::unique_ptr<CCanvasUndo> SamplePage(DesignerDocument& doc);
// The page objects of SamplePage one by one.
std::vector<std::unique_ptr<CRendImage>> SampleObjects(DesignerDocument& doc);
// Small pages for seeds: one for each sample object, the first with the template area too.
std::vector<std::unique_ptr<CCanvasUndo>> SamplePages(DesignerDocument& doc);
// An album of single 200 x 100 mm pages (pageCount of them), with no page records.
std::unique_ptr<CAlbumData, AlbumDeleter> EmptyAlbum(int pageCount);

// The designer: a document (its album empty until a reader fills it) and a canvas on silent hosts. Each
// fuzz input gets a new one, so that nothing of one input reaches the next; the documents and their
// storage (slow to create) are kept, and given back with a new album, the header strings they were made
// with and only the sample picture in their storage.
class Designer
{
public:
    Designer();
    ~Designer();
    Designer(const Designer&) = delete;
    Designer& operator=(const Designer&) = delete;

    DesignerDocument& Document() { return *m_document; }
    CCanvasView& Canvas() { return *m_canvas; }

    // Opens the album's page in the canvas as the main view does, lays it out, draws, hit-tests and
    // outputs it at several zooms, and takes it back as the document keeps it before a save.
    void ShowPage(int page);
    // Every page of the album that holds a record, shown as ShowPage shows it.
    void ShowAlbum();

private:
    struct Hosts;
    std::unique_ptr<Hosts> m_hosts;
    DesignerDocument* m_document = nullptr;
    std::unique_ptr<CCanvasView> m_canvas;
    DesignerDocument* m_savedDocument = nullptr;
};

// The load-error flag and the stream renames cleared, as a reader starts.
void ResetLoadState();
// TRUE when the last load set the load-error flag.
bool LoadFailed();

// Stops the fuzzer (a finding) when the invariant does not hold.
void Require(bool invariant, const char* what);

} // namespace Fuzz

// Defines the fuzzer's initialisation with the function that makes its seeds.
#define VELMO_FUZZ_SEEDS(seeds)                                                                              \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                             \
    {                                                                                                        \
        Fuzz::Initialize(argc, argv, seeds);                                                                 \
        return 0;                                                                                            \
    }
