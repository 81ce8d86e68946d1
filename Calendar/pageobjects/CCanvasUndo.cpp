/*
 * Turns one page of the album into an archive record and back, and makes the cheap copies that
 * undo relies on. Serialize hands over to Store or Load and, once either succeeds, works out the
 * links between pictures and model areas anew. Load first finds the layout from the leading
 * string, reads the geometry and checks it, and only then reads the objects, the paint order, the
 * areas and the templates. Page objects may be shared between records, so the methods that alter
 * one go through OwnObject first. Loading also reads and may change the free zoom factor in
 * theEnvParam, which lies outside the page.
 */
#include "Calendar/pageobjects/CCanvasUndo.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/RecordErrors.h"
#include "Calendar/settings/RenderAllowance.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

IMPLEMENT_RUNTIME_CLASS(CCanvasUndo, CObject, 1)

namespace
{
// Last entry of the zoom table, the one entry that Load may overwrite with a factor from the
// record.
constexpr int FreeZoomLevel = CEnvParam::ZoomLevelCount - 1;
// Rulers take this many view pixels above and left of the page.
constexpr int RulerSize = 20;

// The layouts of the page record, by the string it starts with.
enum class PageLayout
{
    // No marker at all: the first string is already the background's file name.
    Unmarked,
    Marked,   // "$$"
    Version1, // "$$V1"
    Version2, // "$$V2"
    Version3  // "$$V3", the one written
};

// Only exact matches count. Any other string gives Unmarked, and Load then uses that same string
// as the background file name, so it must not be thrown away after this call.
PageLayout LayoutOf(const CString& marker)
{
    if (marker == "$$V3")
        return PageLayout::Version3;
    if (marker == "$$V2")
        return PageLayout::Version2;
    if (marker == "$$V1")
        return PageLayout::Version1;
    if (marker == "$$")
        return PageLayout::Marked;
    return PageLayout::Unmarked;
}

// A level outside the table falls back to the free factor, so Store can pass ZoomLevel without
// checking it.
float ZoomFactorOf(int level)
{
    return theEnvParam.ZoomFactors[level >= 0 && level < CEnvParam::ZoomLevelCount ? level : FreeZoomLevel];
}

// Older pages stored the text colour as 0xAARRGGBB.
void ApplyStoredTextColor(CFontstyle& style, DWORD argb)
{
    // Swaps red and blue and drops the alpha: 0x80FF2010 becomes 0x001020FF.
    style.FillColor = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
    // The style holds a transparency percentage, the old record an alpha byte.
    const int alpha = static_cast<int>(argb >> 24);
    // The integer division rounds the opacity down: alpha 128 gives 100 - 50 = 50, alpha 255 gives
    // 0 and alpha 0 gives 100.
    style.FillTransparency = 100 - alpha * 100 / 255;
}
// right - left of a stored rectangle, kept within what a LONG holds (a damaged record may hold anything).
LONG ExtentOf(LONG low, LONG high)
{
    // Subtracted in 64 bits because two LONGs can lie further apart than a LONG can hold:
    // -2000000000 to 2000000000 is 4000000000, which the clamp brings down to 1073741823.
    const long long extent = static_cast<long long>(high) - low;
    // Half the 32-bit range leaves room for what Load does next: taking std::abs and adding the
    // ruler width cannot overflow.
    return static_cast<LONG>(std::clamp<long long>(extent, INT32_MIN / 2, INT32_MAX / 2));
}
} // namespace

CCanvasUndo::CCanvasUndo()
{
    // The slots must exist from the start, since Clone fills only slots the new record already
    // has.
    TemplateObjects.Add(nullptr);
    TemplateObjects.Add(nullptr);
}

CCanvasUndo::~CCanvasUndo() = default;

// Decides both which objects are stored and their new numbers: the position in the result is the
// index after reading. With three elements, element 0 deleted and a ZOrder of 2, 0, 2, 5, the
// result is just 2.
std::vector<int> CCanvasUndo::WrittenElements() const
{
    std::vector<int> written;
    std::vector<bool> taken(static_cast<size_t>(Elements.GetSize()), false);
    for (const UINT entry : ZOrder)
    {
        // ZOrder holds unsigned values, so a stored -1 comes back as a huge number; the cast makes
        // it negative again and the range test below drops it.
        const int z = static_cast<int>(entry);
        if (z < 0 || z >= Elements.GetSize() || !Elements[z] || Elements[z]->Deleted)
            continue;
        // An object listed twice would be stored as a back-reference, which no reader accepts.
        if (taken[static_cast<size_t>(z)])
            continue;
        taken[static_cast<size_t>(z)] = true;
        written.push_back(z);
    }
    return written;
}

void CCanvasUndo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        Store(ar);
        LinkModelAreas();
        return;
    }
    // Format errors found by Load itself and errors from the records nested in it both end up
    // here, so the message is chosen in one place.
    try
    {
        Load(ar);
    }
    catch (const CFileException& e)
    {
        EndLoadAfterMessage(e.m_cause == CFileException::diskFull ? "硬盘空间不足!"
                                                                  : "文件格式出错，请确认后再试。");
    }
    catch (const CArchiveException& e)
    {
        // Cause none means that a nested record has already shown its message; the empty text
        // keeps a second one from appearing.
        EndLoadAfterMessage(e.m_cause != CArchiveException::none ? "页面格式错误!" : "");
    }
    LinkModelAreas();
}

void CCanvasUndo::Store(CArchive& ar)
{
    // Taken once and used for the focus, the objects and the order, so that the three agree. The
    // record in memory keeps its own numbering and its deleted objects.
    const std::vector<int> written = WrittenElements();
    // The focus is stored as the index the focus object will have when the page is read back.
    int focus = -1;
    // With written elements 4, 1, 3 and FocusIndex 3 the stored focus is 2. A focus on an object
    // that is not written stays -1.
    for (size_t i = 0; i < written.size(); ++i)
        if (written[i] == FocusIndex)
            focus = static_cast<int>(i);

    // From here on the order and types of the values must match the Version3 branch of Load, as
    // the record has no field names or lengths.
    ar << CString("$$V3");
    ar << PageMode << SavedInt1 << focus << SavedInt3 << ZoomLevel;
    ar << ScrollX << ScrollY << PageRect << PageSizeX << PageSizeY;
    // The factor is written for every level to keep the layout fixed; Load applies it only for the
    // free level or a level out of range.
    ar << ZoomFactorOf(ZoomLevel) << FullPageClip;
    Background.Serialize(ar);
    TextStyle.Serialize(ar);

    // Written by hand because objects are left out and reordered, yet in the form that
    // Elements.Serialize reads: a count, then the objects.
    ar.WriteCount(written.size());
    for (const int z : written)
        ar.WriteObject(Elements[z]);
    // Written in paint order, the stored order is the identity.
    const int count = static_cast<int>(written.size());
    // A plain int, unlike the count before the objects; Load reads it back as an int.
    ar << count;
    for (int i = 0; i < count; ++i)
        ar << i;

    ModelAreas.Serialize(ar);
    // Two entries are written even if a slot is missing, with null in its place, so left and right
    // keep their positions.
    ar.WriteCount(2);
    for (int i = 0; i < 2; ++i)
        ar.WriteObject(i < TemplateObjects.GetSize() ? TemplateObjects[i] : nullptr);
}

void CCanvasUndo::Load(CArchive& ar)
{
    CString marker;
    ar >> marker;
    // Every later choice of which fields to read depends on this value; a wrong layout would shift
    // all the reads that follow.
    const PageLayout layout = LayoutOf(marker);

    CString backgroundFile;
    DWORD textColor = 0;
    float zoomFactor = 0.0f;
    int scrollPixelY = 0;
    int scrollPixelX = 0;
    if (layout == PageLayout::Version3)
    {
        ar >> PageMode >> SavedInt1 >> FocusIndex >> SavedInt3 >> ZoomLevel;
        ar >> ScrollX >> ScrollY >> PageRect >> PageSizeX >> PageSizeY;
        ar >> zoomFactor >> FullPageClip;
        Background.Serialize(ar);
        TextStyle.Serialize(ar);
    }
    else
    {
        // Unmarked has already consumed the file name as its marker, so reading another string
        // here would take the next field's bytes.
        if (layout == PageLayout::Unmarked)
            backgroundFile = marker;
        else
            ar >> backgroundFile;
        // The older layouts hold no PageMode, which therefore keeps the value the object had
        // before loading.
        ar >> SavedInt1 >> FocusIndex >> SavedInt3 >> ZoomLevel;
        // Unmarked stores the vertical position first and in whole pixels; they are converted
        // further down, once zoom and page size are known.
        if (layout == PageLayout::Unmarked)
            ar >> scrollPixelY >> scrollPixelX;
        else
            ar >> ScrollX >> ScrollY;
        ar >> PageRect >> PageSizeX >> PageSizeY >> textColor;
        if (layout == PageLayout::Version1 || layout == PageLayout::Version2)
            ar >> zoomFactor;
        if (layout == PageLayout::Version2)
            ar >> FullPageClip;
        ApplyStoredTextColor(TextStyle, textColor);
    }

    const bool outOfRange = ZoomLevel < 0 || ZoomLevel > FreeZoomLevel;
    // These two layouts carry no factor, so an unusable level falls back to the free factor
    // already in theEnvParam.
    if (layout == PageLayout::Unmarked || layout == PageLayout::Marked)
    {
        if (outOfRange)
            ZoomLevel = FreeZoomLevel;
    }
    else if (outOfRange || ZoomLevel == FreeZoomLevel)
    {
        // The level is set before the factor is tested, so ZoomLevel is a valid table index from
        // here on even if the factor is rejected.
        ZoomLevel = FreeZoomLevel;
        // A damaged factor would leave the canvas without a usable scale.
        if (std::isfinite(zoomFactor) && zoomFactor > 0.0f)
            theEnvParam.ZoomFactors[FreeZoomLevel] = zoomFactor;
    }

    // Taken while PageRect still holds the stored rectangle; it is rebuilt from these two extents
    // further down.
    const LONG width = ExtentOf(PageRect.left, PageRect.right);
    const LONG height = ExtentOf(PageRect.top, PageRect.bottom);
    if (layout == PageLayout::Unmarked)
    {
        // The scroll position was kept in view pixels; it becomes the page point at the view's centre.
        const float zoom = theEnvParam.ZoomFactors[ZoomLevel];
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // With width 400, scroll 100, zoom 1.5 and PageSizeX 200 this gives (200 + 100) / 1.5 /
        // 400 * 200 = 100. A zero width gives 0 instead of a division by zero.
        ScrollX = width != 0 ? (w * 0.5f + static_cast<float>(scrollPixelX)) / zoom / w * PageSizeX : 0.0f;
        ScrollY = height != 0 ? (h * 0.5f + static_cast<float>(scrollPixelY)) / zoom / h * PageSizeY : 0.0f;
    }
    // The page rectangle, zoom, page size and scroll point become the canvas's pixels: a page or zoom
    // beyond what any page renders, or a size or point that is not a number, is damage. (A free factor
    // that is not a number was left out above.)
    if (zoomFactor > MaxRenderSide || std::abs(width) > MaxRenderSide || std::abs(height) > MaxRenderSide ||
        !IsStoredExtent(PageSizeX) || !IsStoredExtent(PageSizeY) || !IsStoredExtent(ScrollX) ||
        !IsStoredExtent(ScrollY))
        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);

    Elements.Serialize(ar);
    // Can only be checked once the elements are read, as their number sets the upper limit.
    if (FocusIndex < -1 || FocusIndex >= Elements.GetSize())
        FocusIndex = -1;
    ConvertLegacyTexts();

    // The stored position is dropped and only the size kept. With rulers, 800 by 600 gives
    // PageRect 20, 20, 820, 620 and PageRect2 0, 0, 820, 620, so PageRect still measures 800 by
    // 600.
    PageRect = RECT{0, 0, width, height};
    if (theEnvParam.ShowRulers)
    {
        PageRect = RECT{RulerSize, RulerSize, width + RulerSize, height + RulerSize};
        PageRect2 = RECT{0, 0, width + RulerSize, height + RulerSize};
    }
    else
    {
        PageRect2 = RECT{0, 0, width, height};
    }

    int orderCount = 0;
    ar >> orderCount;
    // Must come before the cast below, where a negative count would turn into an enormous unsigned
    // one.
    if (orderCount < 0)
        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    ar.CheckAvailable(static_cast<ULONGLONG>(orderCount), sizeof(int));
    ZOrder.RemoveAll();
    for (int i = 0; i < orderCount; ++i)
    {
        int z = 0;
        ar >> z;
        ZOrder.Add(static_cast<UINT>(z));
    }

    // Filled only by the older layouts, which name a background file relative to the program
    // folder; a Version3 page has read its whole Background record already.
    if (!backgroundFile.IsEmpty())
    {
        Background.Name = theEnvParam.ProgramFolder + backgroundFile;
        Background.ResType = RES_BACKGROUND;
        Background.StoreKind = STORE_FILE;
        Background.PathMode = 1;
    }

    ModelAreas.RemoveAll();
    for (int i = 0; i < TemplateObjects.GetSize(); ++i)
        TemplateObjects.SetAt(i, nullptr);
    ModelAreas.Serialize(ar);
    TemplateObjects.Serialize(ar);
    // The canvas relies on exactly two template slots.
    while (TemplateObjects.GetSize() < 2)
        TemplateObjects.Add(nullptr);
    // Surplus entries go from the end, so slots 0 and 1, left and right, keep their objects.
    while (TemplateObjects.GetSize() > 2)
        TemplateObjects.RemoveAt(TemplateObjects.GetUpperBound());
}

// Each replacement takes the index of the object it replaces, so FocusIndex and the paint order
// stay valid. The word art is built while the array still holds the old object, which it reads
// from.
void CCanvasUndo::ConvertLegacyTexts()
{
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        // By class, not by the stored kind code: only a legacy text object can be converted.
        const auto* legacy = dynamic_cast<const CTextImage*>(Elements[i]);
        if (legacy)
            Elements.SetAt(i, std::make_unique<CArtfont>(legacy));
    }
}

void CCanvasUndo::LinkModelAreas()
{
    // Page units per pixel of the page rectangle. A damaged page without height (or size) gives no usable
    // scale: its pictures then belong to no area.
    const LONG height = ExtentOf(PageRect.top, PageRect.bottom);
    // A page size of 300 over 600 pixels gives k = 0.5. Only the height is used, and the one scale
    // serves both axes.
    const float k = height != 0 ? PageSizeY / static_cast<float>(height) : 0.0f;
    const bool scaled = std::isfinite(k) && k != 0.0f;
    for (auto& element : Elements)
    {
        if (!element)
            continue;
        // Stays -1 for anything but a picture, so a link left from earlier is cleared too.
        int linked = -1;
        if (element->Kind == KIND_PICTURE && scaled)
        {
            const RectF& frame = element->Frame;
            const float cx = frame.X + frame.Width * 0.5f;
            const float cy = frame.Y + frame.Height * 0.5f;
            for (int i = 0; i < ModelAreas.GetSize(); ++i)
            {
                const CModelArea* area = ModelAreas[i];
                if (!area || area->Locked)
                    continue;
                // Dividing by k brings the area's centre into the units of the picture's frame: at
                // k = 0.5 a centre at 100 becomes 200, and a picture centred at 200.5 on the same
                // height is near enough.
                const float ax = (area->Frame.X + area->Frame.Width * 0.5f) / k;
                const float ay = (area->Frame.Y + area->Frame.Height * 0.5f) / k;
                const float dx = ax - cx;
                const float dy = ay - cy;
                if (std::sqrt(dx * dx + dy * dy) < 1.0f)
                {
                    linked = i;
                    break;
                }
            }
        }
        // Compared first so that an object whose link has not changed stays shared instead of
        // being copied for nothing.
        if (element->ModelAreaIndex != linked)
            OwnObject(element)->ModelAreaIndex = linked;
    }
}

// Copy on write: a use count above 1 means something else holds the object too, so this slot gets
// a clone and the other holders keep the old state. Change the object through the returned
// pointer, as one fetched earlier may still refer to the shared object.
CRendImage* CCanvasUndo::OwnObject(std::shared_ptr<CRendImage>& slot)
{
    if (slot && slot.use_count() > 1)
        slot = slot->Clone();
    return slot.get();
}

std::unique_ptr<CCanvasUndo> CCanvasUndo::Clone() const
{
    // The copy constructor is deleted, so fields are carried over one by one; a field added to the
    // class must be added here too, or copies silently hold its default.
    auto copy = std::make_unique<CCanvasUndo>();
    if (PageBitmap)
        copy->PageBitmap = PageBitmap->Clone();
    copy->Background = Background;
    copy->PageMode = PageMode;
    copy->FocusIndex = FocusIndex;
    copy->ZoomLevel = ZoomLevel;
    copy->ScrollX = ScrollX;
    copy->ScrollY = ScrollY;
    copy->SavedInt1 = SavedInt1;
    copy->SavedInt2 = SavedInt2;
    copy->TextStyle.Copy(TextStyle);
    copy->PageRect = PageRect;
    copy->PageRect2 = PageRect2;
    copy->PageSizeX = PageSizeX;
    copy->PageSizeY = PageSizeY;
    copy->PageNumber = PageNumber;
    copy->SavedInt3 = SavedInt3;
    copy->MorphFlag = MorphFlag;
    copy->TextEditState = TextEditState;
    copy->EditElement = EditElement;
    copy->Caret = Caret;
    copy->GridLineX = GridLineX;
    copy->GridLineY = GridLineY;
    copy->FullPageClip = FullPageClip;
    copy->Selection.Copy(Selection);
    for (const auto& area : ModelAreas)
        if (area)
            copy->ModelAreas.Add(area->Clone());
    // Shares the object, as is done for the elements below; the raised use count is what makes
    // OwnObject copy it before a later change in either record.
    for (int i = 0; i < TemplateObjects.GetSize() && i < copy->TemplateObjects.GetSize(); ++i)
        copy->TemplateObjects.SetAt(i, TemplateObjects.Share(i));
    for (const auto& element : Elements)
        if (element)
            copy->Elements.Add(element);
    copy->ZOrder.Copy(ZOrder);
    return copy;
}

// Only reads, so shared objects are visited in place without OwnObject. A new member that holds
// resources has to be added here and in the two methods below.
void CCanvasUndo::CollectResources(CStringArray& names, CUIntArray& storeKinds) const
{
    Background.CollectResource(names, storeKinds);
    TextStyle.Texture.CollectResource(names, storeKinds);
    for (const auto& element : Elements)
        if (element)
            element->CollectResources(names, storeKinds);
    for (const auto& area : ModelAreas)
        if (area)
            area->CollectResources(names, storeKinds);
    for (const auto& templateObject : TemplateObjects)
        if (templateObject)
            templateObject->CollectResources(names, storeKinds);
}

void CCanvasUndo::RenameResources(CStringArray& oldNames, CStringArray& newNames)
{
    Background.RenameResource(oldNames, newNames);
    TextStyle.Texture.RenameResource(oldNames, newNames);
    // Shared elements are replaced by copies before renaming, so undo states that hold the same
    // objects keep the old names. Model areas belong to this record alone and are changed in
    // place.
    for (auto& element : Elements)
        if (element)
            OwnObject(element)->RenameResources(oldNames, newNames);
    for (const auto& area : ModelAreas)
        if (area)
            area->RenameResources(oldNames, newNames);
    for (auto& templateObject : TemplateObjects)
        if (templateObject)
            OwnObject(templateObject)->RenameResources(oldNames, newNames);
}

void CCanvasUndo::MakeLibraryNamesRelative(const CString& folder)
{
    Background.MakeLibraryNameRelative(folder);
    TextStyle.Texture.MakeLibraryNameRelative(folder);
    // The same split as in RenameResources: shared objects are copied before the change, owned
    // areas are not.
    for (auto& element : Elements)
        if (element)
            OwnObject(element)->MakeLibraryNamesRelative(folder);
    for (const auto& area : ModelAreas)
        if (area)
            area->MakeLibraryNamesRelative(folder);
    for (auto& templateObject : TemplateObjects)
        if (templateObject)
            OwnObject(templateObject)->MakeLibraryNamesRelative(folder);
}
