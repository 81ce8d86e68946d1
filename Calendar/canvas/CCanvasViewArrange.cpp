// Arrange commands: z-order, delete, grouping and breaking groups, alignment, even spacing and same
// size. Nothing is removed from the element array: deleted and grouped objects keep their slots with the
// deleted flag, so that one undo step restores the page exactly.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeElement.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double RadiansPerDegree = 3.14159265358979323846 / 180.0;
// Differences up to this size count as equal when objects are sorted for spacing, so rounding
// noise from turned bounds cannot reorder objects that start together.
constexpr float SpacingTolerance = 0.01f;

// The values select the case in AlignEdges, where EDGE_BOTTOM has no label of its own and is
// handled by the default branch.
enum
{
    EDGE_LEFT,
    EDGE_RIGHT,
    EDGE_TOP,
    EDGE_BOTTOM
};

// Aligning and spacing measure an object by the area it covers once turned, not by its bare frame.
// Angle is held in degrees and the helper takes radians, hence the conversion.
RectF TurnedBounds(const CRendImage& object)
{
    const RectF& f = object.Frame;
    return RotatedRectBounds(f.X, f.Y, f.Width, f.Height, object.Angle * RadiansPerDegree);
}

// ZOrder holds element indices, so a position in it and an index into Elements are different
// numbers. The result is -1 when the index is not listed, and callers must test for that before
// they use it as a position.
int PositionInZOrder(const CUIntArray& order, int index)
{
    for (int i = 0; i < order.GetSize(); ++i)
        if (static_cast<int>(order[i]) == index)
            return i;
    return -1;
}

// The z-order position nearest to position i in direction step (+1 up, -1 down) that holds an object not
// deleted; fallback when there is none.
int NextLiveInZOrder(const CUIntArray& order, const COwnedObArray<CRendImage>& elements, int i, int step,
                     int fallback)
{
    // The search starts one step away, so i itself is not a candidate, and step must not be 0.
    // With order 4, 7, 2 where element 7 is deleted, i = 0 and step = 1 give position 2.
    for (int k = i + step; k >= 0 && k < order.GetSize(); k += step)
    {
        const int index = static_cast<int>(order[k]);
        if (index < elements.GetSize() && elements[index] && !elements[index]->Deleted)
            return k;
    }
    return fallback;
}

// Brings an angle into the range from 0 up to but not including 360.
double NormalizedDegrees(double angle)
{
    // fmod keeps the sign of its argument, so -450 becomes -90 here and the next step turns it
    // into 270.
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which must come out as 0 to stay in
    // range.
    if (angle >= 360.0)
        angle -= 360.0;
    return angle;
}

// Places an object that a group showed with its frame centre at (x, y) of the group's own space (unrotated,
// unmirrored, origin at the frame's corner) where the group shows it on the page: mirrored and turned
// with the group.
void PlaceFromGroup(CRendImage& member, PointF centre, const CRendImage& group)
{
    const RectF& g = group.Frame;
    // A negative frame size means the group is mirrored on that axis. Multiplying the size by its
    // sign gives the plain length used below.
    const float sx = g.Width > 0 ? 1.0f : -1.0f;
    const float sy = g.Height > 0 ? 1.0f : -1.0f;
    // Mirroring measures the centre from the opposite edge: in a group of width -200, a centre at
    // 50 moves to 150.
    if (sx < 0)
        centre.X = g.Width * sx - centre.X;
    if (sy < 0)
        centre.Y = g.Height * sy - centre.Y;

    // A left-right mirror equals a top-bottom mirror followed by a half turn, so both cases can be
    // expressed by flipping the member's height and changing its angle. A member at 30 degrees
    // goes to 150 under a left-right mirror. With both mirrors it goes on to -150, that is 210,
    // which is a plain half turn, so the flip cancels out.
    bool mirrored = sx < 0;
    if (sx < 0)
        member.Angle = 180.0 - member.Angle;
    if (sy < 0)
    {
        member.Angle = -member.Angle;
        mirrored = !mirrored;
    }
    // The group's own turn is added after the mirroring, because the mirror acts in the group's
    // unrotated space.
    member.Angle = NormalizedDegrees(member.Angle + group.Angle);

    // The offset from the group's centre is turned by the group's angle and added to the centre on
    // the page. With the group at 90 degrees, an offset of (10, 0) becomes (0, 10). The centre
    // formula also holds for negative sizes, since X plus half a negative width still lands in the
    // middle.
    const double theta = group.Angle * RadiansPerDegree;
    const double dx = centre.X - g.Width * sx / 2.0;
    const double dy = centre.Y - g.Height * sy / 2.0;
    const double cx = g.X + g.Width / 2.0 + dx * std::cos(theta) - dy * std::sin(theta);
    const double cy = g.Y + g.Height / 2.0 + dx * std::sin(theta) + dy * std::cos(theta);
    RectF& f = member.Frame;
    f.X = static_cast<float>(cx - f.Width / 2.0);
    f.Y = static_cast<float>(cy - f.Height / 2.0);
    // The frame is flipped in place: the origin moves to the opposite edge and the height changes
    // sign, so the covered area stays the same. Y = 10 with height 40 becomes Y = 50 with height
    // -40, and a frame that was already flipped turns back.
    if (mirrored)
    {
        f.Y += f.Height;
        f.Height = -f.Height;
    }
    member.Dirty = TRUE;
}

// A compound-shape child brought from its part rectangle (natural size, which the compound shape's frame
// matches after NormalizeFrame) into the group's own space: the part's turned bounds are stretched onto
// the rectangle, and the child's frame with them. The stretch along the child's own axes is exact for
// children turned by a multiple of 90 degrees.
PointF FitChildToPart(CRendImage& child, const RectF& part)
{
    const RectF b = CShapeElement::TurnedFrameBounds(child);
    const float kx = part.Width / b.Width;
    const float ky = part.Height / b.Height;
    RectF& f = child.Frame;
    const float cx = f.X + f.Width / 2;
    const float cy = f.Y + f.Height / 2;
    // The child's centre keeps its relative place within the turned bounds while these are scaled
    // onto the part rectangle.
    const PointF centre(part.X + (cx - b.X) * kx, part.Y + (cy - b.Y) * ky);
    // An odd number of quarter turns means the child's own width runs along the group's vertical
    // axis. 90 and 270 degrees give 1, while 0 and 180 give 0; other angles go to the nearest
    // quarter turn.
    const double quarterTurns = std::fmod(std::fabs(std::round(child.Angle / 90.0)), 2.0);
    const bool across = quarterTurns > 0.5;
    // The factors swap for a child lying across. A 100 by 40 child at 90 degrees covers 40 by 100;
    // fitted to a part of 80 by 100, kx is 2 and ky is 1, so the frame becomes 100 by 80. The
    // frame's origin is left as it was, because PlaceFromGroup sets it from the returned centre.
    f.Width *= across ? ky : kx;
    f.Height *= across ? kx : ky;
    return centre;
}
} // namespace

// The pointers are borrowed from Elements and come in selection order, which can differ from the
// z-order. Entries that fail the validity check are dropped, so the result may be shorter than
// Selection.
std::vector<CRendImage*> CCanvasView::UsableSelection()
{
    std::vector<CRendImage*> usable;
    for (UINT entry : Selection)
        if (IsElementValid(static_cast<int>(entry)))
            usable.push_back(Elements[static_cast<int>(entry)]);
    return usable;
}

void CCanvasView::OnMoveToFront()
{
    // This check with -1 stands before each use of Elements[FocusIndex] in the arrange commands.
    if (!IsElementValid(-1))
        return;
    SaveUndoState(TRUE);
    const int i = PositionInZOrder(ZOrder, FocusIndex);
    if (i < 0)
        return;
    CRendImage* focus = Elements[FocusIndex];
    // Raising an object to the front or by one step also clears this flag; the two commands that
    // lower an object leave it alone.
    focus->BackdropFlag = 0;
    // Only the entry's place in the paint order changes. The object keeps its slot in Elements, so
    // FocusIndex and Selection stay right.
    const UINT entry = ZOrder[i];
    ZOrder.RemoveAt(i);
    ZOrder.Add(entry);
    focus->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnMoveToBack()
{
    if (!IsElementValid(-1))
        return;
    const int i = PositionInZOrder(ZOrder, FocusIndex);
    if (i < 0)
        return;
    SaveUndoState(TRUE);
    const UINT entry = ZOrder[i];
    ZOrder.RemoveAt(i);
    ZOrder.InsertAt(0, entry);
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnMoveForward()
{
    if (!IsElementValid(-1))
        return;
    SaveUndoState(TRUE);
    const int i = PositionInZOrder(ZOrder, FocusIndex);
    if (i < 0)
        return;
    CRendImage* focus = Elements[FocusIndex];
    focus->BackdropFlag = 0;
    const int n = ZOrder.GetSize();
    if (i >= n - 1)
        return;
    // The focus changes places with the nearest live object above it, since passing a deleted slot
    // would show no change on the page. With order 3, 8, 5 where 8 is deleted, moving 3 forward
    // gives 5, 8, 3. With no live object above, it trades places with the last entry.
    std::swap(ZOrder[i], ZOrder[NextLiveInZOrder(ZOrder, Elements, i, 1, n - 1)]);
    focus->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnMoveBackward()
{
    if (!IsElementValid(-1))
        return;
    SaveUndoState(TRUE);
    const int i = PositionInZOrder(ZOrder, FocusIndex);
    // Covers both an object missing from the order (-1) and one already at the bottom (0).
    if (i <= 0)
        return;
    std::swap(ZOrder[i], ZOrder[NextLiveInZOrder(ZOrder, Elements, i, -1, 0)]);
    RedrawPage(TRUE, TRUE, TRUE);
}

// Acts on the whole usable selection, but does nothing unless there is a valid focus.
void CCanvasView::OnDeleteElement()
{
    if (!IsElementValid(-1))
        return;
    SaveUndoState(TRUE);
    for (CRendImage* object : UsableSelection())
        object->Deleted = TRUE;
    // The focus and selection are reset after the flags are set, because UsableSelection reads
    // Selection to find the objects.
    FocusIndex = -1;
    SelectElement(-1, FALSE);
    RedrawPage(TRUE, TRUE, TRUE);
}

// Builds a compound shape when all usable objects are shapes or shape blocks and fillMode is not
// 3; otherwise builds a picture group, for which fillMode is not used further. In both cases the
// group is filled first and put on top of the page at the end, while the originals are flagged as
// deleted.
void CCanvasView::GroupSelection(int fillMode)
{
    if (Selection.GetSize() < 2)
        return;
    SaveUndoState(TRUE);
    const std::vector<CRendImage*> usable = UsableSelection();
    bool shapesOnly = fillMode != 3;
    for (CRendImage* object : usable)
        if (object->Kind != KIND_SHAPEIMAGE && object->Kind != KIND_SHAPEBLOCK)
            shapesOnly = false;

    std::unique_ptr<CRendImage> group;
    if (shapesOnly)
    {
        auto block = std::make_unique<CShapeBlock>();
        // Like a picture group, the compound shape belongs to the left page as soon as one part lay there.
        block->PageSide = 2;
        for (CRendImage* object : usable)
        {
            auto element = std::make_unique<CShapeElement>();
            // The part is a clone, because the original must stay in its slot for undo.
            element->Child = object->Clone();
            element->ChildRect = RectF(0, 0, 0, 0);
            block->Elements.Add(std::move(element));
            object->Deleted = TRUE;
            if (object->PageSide == 1)
                block->PageSide = 1;
        }
        // The bounds depend on the parts, so they are updated once all have been added.
        block->UpdateBounds();
        block->FillMode = fillMode;
        group = std::move(block);
    }
    else
    {
        auto block = std::make_unique<CBlockImage>();
        block->PageSide = 2;
        // Walking the paint order instead of the selection stores the members from bottom to top.
        // With selection 5, 2 and order 2, 9, 5, the members are 2 and then 5. BreakGroup relies
        // on this sequence to restore the stacking.
        for (UINT entry : ZOrder)
        {
            const int index = static_cast<int>(entry);
            if (!IsInSelection(index) || !IsElementValid(index))
                continue;
            CRendImage* object = Elements[index];
            auto member = std::make_unique<CBlockRImage>(object);
            if (member->Child)
                member->Child->ModelAreaIndex = -1;
            block->Members.Add(std::move(member));
            object->Deleted = TRUE;
            if (object->PageSide == 1)
                block->PageSide = 1;
        }
        block->UpdateBounds();
        // Records the frame at which the members were laid out. BreakGroup compares the current
        // frame with it to tell whether the group has been resized since.
        block->CropRect = block->Frame;
        block->Dirty = TRUE;
        group = std::move(block);
    }
    AddElementOnTop(std::move(group));
    RedrawPage(TRUE, TRUE, TRUE);
}

// Puts a copy of an already placed member on the page, selects it and makes it the focus. Each
// call with the same position pushes the earlier insertions up by one, so callers must go from the
// last member to the first.
void CCanvasView::InsertBrokenMember(CRendImage& member, int position)
{
    member.Dirty = TRUE;
    std::unique_ptr<CRendImage> clone = member.Clone();
    const RectF& f = clone->Frame;
    // A freed object lies on the half of the spread its new frame centre is on.
    clone->PageSide = HalfPageSide(f.X + f.Width / 2.0f);
    // The new object gets the index returned by Add; the paint order refers to it by that index.
    const int index = Elements.Add(std::move(clone));
    // In the paint order first, so that the selection keeps its z-order.
    ZOrder.InsertAt(position, static_cast<UINT>(index));
    SelectElement(index, TRUE);
    FocusIndex = index;
}

// Turns a picture group or compound shape back into separate page objects at the group's place in
// the z-order, and leaves them selected. Other kinds are ignored.
void CCanvasView::BreakGroup()
{
    CRendImage* focus = IsElementValid(-1) ? Elements[FocusIndex] : nullptr;
    if (!focus || (focus->Kind != KIND_BLOCKIMAGE && focus->Kind != KIND_SHAPEBLOCK))
        return;
    SaveUndoState(TRUE);
    const int position = PositionInZOrder(ZOrder, FocusIndex);
    if (position < 0)
        return;
    // The old selection is cleared before the loop, as InsertBrokenMember adds each freed object
    // to it.
    SelectElement(-1, FALSE);
    // The members are taken where the group shows them now: its parts are first brought in line with its
    // present frame, as its next rendering would.
    if (auto* pictures = dynamic_cast<CBlockImage*>(focus))
    {
        // A group resized since it was laid out stretches its members first; otherwise each member keeps
        // its own size and only its centre is taken from its corners.
        const float fx = pictures->CropRect.Width > 1e-4f
                             ? std::fabs(focus->Frame.Width) / pictures->CropRect.Width
                             : 1.0f;
        const float fy = pictures->CropRect.Height > 1e-4f
                             ? std::fabs(focus->Frame.Height) / pictures->CropRect.Height
                             : 1.0f;
        const bool stretched = std::fabs(fx - 1.0f) > 1e-4f || std::fabs(fy - 1.0f) > 1e-4f;
        if (stretched)
            pictures->NormalizeFrame();
        // Going backwards keeps the stacking: with members A and B and position 4, B goes in at 4,
        // then A at 4 pushes B to 5, so A stays below B.
        for (int m = pictures->Members.GetSize() - 1; m >= 0; --m)
        {
            CBlockRImage* member = pictures->Members[m];
            if (!member || !member->Child)
                continue;
            CRendImage& c = *member->Child;
            const PointF* corners = member->FrameCorners;
            // Corners 1 and 2 are taken as a diagonal pair, so their midpoint is the centre
            // whatever the member's turn.
            const PointF centre((corners[1].X + corners[2].X) / 2, (corners[1].Y + corners[2].Y) / 2);
            PlaceFromGroup(c, centre, *focus);
            InsertBrokenMember(c, position);
        }
    }
    else if (auto* shapes = dynamic_cast<CShapeBlock*>(focus))
    {
        shapes->NormalizeFrame();
        for (int e = shapes->Elements.GetSize() - 1; e >= 0; --e)
        {
            CShapeElement* element = shapes->Elements[e];
            if (!element || !element->Child)
                continue;
            CRendImage& c = *element->Child;
            // The fit must come before the placing, because it reads the child's old frame and
            // angle, both of which PlaceFromGroup overwrites.
            const PointF centre = FitChildToPart(c, element->ChildRect);
            PlaceFromGroup(c, centre, *focus);
            InsertBrokenMember(c, position);
        }
    }
    // The pointer taken at the start is used here, because InsertBrokenMember has moved FocusIndex
    // on to the freed objects.
    focus->Deleted = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

// Gives the upright box around all selected objects as they lie on the page, turns included. An
// empty result is written as a zero rectangle, and a null out is ignored.
void CCanvasView::GetSelectionBounds(RectF* out)
{
    if (!out)
        return;
    std::vector<PointF> corners;
    for (UINT entry : Selection)
    {
        const int index = static_cast<int>(entry);
        if (index < 0 || index >= Elements.GetSize() || !Elements[index])
            continue;
        const CRendImage& object = *Elements[index];
        const RectF& f = object.Frame;
        const float cx = f.X + f.Width / 2;
        const float cy = f.Y + f.Height / 2;
        const double angle = object.Angle * RadiansPerDegree;
        // All four corners are turned about the frame's centre and the extremes taken later, so
        // mirrored frames need no special case. A 100 by 20 frame at (0, 0) turned by 90 degrees
        // covers X from 40 to 60 and Y from -40 to 60.
        for (const PointF& p : {PointF(f.X, f.Y), PointF(f.X + f.Width, f.Y), PointF(f.X, f.Y + f.Height),
                                PointF(f.X + f.Width, f.Y + f.Height)})
            corners.push_back(RotatePointF(cx, cy, angle, p));
    }
    if (corners.empty())
    {
        *out = RectF(0, 0, 0, 0);
        return;
    }
    // The extremes start from a real corner; starting from zero would stretch the box to the page
    // origin.
    float left = corners[0].X, right = corners[0].X, top = corners[0].Y, bottom = corners[0].Y;
    for (const PointF& p : corners)
    {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    *out = RectF(left, top, right - left, bottom - top);
}

// The area a single object is centred in: the whole page for a single-page album or when there is
// no album, otherwise one half of the spread. One usable object with page side 1 is enough to
// choose the left half.
RectF CCanvasView::GetAlignReference()
{
    const float w = static_cast<float>(PageParams.PageRect.Width());
    const float h = static_cast<float>(PageParams.PageRect.Height());
    const CAlbumData* album = DocumentAlbum();
    if (!album || album->SinglePage)
        return RectF(0, 0, w, h);
    for (CRendImage* object : UsableSelection())
        if (object->PageSide == 1)
            return RectF(0, 0, w / 2, h);
    return RectF(w / 2, 0, w / 2, h);
}

// A single selected object is centred in the reference area, while several are centred on the
// middle of their common bounds.
void CCanvasView::AlignCentre(bool vertical)
{
    if (Selection.GetSize() < 1)
        return;
    RectF bounds;
    GetSelectionBounds(&bounds);
    const float b = vertical ? bounds.Y + bounds.Height / 2 : bounds.X + bounds.Width / 2;
    SaveUndoState(TRUE);
    if (Selection.GetSize() == 1)
    {
        const int index = static_cast<int>(Selection[0]);
        if (IsElementValid(index))
        {
            const RectF reference = GetAlignReference();
            CRendImage* object = Elements[index];
            // Turning an object leaves its centre in place, so shifting the unturned frame is
            // enough. With a reference centre of 200 and an object centre of 120, the frame moves
            // by 80.
            if (vertical)
                object->Frame.Y += reference.Y + reference.Height / 2 - b;
            else
                object->Frame.X += reference.X + reference.Width / 2 - b;
            object->Dirty = TRUE;
        }
    }
    else
        for (CRendImage* object : UsableSelection())
        {
            RectF& f = object->Frame;
            if (vertical)
                f.Y += b - (f.Y + f.Height / 2);
            else
                f.X += b - (f.X + f.Width / 2);
            object->Dirty = TRUE;
        }
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::AlignEdges(int edge)
{
    if (Selection.GetSize() < 2)
        return;
    RectF bounds;
    // The common bounds are taken once, before anything moves, so that all objects are lined up to
    // the same edge.
    GetSelectionBounds(&bounds);
    SaveUndoState(TRUE);
    for (CRendImage* object : UsableSelection())
    {
        // The shift is worked out from the turned bounds but applied to the frame, as moving the
        // frame moves both alike. For the left edge, common bounds at 10 and an object at 35 give
        // a shift of -25.
        const RectF r = TurnedBounds(*object);
        switch (edge)
        {
        case EDGE_LEFT:
            object->Frame.X += bounds.X - r.X;
            break;
        case EDGE_RIGHT:
            object->Frame.X += bounds.X + bounds.Width - (r.X + r.Width);
            break;
        case EDGE_TOP:
            object->Frame.Y += bounds.Y - r.Y;
            break;
        default:
            object->Frame.Y += bounds.Y + bounds.Height - (r.Y + r.Height);
            break;
        }
        object->Dirty = TRUE;
    }
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::AlignLeft()
{
    AlignEdges(EDGE_LEFT);
}

void CCanvasView::AlignRight()
{
    AlignEdges(EDGE_RIGHT);
}

void CCanvasView::AlignTop()
{
    AlignEdges(EDGE_TOP);
}

void CCanvasView::AlignBottom()
{
    AlignEdges(EDGE_BOTTOM);
}

// Changes the X positions, so the centres come to lie on one vertical line.
void CCanvasView::AlignHorzCenter()
{
    AlignCentre(false);
}

void CCanvasView::AlignVertCenter()
{
    AlignCentre(true);
}

// Makes the gaps between neighbours equal along one axis. The first and last objects of the sorted
// row stay put and those between them move, which is why at least three are needed.
void CCanvasView::SpaceEvenly(bool vertical)
{
    if (Selection.GetSize() < 3)
        return;
    RectF bounds;
    GetSelectionBounds(&bounds);
    SaveUndoState(TRUE);
    // Start and extent of a rectangle on the spacing axis.
    auto start = [vertical](const RectF& r) { return vertical ? r.Y : r.X; };
    auto extent = [vertical](const RectF& r) { return vertical ? r.Height : r.Width; };
    struct Entry
    {
        CRendImage* Object;
        float Start;
        float End;
    };
    std::vector<Entry> row;
    float total = 0.0f;
    for (CRendImage* object : UsableSelection())
    {
        const RectF r = TurnedBounds(*object);
        total += extent(r);
        const Entry entry{object, start(r), start(r) + extent(r)};
        // Inserts before the first object that starts later by more than the tolerance, so the row
        // is sorted by start and ties keep their selection order.
        auto at = std::find_if(row.begin(), row.end(),
                               [&](const Entry& e) { return e.Start - entry.Start > SpacingTolerance; });
        row.insert(at, entry);
    }
    // Counted again, because invalid selection entries were dropped and the gap formula divides by
    // n - 1.
    const int n = static_cast<int>(row.size());
    if (n < 3)
        return;
    // The row ends with the object that reaches furthest.
    for (int k = n - 2; k >= 0; --k)
        if (row[static_cast<size_t>(k)].End - row.back().End > SpacingTolerance)
        {
            // Copied before the erase, which would remove the entry. Once appended it is the new
            // last object, and the remaining entries are compared with its end.
            const Entry moved = row[static_cast<size_t>(k)];
            row.erase(row.begin() + k);
            row.push_back(moved);
        }
    // Free space shared among n - 1 gaps: an extent of 300 with widths 60, 40 and 50 leaves 150,
    // so each of the two gaps is 75. The gap is negative when the objects are together longer than
    // the extent, and they then overlap evenly.
    const float gap = (extent(bounds) - total) / static_cast<float>(n - 1);
    for (int k = 1; k <= n - 2; ++k)
    {
        CRendImage* object = row[static_cast<size_t>(k)].Object;
        // The previous object's bounds are measured afresh because it may just have been moved.
        // The loop must therefore run from the start of the row to its end.
        const RectF q = TurnedBounds(*row[static_cast<size_t>(k - 1)].Object);
        const RectF r = TurnedBounds(*object);
        const float shift = start(q) + extent(q) + gap - start(r);
        if (vertical)
            object->Frame.Y += shift;
        else
            object->Frame.X += shift;
        object->Dirty = TRUE;
    }
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::SpaceEvenlyHorz()
{
    SpaceEvenly(false);
}

void CCanvasView::SpaceEvenlyVert()
{
    SpaceEvenly(true);
}

// Gives the other selected objects the focus object's frame width, height or both, keeping their
// centres. The frame sizes are compared unturned, whatever the angles.
void CCanvasView::MakeSameSize(bool width, bool height)
{
    if (Selection.GetSize() < 2)
        return;
    SaveUndoState(TRUE);
    if (!IsElementValid(-1))
        return;
    CRendImage* focus = Elements[FocusIndex];
    const float patternW = std::fabs(focus->Frame.Width);
    const float patternH = std::fabs(focus->Frame.Height);
    // Keeps the mirroring of each object, which is held in the sign of its size; a size near zero
    // counts as positive.
    auto sign = [](float extent) { return std::fabs(extent) > 1e-7f ? extent / std::fabs(extent) : 1.0f; };
    for (CRendImage* object : UsableSelection())
    {
        if (object == focus)
            continue;
        RectF f = object->Frame;
        if (width)
        {
            // A frame at X = 100 with width -80 has its centre at 60. With a pattern width of 120
            // it becomes width -120 at X = 120, still centred on 60.
            const float centre = f.X + f.Width / 2;
            f.Width = sign(f.Width) * patternW;
            f.X = centre - f.Width / 2;
        }
        if (height)
        {
            const float centre = f.Y + f.Height / 2;
            f.Height = sign(f.Height) * patternH;
            f.Y = centre - f.Height / 2;
        }
        if (object->Kind == KIND_PICTURE)
        {
            // The crop is fitted to the new rectangle first, and the scale then follows from the
            // new frame width and the fitted crop width. The object still holds its old frame
            // during this call.
            object->FitCropToFrame(TRUE, f.X, f.Y, f.Width, f.Height);
            if (object->CropRect.Width > 0)
                object->PictureScale = f.Width / object->CropRect.Width;
        }
        object->Frame = f;
        object->Dirty = TRUE;
    }
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::SameWidth()
{
    MakeSameSize(true, false);
}

void CCanvasView::SameHeight()
{
    MakeSameSize(false, true);
}

void CCanvasView::SameSize()
{
    MakeSameSize(true, true);
}

// Returns TRUE for each id listed here, even if the command found nothing to act on, and FALSE for
// other ids so that the caller can tell they were not handled.
BOOL CCanvasView::OnArrangeCommand(UINT id)
{
    switch (id)
    {
    case IDC_CANVAS_BRINGTOFRONT:
        OnMoveToFront();
        return TRUE;
    case IDC_CANVAS_SENDTOBACK:
        OnMoveToBack();
        return TRUE;
    case IDC_CANVAS_BRINGFORWARD:
        OnMoveForward();
        return TRUE;
    case IDC_CANVAS_SENDBACKWARD:
        OnMoveBackward();
        return TRUE;
    case IDC_CANVAS_DELETE:
        OnDeleteElement();
        return TRUE;
    case IDC_CANVAS_FINISHSPLINE:
        OnFinishSpline();
        return TRUE;
    case IDC_CANVAS_CLOSESPLINE:
        OnCloseSpline();
        return TRUE;
    case IDC_CANVAS_CANCELSPLINE:
        OnCancelSpline();
        return TRUE;
    case IDC_CANVAS_SPLINESTEPBACK:
        OnSplineStepBack();
        return TRUE;
    case IDC_CANVAS_INSERTNODE:
        OnInsertNode();
        return TRUE;
    case IDC_CANVAS_DELETENODE:
        OnDeleteNode();
        return TRUE;
    case IDC_CANVAS_SPLINECLOSED:
        OnToggleSplineClosed();
        return TRUE;
    case IDC_CANVAS_TOCARTOON:
        OnConvertToCartoon();
        return TRUE;
    case IDC_CANVAS_FILLMODEALTERNATE:
        OnFillModeAlternate();
        return TRUE;
    case IDC_CANVAS_FILLMODEWINDING:
        OnFillModeWinding();
        return TRUE;
    case IDC_CANVAS_FILLMODEOUTLINE:
        OnFillModeOutline();
        return TRUE;
    case IDC_CANVAS_FILLMODECOMBINE:
        OnCombineAsPicture();
        return TRUE;
    case IDC_CANVAS_PHOTOCLIPSWITCH:
        OnPhotoClipInvert();
        return TRUE;
    case IDC_CANVAS_GRID:
        OnToggleGrid();
        return TRUE;
    case IDC_CANVAS_EDITTEXT:
        OnEditText();
        return TRUE;
    default:
        return FALSE;
    }
}
