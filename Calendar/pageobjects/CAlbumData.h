#pragma once
// CAlbumData: the root of a document's content: page size and resolution, title and layout, and one
// page slot per page (or per two-page spread). Each slot holds a history of page records whose last
// entry is the current state of that page; the canvas stores the open page into its slot and takes it
// back on page changes. The document writes the album directly after its own header.

#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

#include <memory>
#include <vector>

// One page slot's history: theEnvParam.UndoLevels + 1 entries, null while empty; the last entry is the
// current page.
using PageHistory = CSharedObArray<CCanvasUndo>;

class CAlbumData : public CObject
{
    DECLARE_RUNTIME_CLASS(CAlbumData)

public:
    // Pages of 290 x 210 mm at 300 dpi, one page slot with an empty history.
    CAlbumData();
    ~CAlbumData() override;
    CAlbumData(const CAlbumData&) = delete;
    CAlbumData& operator=(const CAlbumData&) = delete;

    // Frees every slot and makes the slots of PageCount and SinglePage, each with an empty history.
    void ResetPages();
    // Frees every history and empties the slot list.
    void FreePages();
    // A number that tells the pages of this album apart from those of every album made before and from
    // its own pages before they were last reset (New and a new canvas size reset them in place): the
    // canvas keeps the pages it showed only for the pages of this number.
    unsigned long long PagesGeneration() const { return m_pagesGeneration; }
    // The album record with the current page of every slot, both directions. Reads the current header
    // and the older ones (1.05 and up); a header that stops short or holds values no album has is a
    // format error, and the album keeps none of it. Nothing escapes: a failure shows its message once
    // and sets theEnvParam.LoadError; the pages read completely before it stay.
    void Serialize(CArchive& ar) override;
    // Whether the last read reached the end of the record. A read that stopped inside it (a short or
    // damaged header or page) leaves the archive somewhere in the record, and nothing after the record
    // can be read. A record read to its end may still hold pages whose readers flagged damage.
    bool ReadToEnd() const { return m_readToEnd; }
    // The slot takes the history (the album owns it from now); a slot past the last page discards it.
    // A negative slot, or one beyond the slot list, raises CArchiveException(badIndex).
    void SetPageHistory(int slot, std::unique_ptr<PageHistory> history);
    // The last slot index: PageCount - 1, or PageCount / 2 + 1 for spreads.
    int LastSlot() const;

    // The pictures the document embeds: the current page of every slot.
    void CollectResources(CStringArray& names, CUIntArray& storeKinds) const;
    // Renames in every page of every history, undo states included.
    void RenameResources(CStringArray& oldNames, CStringArray& newNames);

    // Canvas size of a page in millimetres; page -1 is the open document's current page. The cover
    // (page 0) carries the spine and its margins unless LayoutMode is 6.
    SizeF GetPageCanvasSize(int page) const;

    // 6: the cover has no margins and no spine; 1 and 2 take the cover margin from CoverMarginAlt; in
    // mode 1 spreads are never split into halves.
    int LayoutMode = 1;
    CString AlbumKind;
    float PageWidth = 290.0f;
    float PageHeight = 210.0f;
    POINT Origin;
    int CoverMargin = 0;
    int CoverMarginAlt = 0;
    int SpineWidth = 0;
    int PageCount = 1;
    float DpiX = 300.0f;
    float DpiY = 300.0f;
    CString Title;
    int Option = 1;
    // One history per page slot, null where a slot has none.
    std::vector<std::unique_ptr<PageHistory>> PageHistories;
    // Per page slot, the canvas's undo position in that slot's history; not stored.
    CUIntArray PageFlags;
    CString Text1;
    CString Text2;
    // The canvas clips the objects of inner spread pages to their half page.
    BOOL SplitSpreads = FALSE;
    // 1 one page per slot; 0 two-page spreads.
    BOOL SinglePage = TRUE;

private:
    void Store(CArchive& ar);
    void Load(CArchive& ar);
    // Reads the pages that follow the header, each into its slot; pages of the older layout also report
    // progress.
    void LoadPages(CArchive& ar, bool oldLayout);

    bool m_readToEnd = false;
    unsigned long long m_pagesGeneration = 0;
};

// A history of theEnvParam.UndoLevels + 1 empty entries.
std::unique_ptr<PageHistory> MakeEmptyHistory();
// A new album for a document (the document's pointer deletes it here, where its class is complete).
std::unique_ptr<CAlbumData, AlbumDeleter> MakeAlbumData();
