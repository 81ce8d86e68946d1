// The page snapshots of the canvas and the undo ring built on them, the exchange of page histories with
// the album, and the rotate command.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/pageobjects/ObjectVersions.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/ProcessMemory.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int FreeZoomLevel = CEnvParam::ZoomLevelCount - 1;
constexpr UINT NoIndex = static_cast<UINT>(-1);

void CopyBackground(CResImage& target, const CResImage& source)
{
    target.Name = source.Name;
    target.ResType = source.ResType;
    target.StoreKind = source.StoreKind;
    target.PathMode = source.PathMode;
}
} // namespace

void CCanvasView::SizeUndoRing()
{
    const int slotCount = UndoLevels() + 1;
    while (UndoRing.GetSize() > slotCount)
        UndoRing.RemoveAt(UndoRing.GetUpperBound());
    while (UndoRing.GetSize() < slotCount)
        UndoRing.Add(nullptr);
}

void CCanvasView::PostUndoState(WPARAM wParam, LPARAM lParam)
{
    if (m_hosts.Parent)
        m_hosts.Parent->PostMessage(WM_UNDOSTATECHANGED, wParam, lParam);
}

std::unique_ptr<CCanvasUndo> CCanvasView::TakeSnapshot()
{
    auto snapshot = std::make_unique<CCanvasUndo>();
    CCanvasUndo& s = *snapshot;
    CopyBackground(s.Background, Background);
    s.PageMode = PageMode;
    s.ZoomLevel = ZoomLevel;
    s.ScrollX = ScrollX;
    s.ScrollY = ScrollY;
    s.SavedInt1 = SavedInt1;
    s.SavedInt2 = SavedInt2;
    s.TextStyle.Copy(CurrentStyle);
    s.PageRect = PageParams.PageRect;
    s.PageRect2 = PageParams.PageRect2;
    s.PageSizeX = PageParams.PageSizeX;
    s.PageSizeY = PageParams.PageSizeY;
    s.PageNumber = PageParams.PageNumber;
    s.SavedInt3 = BackgroundScaleIndex;
    s.MorphFlag = MorphFlag;
    s.TextEditState = TextEditState;
    CopyCaretInfo(&s.Caret, &Caret);
    s.GridLineX = GridLineX;
    s.GridLineY = GridLineY;
    s.FullPageClip = FullPageClip;

    // The snapshot holds the elements in paint order, so every element index it keeps is the index's
    // position in ZOrder; an element that is not painted has none. A deleted object is left out, as a
    // stored page leaves it out: it is never drawn, edited or restored from here (undo restores it from
    // the snapshot taken before its deletion, where it is alive), and copies of it in every later state
    // would make each step of a long session cost more time and memory than the one before.
    const int count = Elements.GetSize();
    std::vector<int> position(static_cast<size_t>(count), -1);
    int painted = 0;
    for (UINT z : ZOrder)
        if (z != NoIndex && z < static_cast<UINT>(count) && Elements[static_cast<int>(z)] &&
            !Elements[static_cast<int>(z)]->Deleted && position[z] < 0)
            position[z] = painted++;
    auto translate = [&](int index)
    { return index >= 0 && index < count ? position[static_cast<size_t>(index)] : -1; };

    s.FocusIndex = translate(FocusIndex);
    s.EditElement = translate(EditElement);
    for (UINT index : Selection)
    {
        const int translated = translate(static_cast<int>(index));
        if (translated >= 0)
            s.Selection.Add(static_cast<UINT>(translated));
    }
    for (const auto& area : ModelAreas)
        if (area)
            s.ModelAreas.Add(area->Clone());
    // Objects the page has not changed since an earlier snapshot share that snapshot's frozen copy.
    for (int slot = 0; slot < std::min(TemplateObjects.GetSize(), s.TemplateObjects.GetSize()); ++slot)
        if (CRendImage* object = TemplateObjects[slot])
            s.TemplateObjects.SetAt(slot, FreezeVersion(*object));
    for (UINT z : ZOrder)
    {
        if (z == NoIndex || z >= static_cast<UINT>(count) || position[z] != s.Elements.GetSize())
            continue;
        s.ZOrder.Add(static_cast<UINT>(s.Elements.Add(FreezeVersion(*Elements[static_cast<int>(z)]))));
    }
    return snapshot;
}

void CCanvasView::FreePage()
{
    PageBitmap.reset();
    DragSourceBitmap.reset();
    Elements.RemoveAll();
    ModelAreas.RemoveAll();
    TemplateObjects.RemoveAll();
    TemplateObjects.Add(nullptr);
    TemplateObjects.Add(nullptr);
    ZOrder.RemoveAll();
    Selection.RemoveAll();
}

void CCanvasView::ApplySnapshot(const CCanvasUndo* snapshot)
{
    ApplySnapshot(snapshot, false);
}

void CCanvasView::ApplySnapshot(const CCanvasUndo* snapshot, bool liveStatesFrozen)
{
    // Live objects still in the state of one of the snapshot's frozen copies stay on the page with their
    // renderings; only objects whose state the snapshot changes are copied and rendered again.
    std::unordered_map<const CRendImage*, std::vector<std::unique_ptr<CRendImage>>> unchanged;
    if (snapshot)
    {
        std::unordered_set<const CRendImage*> versions;
        for (const auto& version : snapshot->Elements)
            versions.insert(version.get());
        for (const auto& version : snapshot->TemplateObjects)
            versions.insert(version.get());
        const auto keep = [&](std::unique_ptr<CRendImage> live)
        {
            if (!live || live->Deleted || !live->SnapshotVersion ||
                !versions.count(live->SnapshotVersion.get()))
                return;
            if (!liveStatesFrozen && !(DigestOfState(*live) == live->SnapshotDigest))
                return;
            unchanged[live->SnapshotVersion.get()].push_back(std::move(live));
        };
        for (int i = 0; i < Elements.GetSize(); ++i)
            keep(Elements.Release(i));
        for (int slot = 0; slot < TemplateObjects.GetSize(); ++slot)
            keep(TemplateObjects.Release(slot));
    }
    const auto liveObjectOf = [this, &unchanged](const std::shared_ptr<CRendImage>& version)
    {
        const auto found = version ? unchanged.find(version.get()) : unchanged.end();
        if (found == unchanged.end() || found->second.empty())
        {
            std::unique_ptr<CRendImage> parked = TakeParkedObject(version.get());
            return parked ? std::move(parked) : ThawVersion(version);
        }
        std::unique_ptr<CRendImage> live = std::move(found->second.back());
        found->second.pop_back();
        return live;
    };

    FreePage();

    CopyBackground(Background, CResImage());
    Background.ResType = RES_MASK;
    Background.StoreKind = STORE_FILE;
    Background.PathMode = 1;
    FocusIndex = -1;
    ZoomLevel = 1;
    BackgroundScaleIndex = 1;
    ScrollPosX = 0;
    ScrollPosY = 0;
    ScrollX = 0.0f;
    ScrollY = 0.0f;
    SavedInt1 = 0;
    SavedInt2 = 3;
    TextEditState = 0;
    MorphFlag = 0;
    EditElement = -1;
    Caret.Column = 0;
    Caret.Line = 0;
    const CAlbumData* album = DocumentAlbum();
    const bool spreads = album && !album->SinglePage;
    GridLineX = static_cast<float>(PageParams.PageRect.Width()) / (spreads ? 20.0f : 10.0f);
    GridLineY = static_cast<float>(PageParams.PageRect.Height()) / 10.0f;
    FullPageClip = FALSE;
    CurrentStyle.Copy(CFontstyle());
    PageMode = 3;
    if (!snapshot)
        return;

    const CCanvasUndo& s = *snapshot;
    const RECT previousWindowRect = PageParams.PageRect2;
    PageParams.PageRect = s.PageRect;
    PageParams.PageRect2 = s.PageRect2;
    PageParams.PageSizeX = s.PageSizeX;
    PageParams.PageSizeY = s.PageSizeY;
    PageParams.PageNumber = s.PageNumber;
    PageBitmap = s.PageBitmap ? s.PageBitmap->Clone() : nullptr;
    CopyBackground(Background, s.Background);
    PageMode = s.PageMode;
    FocusIndex = s.FocusIndex;
    ZoomLevel = s.ZoomLevel;
    CurrentStyle.Copy(s.TextStyle);
    SavedInt1 = s.SavedInt1;
    SavedInt2 = s.SavedInt2;
    BackgroundScaleIndex = s.SavedInt3;
    TextEditState = s.TextEditState;
    MorphFlag = s.MorphFlag;
    EditElement = s.EditElement;
    CopyCaretInfo(&Caret, &s.Caret);
    GridLineX = s.GridLineX;
    GridLineY = s.GridLineY;
    FullPageClip = s.FullPageClip;
    ScrollX = s.ScrollX;
    ScrollY = s.ScrollY;

    Selection.Append(s.Selection);
    for (const auto& area : s.ModelAreas)
        ModelAreas.Add(area ? area->Clone() : nullptr);
    for (const auto& version : s.Elements)
        Elements.Add(liveObjectOf(version));
    ZOrder.Append(s.ZOrder);
    for (int slot = 0; slot < std::min(s.TemplateObjects.GetSize(), 2); ++slot)
        TemplateObjects.SetAt(slot, liveObjectOf(s.TemplateObjects.Share(slot)));

    RepairAppliedPage();
    if (!(PageParams.PageRect2 == previousWindowRect))
        RescalePage(TRUE);
}

void CCanvasView::RepairAppliedPage()
{
    // Page records from files are the only source of these values; the canvas indexes tables and
    // divides by what they select.
    if (ZoomLevel < 0 || ZoomLevel > FreeZoomLevel)
        ZoomLevel = 1;
    if (BackgroundScaleIndex < 0 || BackgroundScaleIndex > 3)
        BackgroundScaleIndex = 1;
    float& freeFactor = theEnvParam.ZoomFactors[FreeZoomLevel];
    if (!std::isfinite(freeFactor) || freeFactor <= 0.0f)
        freeFactor = 1.0f;

    // The paint order becomes a permutation of the elements: entries out of range or repeated are
    // dropped, elements it misses go on top in index order.
    const int count = Elements.GetSize();
    std::vector<bool> seen(static_cast<size_t>(count), false);
    CUIntArray order;
    for (UINT z : ZOrder)
        if (z < static_cast<UINT>(count) && !seen[z])
        {
            seen[z] = true;
            order.Add(z);
        }
    for (int i = 0; i < count; ++i)
        if (!seen[static_cast<size_t>(i)])
            order.Add(static_cast<UINT>(i));
    ZOrder = std::move(order);

    if (FocusIndex < -1 || FocusIndex >= count)
        FocusIndex = -1;
    if (EditElement < -1 || EditElement >= count)
        EditElement = -1;
    CUIntArray selection;
    for (UINT index : Selection)
        if (index < static_cast<UINT>(count))
            selection.Add(index);
    Selection = std::move(selection);
}

void CCanvasView::SaveUndoState(BOOL markModified)
{
    if (markModified)
    {
        PageEdited = TRUE;
        theEnvParam.DocumentEdited = 1;
        if (m_hosts.Document)
            m_hosts.Document->SetModifiedFlag(TRUE);
    }
    const int levels = UndoLevels();
    if (levels <= 0)
        return;
    SizeUndoRing();
    if (UndoIndex >= levels)
    {
        // The ring is full: the oldest state goes.
        for (int slot = 0; slot < levels - 1; ++slot)
            UndoRing.SetAt(slot, UndoRing.Release(slot + 1));
        UndoRing.SetAt(levels - 1, nullptr);
        UndoIndex = levels - 1;
    }
    UndoIndex = std::max(UndoIndex, 0);
    for (int slot = UndoIndex; slot < levels; ++slot)
        UndoRing.SetAt(slot, nullptr);
    UndoRing.SetAt(UndoIndex, TakeSnapshot());
    ++UndoIndex;
    // A deleted object is never drawn again: its rendering goes.
    for (const auto& element : Elements)
        if (element && element->Deleted)
            element->DropRenderings();
    PostUndoState(1, static_cast<LPARAM>(0xFFFF0064u));
}

void CCanvasView::Undo()
{
    SizeUndoRing();
    if (UndoIndex <= 0 || UndoIndex > UndoRing.GetSize() || !UndoRing[UndoIndex - 1])
        return;
    --UndoIndex;
    const std::shared_ptr<CCanvasUndo> restored = UndoRing.Release(UndoIndex);
    UndoRing.SetAt(UndoIndex, TakeSnapshot());
    ApplySnapshot(restored.get(), true);
    PostUndoState(MAKELONG(UndoIndex > 0 ? 1 : 0, 1), static_cast<LPARAM>(ZoomLevel) * 65536 + 100);
    RedrawPage(FALSE, TRUE, TRUE);
    UpdateScrollSizes();
    if (m_hosts.Window)
        m_hosts.Window->Invalidate();
    ToolMode = TOOL_SELECT;
}

void CCanvasView::Redo()
{
    SizeUndoRing();
    const int levels = UndoLevels();
    if (UndoIndex < 0 || UndoIndex >= levels || !UndoRing[UndoIndex])
        return;
    const std::shared_ptr<CCanvasUndo> restored = UndoRing.Release(UndoIndex);
    UndoRing.SetAt(UndoIndex, TakeSnapshot());
    ApplySnapshot(restored.get(), true);
    ++UndoIndex;
    const bool moreRedo = UndoIndex < levels && UndoRing[UndoIndex];
    PostUndoState(MAKELONG(1, moreRedo ? 1 : 0), static_cast<LPARAM>(ZoomLevel) * 65536 + 100);
    RedrawPage(FALSE, TRUE, TRUE);
    UpdateScrollSizes();
    if (m_hosts.Window)
        m_hosts.Window->Invalidate();
    ToolMode = TOOL_SELECT;
}

std::unique_ptr<PageHistory> CCanvasView::SaveUndoHistory(int* undoIndex)
{
    const int levels = UndoLevels();
    auto history = std::make_unique<PageHistory>();
    for (int i = 0; i <= levels; ++i)
        history->Add(nullptr);
    // The album and the ring share the undo states: a state never changes once taken.
    if (PageEdited)
        for (int i = 0; i < std::min(levels, UndoRing.GetSize()); ++i)
            history->SetAt(i, UndoRing.Share(i));
    if (undoIndex)
        *undoIndex = PageEdited ? UndoIndex : 0;
    history->SetAt(levels, TakeSnapshot());
    return history;
}

void CCanvasView::ParkLiveObjects()
{
    // Pages of another album are never shown again from here, and a page that belongs to another album
    // than the open one (a document opened or made since it was loaded) is not kept.
    const unsigned long long pages = DocumentPagesGeneration();
    if (pages != m_parkedPagesOf)
        m_parkedPages.clear();
    m_parkedPagesOf = pages;
    if (m_livePagesOf != pages)
        return;
    constexpr size_t ParkedPageCount = 3;
    std::unordered_map<const CRendImage*, std::unique_ptr<CRendImage>> parked;
    const auto park = [&parked](std::unique_ptr<CRendImage> live)
    {
        if (live && !live->Deleted && live->SnapshotVersion && live->CacheBitmap &&
            DigestOfState(*live) == live->SnapshotDigest)
            parked.emplace(live->SnapshotVersion.get(), std::move(live));
    };
    for (int i = 0; i < Elements.GetSize(); ++i)
        park(Elements.Release(i));
    for (int slot = 0; slot < TemplateObjects.GetSize(); ++slot)
        park(TemplateObjects.Release(slot));
    // Pages whose objects were all taken back hold nothing worth a place.
    m_parkedPages.erase(std::remove_if(m_parkedPages.begin(), m_parkedPages.end(),
                                       [](const auto& page) { return page.empty(); }),
                        m_parkedPages.end());
    if (parked.empty())
        return;
    m_parkedPages.push_front(std::move(parked));
    while (m_parkedPages.size() > ParkedPageCount)
        m_parkedPages.pop_back();
}

std::unique_ptr<CRendImage> CCanvasView::TakeParkedObject(const CRendImage* version)
{
    if (!version || DocumentPagesGeneration() != m_parkedPagesOf)
        return nullptr;
    for (auto& page : m_parkedPages)
        if (const auto found = page.find(version); found != page.end())
        {
            std::unique_ptr<CRendImage> live = std::move(found->second);
            page.erase(found);
            return live;
        }
    return nullptr;
}

void CCanvasView::LoadUndoHistory(const PageHistory* history, int undoIndex)
{
    const int levels = UndoLevels();
    ParkLiveObjects();
    UndoRing.RemoveAll();
    SizeUndoRing();
    UndoIndex = 0;
    PageEdited = FALSE;
    m_documentLoadedPosted = false;
    if (!history || history->GetSize() < levels + 1)
        ApplySnapshot(nullptr);
    else
    {
        ApplySnapshot((*history)[levels]);
        UndoIndex = std::clamp(undoIndex, 0, levels);
        for (int i = 0; i < levels; ++i)
            UndoRing.SetAt(i, history->Share(i));
    }
    // The page replaced here may have held tens of megabytes of renderings: the memory they left free
    // goes back to the system, so that page after page the process keeps only what the pages it holds
    // need.
    ReturnFreeMemory();
    m_livePagesOf = DocumentPagesGeneration();
    // The ribbon's undo and redo follow the history now in the ring, not the one it replaced.
    PostUndoState(UndoAvailability(), static_cast<LPARAM>(ZoomLevel) * 65536 + 100);
}

WPARAM CCanvasView::UndoAvailability() const
{
    const int levels = std::min(UndoLevels(), static_cast<int>(UndoRing.GetSize()));
    const bool undo = UndoIndex > 0 && UndoIndex <= levels && UndoRing[UndoIndex - 1];
    const bool redo = UndoIndex >= 0 && UndoIndex < levels && UndoRing[UndoIndex];
    return MAKELONG(undo ? 1 : 0, redo ? 1 : 0);
}

void CCanvasView::RotateFocusElement(int degrees)
{
    if (FocusIndex < 0 || FocusIndex >= Elements.GetSize())
        return;
    CRendImage* focus = Elements[FocusIndex];
    if (!focus || !focus->IsEditable())
        return;
    SaveUndoState(TRUE);
    float angle = static_cast<float>(degrees) + static_cast<float>(focus->Angle);
    angle -= static_cast<float>(static_cast<int>(angle / 360.0f)) * 360.0f;
    if (angle < 0.0f)
        angle += 360.0f;
    focus->Angle = angle;
    RedrawPage(TRUE, TRUE, TRUE);
}
