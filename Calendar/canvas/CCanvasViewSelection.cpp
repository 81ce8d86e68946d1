// Selection, focus and hit-testing: which object a page point means, which of the focus object's handles
// it presses and so which drag starts. Every hit test works on the stored frames and angles only, so it
// is cheap enough for every mouse move.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Bitmap.h"

#include <cmath>

namespace
{
// Positions in the paint order are compared by their first occurrence; -1 when absent.
int ZOrderPosition(const CUIntArray& order, int index)
{
    for (int i = 0; i < order.GetSize(); ++i)
        if (static_cast<int>(order[i]) == index)
            return i;
    return -1;
}

// The square of half side r around (cx, cy), its left and top sides included.
bool InHandleSquare(PointF u, float cx, float cy, float r)
{
    return u.X >= cx - r && u.X < cx + r && u.Y >= cy - r && u.Y < cy + r;
}

CCartoonImage* AsComic(CRendImage* object)
{
    return object && object->Kind == KIND_CARTOON ? dynamic_cast<CCartoonImage*>(object) : nullptr;
}

// The drags of a comic's parts, during which the parts are not hit-tested again.
bool IsComicDrag(int mode)
{
    // The range test relies on the enum order: a value placed between DRAG_PART_HANDLE and
    // DRAG_PART_POINT counts as a comic drag too.
    return (mode >= DRAG_PART_HANDLE && mode <= DRAG_PART_POINT) || mode == CLICK_PART_KNOB ||
           mode == DRAG_PART;
}

bool Near(float a, float b, float d)
{
    return std::fabs(a - b) < d;
}

// A thin shape is hit on its line from (x, y) to (x + w, y + h) only: its end corners, or between the
// ends and within 4 page units of the line.
int HitThinLine(const RectF& f, PointF u, float d)
{
    const float x = f.X, y = f.Y, w = f.Width, h = f.Height;
    if (Near(x, u.X, d) && Near(y, u.Y, d))
        return HIT_CORNER_TL;
    if (Near(x + w, u.X, d) && Near(y + h, u.Y, d))
        return HIT_CORNER_BR;
    // The ends are on opposite sides of one of the two diagonals through the point when a product
    // is negative. Two are needed because a line running along one diagonal gives no sign change
    // on it. For a line from (0, 0) to (100, 0) and the point (50, 3), between1 is -53 * 47, so
    // the point is between the ends.
    const double between1 = (double(x - u.X) + (y - u.Y)) * (double(x + w - u.X) + (y + h - u.Y));
    const double between2 = (double(y - u.Y) - (x - u.X)) * (double(y + h - u.Y) - (x + w - u.X));
    const bool between = between1 < -1e-7 || between2 < -1e-8;
    bool nearLine = false;
    // A line with no width has no slope, so it is tested by horizontal distance instead.
    if (std::fabs(w) > 1e-7f)
    {
        const double m = double(h) / w;
        auto lineY = [&](double X) { return y + m * (X - x); };
        // The point is near when a diagonal of the 8-unit square around it crosses the line. With
        // the line at y = 0, a point at y = 3 gives 7 * -1 and hits; at y = 5 both products are 9
        // and it misses. Unlike d, this reach does not change with the zoom.
        nearLine = (u.Y + 4 - lineY(u.X + 4)) * (u.Y - 4 - lineY(u.X - 4)) < -1e-7 ||
                   (u.Y - 4 - lineY(u.X + 4)) * (u.Y + 4 - lineY(u.X - 4)) < -1e-7;
    }
    else
        nearLine = (double(u.X) - 4 - x) * (double(u.X) + 4 - x) < -1e-7;
    return between && nearLine ? HIT_INSIDE : HIT_NONE;
}
} // namespace

BOOL CCanvasView::IsElementValid(int index)
{
    // An index of -1 means the focus object. The range check comes after the substitution because
    // FocusIndex may itself be out of range.
    if (index == -1)
        index = FocusIndex;
    if (index < 0 || index >= Elements.GetSize())
        return FALSE;
    CRendImage* element = Elements[index];
    return element && element->IsEditable();
}

BOOL CCanvasView::IsInSelection(int index) const
{
    for (UINT entry : Selection)
        if (static_cast<int>(entry) == index)
            return TRUE;
    return FALSE;
}

// Returns TRUE when the selection changed. With add the object is toggled in or out; without it
// the selection becomes that object alone, or empty when the index is negative or the object not
// editable.
BOOL CCanvasView::SelectElement(int index, BOOL add)
{
    if (add)
    {
        // The separate sign test is needed because IsElementValid would accept -1 as the focus
        // object, and -1 must not be stored in Selection.
        if (!IsElementValid(index) || index < 0)
            return FALSE;
        // An object whose text is being edited stays selected when it is the sole selection, so
        // toggling cannot remove it during the edit.
        if (Selection.GetSize() == 1 && static_cast<int>(Selection[0]) == index && TextEditState == 1)
            return FALSE;
        for (int i = 0; i < Selection.GetSize(); ++i)
        {
            if (static_cast<int>(Selection[i]) != index)
                continue;
            Selection.RemoveAt(i);
            if (Elements[index]->Kind == KIND_ARTFONT)
                Elements[index]->Dirty = TRUE;
            return TRUE;
        }
        // Selection is kept in paint order. With ZOrder {2, 0, 1} and Selection {2, 1}, adding 0
        // has position 1, passes entry 2 at position 0 and goes in before entry 1 at position 2,
        // giving {2, 0, 1}.
        const int position = ZOrderPosition(ZOrder, index);
        for (int i = 0; i < Selection.GetSize(); ++i)
        {
            const int entry = static_cast<int>(Selection[i]);
            if (entry >= 0 && entry < Elements.GetSize() && Elements[entry] &&
                Elements[entry]->Kind == KIND_ARTFONT)
                Elements[entry]->Dirty = TRUE;
            if (position < ZOrderPosition(ZOrder, entry))
            {
                Selection.InsertAt(i, static_cast<UINT>(index));
                return TRUE;
            }
        }
        Selection.Add(static_cast<UINT>(index));
        return TRUE;
    }

    if (Selection.GetSize() == 1 && static_cast<int>(Selection[0]) == index)
        return FALSE;
    // Read before the list is emptied, so that clearing an already empty selection reports no
    // change.
    const bool hadSelection = !Selection.IsEmpty();
    for (UINT entry : Selection)
    {
        const int i = static_cast<int>(entry);
        if (i < 0 || i >= Elements.GetSize() || !Elements[i])
            continue;
        // Word art drops its selection marks at the next render; comic shapes leave their part editing.
        if (Elements[i]->Kind == KIND_ARTFONT)
            Elements[i]->Dirty = TRUE;
        else if (CCartoonImage* comic = AsComic(Elements[i]))
            comic->EditMode = CCartoonImage::EDIT_NONE;
    }
    Selection.RemoveAll();
    if (index >= 0 && IsElementValid(index))
    {
        Selection.Add(static_cast<UINT>(index));
        return TRUE;
    }
    return hadSelection ? TRUE : FALSE;
}

int CCanvasView::GetFocusElementType()
{
    return IsElementValid(FocusIndex) ? Elements[FocusIndex]->Kind : -1;
}

CRendImage* CCanvasView::GetFocusElement()
{
    return IsElementValid(FocusIndex) ? Elements[FocusIndex] : nullptr;
}

int CCanvasView::GetElementModelArea(int index)
{
    if (!IsElementValid(index))
        return -1;
    // IsElementValid replaces -1 in its own copy of the index, so the replacement has to be
    // repeated here.
    const int area = Elements[index == -1 ? FocusIndex : index]->ModelAreaIndex;
    if (area < 0 || area >= ModelAreas.GetSize() || !ModelAreas[area] || ModelAreas[area]->Locked)
        return -1;
    return area;
}

// The point is turned back into the object's unrotated frame and compared with each target in
// turn; the first match wins. Small targets therefore come before the interior, which would
// otherwise swallow them.
int CCanvasView::HitTestHandles(CRendImage* object, float zoom, BOOL focus, BOOL record, PointF point)
{
    // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
    // ones, before the divisions below.
    if (!object || !(zoom > 0.0f))
        return HIT_NONE;
    const RectF& f = object->Frame;
    const float x = f.X, y = f.Y, w = f.Width, h = f.Height;
    // Tolerances are screen pixels converted to page units, so handles feel equally large at every
    // zoom: 4 pixels are 2 units at zoom 2 and 8 units at zoom 0.5.
    const float d = 4.0f / zoom;
    const float r = 3.0f / zoom;

    PointF u = point;
    object->UnrotatePoint(u);

    // The rotation knob stands 20 screen pixels beyond the edge at the frame's y.
    const float side = h < 0.0f ? -1.0f : 1.0f;
    // A flipped frame has its y edge at the bottom, so the knob moves below it: with y = 100, h =
    // -50 and zoom 1 it stands at y = 120.
    if (InHandleSquare(u, x + w / 2.0f, y - side * 20.0f / zoom, r))
        return HIT_ROTATE;

    // The normalised copy serves for position and size tests, while f keeps its signs because they
    // tell which stored corner or edge a side is.
    RectF n = f;
    NormalizeRectF(n);

    if (CCartoonImage* comic = AsComic(object); comic && !IsComicDrag(ToolMode))
    {
        const int code = comic->HitTest(u.X, u.Y);
        if (code != HIT_NONE)
            return code;
    }

    // During an adjust drag the handles are not tested again, so the drag stays with the handle it
    // started on.
    if (ToolMode != DRAG_ADJUST && object->HitTestAdjustHandle(u.X, u.Y))
        return HIT_ADJUST;

    // Glyphs are tested for the focus object alone, and ahead of the frame handles, so a glyph
    // point lying over a corner wins.
    if (MorphFlag && focus && object->Kind == KIND_ARTFONT)
    {
        const int glyph = static_cast<CArtfont*>(object)->PtOnText(record, !MouseCaptured, u.X, u.Y);
        if (glyph == 1)
            return HIT_GLYPH_POINT;
        if (glyph == 2)
            return HIT_GLYPH;
    }

    // A thin shape ends its test here and so offers no edge handles or side corners, which would
    // overlap. The signed frame is passed because its signs give the direction of the line.
    if (object->Kind == KIND_SHAPEIMAGE && (n.Width < 12.0f || n.Height < 12.0f))
        return HitThinLine(f, u, d);

    // Corners are named after the stored frame: with x = 100 and w = -40 the top-left handle is at
    // 100, the right-hand side on the page.
    if (Near(x, u.X, d) && Near(y, u.Y, d))
        return HIT_CORNER_TL;
    if (Near(x + w, u.X, d) && Near(y + h, u.Y, d))
        return HIT_CORNER_BR;
    if (Near(x, u.X, d) && Near(y + h, u.Y, d))
        return HIT_CORNER_BL;
    if (Near(x + w, u.X, d) && Near(y, u.Y, d))
        return HIT_CORNER_TR;

    // Edge handles sit on the normalised frame but name the edges of the stored one.
    const float midX = n.X + n.Width / 2.0f, midY = n.Y + n.Height / 2.0f;
    // With x = 100 and w = -40 the normalised left side is 60, which is x + w, so a press there
    // means the stored right edge.
    if (InHandleSquare(u, n.X, midY, r))
        return w > 0.0f ? HIT_EDGE_LEFT : HIT_EDGE_RIGHT;
    if (InHandleSquare(u, n.X + n.Width, midY, r))
        return w > 0.0f ? HIT_EDGE_RIGHT : HIT_EDGE_LEFT;
    if (InHandleSquare(u, midX, n.Y + n.Height, r))
        return h > 0.0f ? HIT_EDGE_BOTTOM : HIT_EDGE_TOP;
    if (InHandleSquare(u, midX, n.Y, r))
        return h > 0.0f ? HIT_EDGE_TOP : HIT_EDGE_BOTTOM;

    // The picture's centre square is drawn upright, so it is tested on the page point itself.
    if (object->Kind == KIND_PICTURE && Near(midX, point.X, d) && Near(midY, point.Y, d))
        return HIT_PICTURE_CENTRE;

    if (object->Kind == KIND_ARTFONT || object->Kind == KIND_CALENDAR)
    {
        // The border band reaches d to both sides of the frame line, so text can be grabbed from
        // slightly outside. Handles were tested earlier and keep priority over it.
        const bool acrossY = n.Y < u.Y && u.Y < n.Y + n.Height;
        const bool acrossX = n.X < u.X && u.X < n.X + n.Width;
        if ((Near(n.X, u.X, d) && acrossY) || (Near(n.X + n.Width, u.X, d) && acrossY) ||
            (Near(n.Y, u.Y, d) && acrossX) || (Near(n.Y + n.Height, u.Y, d) && acrossX))
            return HIT_TEXT_BORDER;
    }

    // The interior is inset by r: at zoom 1 a frame from 100 to 200 is hit from 103 up to but not
    // including 197. A frame narrower than twice r has no interior.
    if (u.X >= n.X + r && u.X < n.X + n.Width - r && u.Y >= n.Y + r && u.Y < n.Y + n.Height - r)
        return HIT_INSIDE;
    return HIT_NONE;
}

int CCanvasView::HitTestElements(int excluded, float x, float y)
{
    const float z = ZoomFactor();
    // The end of ZOrder is the top of the page, so walking backwards returns the uppermost object
    // under the point.
    for (int i = ZOrder.GetSize() - 1; i >= 0; --i)
    {
        const int index = static_cast<int>(ZOrder[i]);
        if (index < 0 || index >= Elements.GetSize() || index == excluded)
            continue;
        CRendImage* element = Elements[index];
        if (!element || element->Deleted)
            continue;
        // A handle counts as the object, even the rotation knob outside its frame. Record is FALSE
        // here because the search must not change glyph state in objects it merely passes over.
        if (HitTestHandles(element, z, index == FocusIndex, FALSE, PointF(x, y)) != HIT_NONE)
            return index;
    }
    return -1;
}

int CCanvasView::HitTestFocusHandles(float x, float y)
{
    CRendImage* focus = GetFocusElement();
    if (!focus)
        return -1;
    // Cleared before the hit test so that a value other than -1 afterwards comes from this press.
    // If no handle is hit, ActiveHandle keeps its earlier value.
    focus->AdjustHandle = -1;
    const int code = HitTestHandles(focus, ZoomFactor(), TRUE, TRUE, PointF(x, y));
    if (focus->Kind == KIND_SHAPEIMAGE && focus->AdjustHandle != -1)
        static_cast<CShapeImage*>(focus)->ActiveHandle = focus->AdjustHandle;
    CCartoonImage* comic = AsComic(focus);
    // Part editing is dropped on every press and set again below for a marker or a text box, so
    // pressing elsewhere on the comic leaves it.
    if (comic)
        comic->EditMode = CCartoonImage::EDIT_NONE;
    switch (code)
    {
    case HIT_EDGE_LEFT:
        return DRAG_EDGE_LEFT;
    case HIT_EDGE_RIGHT:
        return DRAG_EDGE_RIGHT;
    case HIT_EDGE_TOP:
        return DRAG_EDGE_TOP;
    case HIT_EDGE_BOTTOM:
        return DRAG_EDGE_BOTTOM;
    case HIT_INSIDE:
    case HIT_TEXT_BORDER:
        return DRAG_MOVE;
    case HIT_PICTURE_CENTRE:
        return focus->Kind == KIND_PICTURE ? DRAG_PICTURE_MARK : DRAG_MOVE;
    case HIT_ADJUST:
        return DRAG_ADJUST;
    case HIT_ROTATE:
        return DRAG_ROTATE;
    case HIT_CORNER_TL:
        return DRAG_CORNER_TL;
    case HIT_CORNER_TR:
        return DRAG_CORNER_TR;
    case HIT_CORNER_BL:
        return DRAG_CORNER_BL;
    case HIT_CORNER_BR:
        return DRAG_CORNER_BR;
    case HIT_GLYPH_POINT:
        return MorphFlag ? DRAG_GLYPH_A : -1;
    case HIT_GLYPH:
        return MorphFlag ? DRAG_GLYPH_B : -1;
    case HIT_PART_LEADER_WIDTH:
        return DRAG_PART;
    case HIT_PART_MARKER:
        if (comic)
            comic->EditMode = CCartoonImage::EDIT_KNOB;
        return CLICK_PART_KNOB;
    case HIT_PART_HANDLE:
        return DRAG_PART_HANDLE;
    case HIT_PART_POINT:
        return DRAG_PART_POINT;
    default:
        // The box codes are mapped by offset: HIT_PART_BOX + 2 becomes DRAG_PART_BOX + 2. Both
        // enums must list the box handles in the same order without gaps.
        if (code >= HIT_PART_BOX && code <= HIT_PART_BOX_CENTRE)
        {
            if (comic)
            {
                comic->EditMode = CCartoonImage::EDIT_TEXT;
                comic->EditPart = comic->AdjustElement;
            }
            return DRAG_PART_BOX + (code - HIT_PART_BOX);
        }
        return -1;
    }
}

// Takes ownership of the object and returns its index in Elements, which also becomes the focus.
int CCanvasView::AddElementOnTop(std::unique_ptr<CRendImage> object, BOOL addToSelection)
{
    const int index = Elements.Add(std::move(object));
    // This must come before SelectElement, which looks up the paint position: an index absent from
    // ZOrder yields -1 and would be inserted ahead of the other entries instead of after them.
    ZOrder.Add(static_cast<UINT>(index));
    FocusIndex = index;
    SelectElement(index, addToSelection);
    return index;
}
