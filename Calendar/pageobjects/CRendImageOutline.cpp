// Outline presets, adjust handles and freehand strokes of the base page object.
#include "Calendar/pageobjects/CRendImage.h"

#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/OutlinePresets.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"
#include "platform/system/MessageBox.h"

#include <cmath>

namespace
{
// Id of a word-art object without a text path; the spline shape, whose active handle is marked.
constexpr int SHAPE_NO_TEXT_PATH = 500;
// For a picture, SetShape leaves the outline empty under this id; other kinds go on to the shape
// factory and the presets.
constexpr int SHAPE_PLAIN_RECTANGLE = 700;
constexpr int SHAPE_SPLINE = 699;
// Under this layout a frame mirrored by a control-point drag leaves FlipFlags as they are (see
// MoveFreeFormControlPoint).
constexpr int LAYOUT_BETWEEN_PATHS = 2;
constexpr int LAYOUT_FREEHAND = 3;

// Half the width and the height of the diamond in which a click hits a handle.
constexpr float HitHalfWidth = 5.656f;
constexpr float HitHeight = 11.312f;
// The drawn handle diamond.
constexpr float HandleHalfWidth = 4.0f;
// This size is in units of the drawn view, while the hit diamond above is in page units. At a view
// scale of 2 the hit diamond covers about 22.6 view units in height against the 8 drawn.
constexpr float HandleHeight = 8.0f;

constexpr Gdiplus::ARGB OutlineColor = 0xFF006400;
constexpr Gdiplus::ARGB PreviewColor = 0xFFFF6400;
constexpr Gdiplus::ARGB HandleColor = 0xFFFFFF00;
constexpr Gdiplus::ARGB ActiveHandleColor = 0xFF00FF00;
constexpr Gdiplus::ARGB HandleBorderColor = 0xFFC8C800;
constexpr Gdiplus::ARGB StrokeColor = 0xFFFF0000;

// Zero counts as negative: a frame of width 0 is handled as a mirrored one by ApplyTrackRule and
// ApplyAdjustDrag.
float Sign(float v)
{
    return v > 0 ? 1.0f : -1.0f;
}

// The callers cast on the strength of TypeId, and what is not a B-spline is cast to CPolyShape. A
// further type accepted here needs its own branch in MoveFreeFormControlPoint and
// NormalizeFreeFormElements.
bool IsFreeForm(const CFontElement* element)
{
    return element->TypeId == FE_BSPLINE || element->TypeId == FE_POLYSHAPE;
}

// The diamond whose top corner is the point.
void DiamondAt(PointF* corners, float x, float y, float halfWidth, float height)
{
    // The corners run top, left, bottom, right. Point (10, 20) with half width 4 and height 8
    // gives (10, 20), (6, 24), (10, 28), (14, 24), so the handle's position is the tip and not the
    // middle.
    corners[0] = PointF(x, y);
    corners[1] = PointF(x - halfWidth, y + height / 2);
    corners[2] = PointF(x, y + height);
    corners[3] = PointF(x + halfWidth, y + height / 2);
}

// Calls visit(element, handle, position, track start, track end) for every handle of the outline in
// order, the position transformed by the matrix when there is one; stops when visit returns true.
template <typename Visit>
bool VisitHandles(COwnedObArray<CFontElement>& elements, const RectF& frame, const Gdiplus::Matrix* matrix,
                  Visit&& visit)
{
    for (int i = 0; i < elements.GetSize(); ++i)
    {
        CPointFArray handles, starts, ends;
        if (!elements[i]->GetAdjustHandles(handles, starts, ends, frame.X, frame.Y, frame.Width,
                                           frame.Height))
            continue;
        for (int k = 0; k < handles.GetSize(); ++k)
        {
            // The visitor gets both positions: the mapped one for showing and hitting, the
            // unmapped one for recording. The track ends are passed unmapped, in the same space as
            // handles[k].
            const PointF shown = matrix ? matrix->Map(handles[k]) : handles[k];
            const PointF start = k < starts.GetSize() ? starts[k] : PointF();
            const PointF end = k < ends.GetSize() ? ends[k] : PointF();
            // The first handle accepted ends the walk, so where handles overlap the one of the
            // earlier element wins.
            if (visit(i, k, handles[k], shown, start, end))
                return true;
        }
    }
    return false;
}

// The pointers serve as the identity of the outline's elements: they are compared, never followed,
// so they may outlive the elements.
std::vector<const CFontElement*> ElementPointers(COwnedObArray<CFontElement>& elements)
{
    std::vector<const CFontElement*> pointers;
    for (int i = 0; i < elements.GetSize(); ++i)
        pointers.push_back(elements[i]);
    return pointers;
}

// Copies every element; false (and to left incomplete) when one of them cannot be copied.
bool CloneElements(COwnedObArray<CFontElement>& from, COwnedObArray<CFontElement>& to)
{
    // The target is emptied first, so from and to must be different arrays.
    to.RemoveAll();
    for (int i = 0; i < from.GetSize(); ++i)
    {
        auto copy = from[i]->Clone();
        if (!copy)
            return false;
        to.Add(std::move(copy));
    }
    return true;
}
} // namespace

BOOL CRendImage::OutlineMatrixApplies() const
{
    if (!OutlineMatrix)
        return FALSE;
    if (Kind == KIND_ARTFONT)
    {
        // Word art follows its FitToFrame setting; objects of other kinds with a matrix fall
        // through to TRUE.
        if (const auto* art = dynamic_cast<const CArtfont*>(this))
            return art->FitToFrame != 0;
    }
    return TRUE;
}

BOOL CRendImage::SetShape(int shapeId)
{
    OutlineElements.RemoveAll();
    // The remembered drag start holds copies of the outline just removed, and must not be restored
    // over the new one.
    AdjustOrigin.reset();
    ShapeId = shapeId;
    Dirty = TRUE;
    // Both ids stand for an object without an outline, which is a valid result and not a failure.
    if (shapeId == -1 || shapeId == SHAPE_NO_TEXT_PATH)
        return TRUE;
    if (shapeId == SHAPE_PLAIN_RECTANGLE && Kind == KIND_PICTURE)
        return TRUE;
    if (std::unique_ptr<CFontElement> element = CreateShapeByType(shapeId, Kind))
    {
        OutlineElements.Add(std::move(element));
        return TRUE;
    }
    const OutlinePresetBytes preset = FindOutlinePreset(shapeId);
    // At this point the old outline is gone and ShapeId already holds the new id, so a FALSE
    // return does not mean that the object is unchanged.
    if (!preset.Data)
    {
        ShowMessageBox("系统资源缺失，请重新安装!", MB_OK);
        return FALSE;
    }
    BuildOutlinePreset(preset.Data, preset.Size, Kind, OutlineElements, OutlineLayout);
    return TRUE;
}

BOOL CRendImage::HitTestAdjustHandle(float x, float y)
{
    // Pointer and corners are both cut to whole units before the test. A handle shown at (10.6,
    // 20.3) gets the corners (10, 20), (4, 25), (10, 31) and (16, 25).
    const float px = std::trunc(x);
    const float py = std::trunc(y);
    const Gdiplus::Matrix* matrix = OutlineMatrixApplies() ? OutlineMatrix.get() : nullptr;
    const bool hit =
        VisitHandles(OutlineElements, Frame, matrix,
                     [&](int element, int handle, PointF position, PointF shown, PointF start, PointF end)
                     {
                         PointF corners[4];
                         DiamondAt(corners, shown.X, shown.Y, HitHalfWidth, HitHeight);
                         for (PointF& c : corners)
                             c = PointF(std::trunc(c.X), std::trunc(c.Y));
                         Gdiplus::GraphicsPath area(Gdiplus::FillModeAlternate);
                         area.AddPolygon(corners, 4);
                         if (!area.IsVisible(px, py))
                             return false;
                         // The position before the matrix is recorded, because the elements'
                         // adjust calls work in the outline's own space. These fields are written
                         // on a hit alone; a miss leaves the handle recorded earlier in place.
                         AdjustPos = position;
                         AdjustTrackStart = start;
                         AdjustTrackEnd = end;
                         AdjustHandle = handle;
                         AdjustElement = element;
                         return true;
                     });
    if (!hit)
        return FALSE;
    // Must follow the hit test, since it copies the handle position and track that the visitor has
    // just recorded.
    RememberAdjustOrigin();
    return TRUE;
}

void CRendImage::RememberAdjustOrigin()
{
    AdjustOrigin = std::make_unique<AdjustDragOrigin>();
    // An outline that cannot be copied whole is dragged without an origin: each commit then moves it on
    // from where the last one left it.
    if (!CloneElements(OutlineElements, AdjustOrigin->Elements))
    {
        AdjustOrigin.reset();
        return;
    }
    AdjustOrigin->Frame = Frame;
    AdjustOrigin->FlipFlags = FlipFlags;
    AdjustOrigin->Pos = AdjustPos;
    AdjustOrigin->TrackStart = AdjustTrackStart;
    AdjustOrigin->TrackEnd = AdjustTrackEnd;
    // Taken from the live elements and not from the copies, so that IsAdjustCommitInPlace holds
    // from the hit until something replaces an element or changes the frame. HasCommit stays false
    // until ApplyAdjustDrag has run.
    AdjustOrigin->Committed = ElementPointers(OutlineElements);
    AdjustOrigin->CommittedFrame = Frame;
}

// Reads the recorded handle again from the changed outline, so that AdjustPos and the track match
// the current geometry. The element and handle indices stay; when they no longer name a handle,
// the recorded values are left as they were.
void CRendImage::UpdateAdjustHandle()
{
    if (AdjustElement == -1 || AdjustHandle == -1 || AdjustElement < 0 ||
        AdjustElement >= OutlineElements.GetSize())
        return;
    CPointFArray handles, starts, ends;
    if (!OutlineElements[AdjustElement]->GetAdjustHandles(handles, starts, ends, Frame.X, Frame.Y,
                                                          Frame.Width, Frame.Height))
        return;
    // All three arrays must reach the index. VisitHandles is more lenient and passes a default
    // point for a missing track end.
    if (AdjustHandle >= handles.GetSize() || AdjustHandle >= starts.GetSize() ||
        AdjustHandle >= ends.GetSize())
        return;
    AdjustPos = handles[AdjustHandle];
    AdjustTrackStart = starts[AdjustHandle];
    AdjustTrackEnd = ends[AdjustHandle];
}

namespace
{
// The view transform that maps the frame onto (x, y, w, h); false for a frame without area.
bool ViewTransform(const RectF& frame, float x, float y, float w, float h, Gdiplus::Matrix& view)
{
    // Guards the divisions below; callers draw nothing for such a frame.
    if (frame.Width == 0.0f || frame.Height == 0.0f)
        return false;
    const float kx = w / frame.Width;
    const float ky = h / frame.Height;
    // Scales, then shifts so that the frame's corner lands on (x, y). Frame (100, 50, 200, 100)
    // onto (0, 0, 400, 200) gives the scales 2 and 2 and the offsets -200 and -100, which takes
    // (300, 150) to (400, 200).
    view.SetElements(kx, 0, 0, ky, x - frame.X * kx, y - frame.Y * ky);
    return true;
}

void DrawDashed(Gdiplus::Graphics* graphics, Gdiplus::GraphicsPath& path, Gdiplus::ARGB color)
{
    Gdiplus::Pen pen(Gdiplus::Color(color), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDash);
    graphics->DrawPath(&pen, &path);
}
} // namespace

void CRendImage::DrawOutline(Gdiplus::Graphics* graphics, float x, float y, float w, float h, BOOL handles)
{
    Gdiplus::Matrix view;
    if (!graphics || !ViewTransform(Frame, x, y, w, h, view))
        return;
    const Gdiplus::Matrix* matrix = OutlineMatrixApplies() ? OutlineMatrix.get() : nullptr;
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    for (int i = 0; i < OutlineElements.GetSize(); ++i)
        OutlineElements[i]->AddToPath(&path, Frame.X, Frame.Y, Frame.Width, Frame.Height);
    // The outline matrix works in page space, so it has to be applied before the view transform.
    if (matrix)
        path.Transform(matrix);
    // The path is transformed instead of the graphics, so the view scale does not thicken the
    // one-unit dashed pen.
    path.Transform(&view);
    DrawDashed(graphics, path, OutlineColor);
    if (!handles)
        return;

    const auto* shape =
        Kind == KIND_SHAPEIMAGE && ShapeId == SHAPE_SPLINE ? dynamic_cast<CShapeImage*>(this) : nullptr;
    Gdiplus::Pen border(Gdiplus::Color(HandleBorderColor), 1.0f);
    VisitHandles(OutlineElements, Frame, matrix,
                 [&](int, int handle, PointF, PointF shown, PointF, PointF)
                 {
                     // The matrix is already in the shown position, so the view alone is added.
                     // Building the diamond after the mapping keeps its size the same at every
                     // zoom.
                     const PointF p = view.Map(shown);
                     PointF corners[4];
                     DiamondAt(corners, p.X, p.Y, HandleHalfWidth, HandleHeight);
                     const bool active = shape && handle == shape->ActiveHandle;
                     Gdiplus::SolidBrush fill(Gdiplus::Color(active ? ActiveHandleColor : HandleColor));
                     graphics->FillPolygon(&fill, corners, 4);
                     graphics->DrawPolygon(&border, corners, 4);
                     // Returning false keeps the walk going, so that each handle is drawn.
                     return false;
                 });
}

int CRendImage::DrawFreehandStroke(Gdiplus::Graphics* graphics, float mouseX, float mouseY, float left,
                                   float top, float right, float bottom, float scale, float dx, float dy)
{
    // The last four arguments name the rectangle (x, y, w, h) in which the stroke is drawn as it is.
    const float rx = left, ry = top, rw = right, rh = bottom;
    if (!graphics)
        return 0;
    CPointFArray points;
    for (const PointF& p : FreehandPoints)
        points.Add(PointF(dx + scale * p.X, dy + scale * p.Y));
    // The pointer position joins as a provisional last point of the local copy; FreehandPoints
    // itself is not changed.
    points.Add(PointF(dx + scale * mouseX, dy + scale * mouseY));

    std::unique_ptr<CFontElement> stroke;
    // The count includes the pointer, so the spline begins with three stored points; a shorter
    // stroke is drawn as a polyline.
    if (points.GetSize() > 3)
        stroke = std::make_unique<CBSpline>(points.GetData(), points.GetSize(), CBSpline::OPEN);
    else
        stroke = std::make_unique<CFontPolyline>(points.GetData(), points.GetSize());
    // Design rectangle and target rectangle are the same, so fitting one to the other neither
    // moves nor scales the stroke.
    stroke->DesignRect = RectF(rx, ry, rw, rh);
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    stroke->AddToPath(&path, rx, ry, rw, rh);

    // The frame centre in view units: with scale 2, dx = dy = 5 and the frame (10, 10, 100, 50) it
    // is (125, 75).
    const float cx = scale * (Frame.X + Frame.Width / 2) + dx;
    const float cy = scale * (Frame.Y + Frame.Height / 2) + dy;
    const Gdiplus::GraphicsState state = graphics->Save();
    // The stroke is in the object's unrotated space and is turned here about the frame centre.
    // GDI+ puts each new transform in front of the earlier ones, so points meet these calls in
    // reverse: centre to origin, turn, and back.
    graphics->TranslateTransform(cx, cy);
    graphics->RotateTransform(static_cast<float>(-Angle));
    graphics->TranslateTransform(-cx, -cy);
    Gdiplus::Pen pen(Gdiplus::Color(StrokeColor), 1.0f);
    const Gdiplus::Status status = graphics->DrawPath(&pen, &path);
    graphics->Restore(state);
    return status;
}

PointF CRendImage::ApplyTrackRule(PointF c) const
{
    const PointF s = AdjustTrackStart;
    const PointF e = AdjustTrackEnd;
    // The factor 0 marks an axis along which the track has no extent; the last two assignments
    // then give AdjustPos on that axis, whatever the clamping did.
    const float kx = std::fabs(e.X - s.X) < 1e-10 ? 0.0f : 1.0f;
    const float ky = std::fabs(e.Y - s.Y) < 1e-10 ? 0.0f : 1.0f;
    const float sx = Sign(Frame.Width);
    const float sy = Sign(Frame.Height);
    // The sign lets one comparison serve both directions. A track from 10 to 50 on a positive
    // width takes 70 to 50 and 3 to 10; on a negative width, where the track runs from 50 to 10,
    // 70 again gives 50 and 3 gives 10.
    if ((c.X - s.X) * sx < 0)
        c.X = s.X;
    else if ((c.X - e.X) * sx > 0)
        c.X = e.X;
    if ((c.Y - s.Y) * sy < 0)
        c.Y = s.Y;
    else if ((c.Y - e.Y) * sy > 0)
        c.Y = e.Y;
    c.X = AdjustPos.X + (c.X - AdjustPos.X) * kx;
    c.Y = AdjustPos.Y + (c.Y - AdjustPos.Y) * ky;
    return c;
}

int CRendImage::DrawAdjustPreview(Gdiplus::Graphics* graphics, float x, float y, float w, float h)
{
    Gdiplus::Matrix view;
    if (!graphics || !ViewTransform(Frame, x, y, w, h, view))
        return 0;
    const Gdiplus::Matrix* matrix = OutlineMatrixApplies() ? OutlineMatrix.get() : nullptr;
    if (OutlineMatrix && !OutlineMatrix->IsInvertible())
        return 0;
    Gdiplus::Matrix inverse;
    if (matrix)
    {
        inverse = *matrix;
        inverse.Invert();
    }
    if (FreehandPoints.IsEmpty() || AdjustElement < 0 || AdjustElement >= OutlineElements.GetSize())
        return 0;
    // During a handle drag the first freehand point is the pointer position. The inverse matrix
    // takes it from the shown outline back to the space of AdjustPos and the track.
    PointF raw = FreehandPoints[0];
    if (matrix)
        raw = inverse.Map(raw);

    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    // The point is compared as it stands in FreehandPoints, without the inverse matrix, because
    // ApplyAdjustDrag stores it in that form.
    if (AdjustOrigin && AdjustOrigin->HasCommit && AdjustOrigin->CommittedPoint == FreehandPoints[0] &&
        IsAdjustCommitInPlace())
    {
        // The canvas already committed this very position: the outline shows the drag as it is.
        for (int i = 0; i < OutlineElements.GetSize(); ++i)
        {
            if (i == AdjustElement || (OutlineElements[AdjustElement]->Linked && OutlineElements[i]->Linked))
                OutlineElements[i]->AddToPath(&path, Frame.X, Frame.Y, Frame.Width, Frame.Height);
        }
    }
    else
    {
        const PointF c = ApplyTrackRule(raw);
        CFontElement* dragged = OutlineElements[AdjustElement];
        // Linked elements move together: each gets the same clamped point, start position and
        // handle index.
        if (dragged->Linked)
        {
            for (int i = 0; i < OutlineElements.GetSize(); ++i)
            {
                if (OutlineElements[i]->Linked)
                    OutlineElements[i]->AddAdjustedPath(&path, Frame.X, Frame.Y, Frame.Width, Frame.Height,
                                                        c.X, c.Y, AdjustPos.X, AdjustPos.Y, AdjustHandle);
            }
        }
        else
        {
            const PointF to = Kind == KIND_PICTURE ? c : raw;
            dragged->AddAdjustedPath(&path, Frame.X, Frame.Y, Frame.Width, Frame.Height, to.X, to.Y,
                                     AdjustPos.X, AdjustPos.Y, AdjustHandle);
        }
    }
    if (matrix)
        path.Transform(matrix);
    path.Transform(&view);
    DrawDashed(graphics, path, PreviewColor);
    return graphics->GetLastStatus();
}

// False without an origin, and as soon as an element was added, removed or replaced or the frame
// differs at all. Right after a hit it is true although nothing has been committed yet.
bool CRendImage::IsAdjustCommitInPlace()
{
    return AdjustOrigin && AdjustOrigin->Committed == ElementPointers(OutlineElements) &&
           AdjustOrigin->CommittedFrame == Frame;
}

void CRendImage::ApplyAdjustDrag()
{
    if (FreehandPoints.IsEmpty())
        return;
    // Three cases follow. In place with a commit: go back to the drag's start. In place without
    // one: the hit has just recorded this state, so nothing is to be done. Not in place: a new
    // start is recorded. A handle dragged from 10 to 15 and then to 20 is thus moved from 10 to
    // 20, not on from 15.
    const bool inPlace = IsAdjustCommitInPlace();
    if (inPlace && AdjustOrigin->HasCommit)
    {
        // Start again from the outline the drag began with.
        CloneElements(AdjustOrigin->Elements, OutlineElements);
        // Frame, position and track go back together with the elements, because ApplyTrackRule and
        // the adjust calls below read them as one state.
        Frame = AdjustOrigin->Frame;
        FlipFlags = AdjustOrigin->FlipFlags;
        AdjustPos = AdjustOrigin->Pos;
        AdjustTrackStart = AdjustOrigin->TrackStart;
        AdjustTrackEnd = AdjustOrigin->TrackEnd;
    }
    else if (!inPlace)
    {
        // The outline changed since the hit (or there was none): this state is the drag's start.
        RememberAdjustOrigin();
    }
    if (AdjustElement < 0 || AdjustElement >= OutlineElements.GetSize())
        return;

    const PointF raw = FreehandPoints[0];
    const PointF c = ApplyTrackRule(raw);
    // Fetched after the restore above, which replaces the elements; a pointer taken earlier would
    // name one that was removed.
    CFontElement* dragged = OutlineElements[AdjustElement];
    if (dragged->Linked)
    {
        for (int i = 0; i < OutlineElements.GetSize(); ++i)
        {
            if (OutlineElements[i]->Linked)
                OutlineElements[i]->ApplyAdjust(Frame.X, Frame.Y, Frame.Width, Frame.Height, c.X, c.Y,
                                                AdjustPos.X, AdjustPos.Y, AdjustHandle);
        }
    }
    else if (Kind == KIND_PICTURE || !IsFreeForm(dragged))
    {
        // The returned bounds are not needed, as this branch leaves the frame as it is.
        if (Kind != KIND_PICTURE)
            NormalizeFreeFormElements(AdjustElement);
        dragged->ApplyAdjust(Frame.X, Frame.Y, Frame.Width, Frame.Height, c.X, c.Y, AdjustPos.X, AdjustPos.Y,
                             AdjustHandle);
    }
    else
    {
        const RectF others = NormalizeFreeFormElements(AdjustElement);
        // The signs are read before the call replaces Frame. Their product is negative when one
        // axis alone is mirrored: width -100 and height 50 give true, -100 and -50 give false.
        MoveFreeFormControlPoint(dragged, raw, others, Sign(Frame.Width) * Sign(Frame.Height) < 0);
    }
    UpdateAdjustHandle();
    Dirty = TRUE;
    if (!AdjustOrigin)
        return;
    // Recorded last, after the elements and the frame have their final values; otherwise the next
    // commit would take its own result for a foreign change and start from it.
    AdjustOrigin->Committed = ElementPointers(OutlineElements);
    AdjustOrigin->CommittedFrame = Frame;
    AdjustOrigin->CommittedPoint = raw;
    AdjustOrigin->HasCommit = true;
}

void CRendImage::MoveFreeFormControlPoint(CFontElement* dragged, PointF raw, const RectF& others,
                                          bool mirroredOnce)
{
    // The centre of the old frame, kept because Frame is overwritten before the final turn needs
    // it.
    const float pivotX = Frame.X + Frame.Width / 2;
    const float pivotY = Frame.Y + Frame.Height / 2;
    if (dragged->TypeId == FE_BSPLINE)
        Frame = static_cast<CBSpline*>(dragged)->MoveControlPointFit(
            AdjustHandle, OutlineMatrix.get(), Frame.X, Frame.Y, Frame.Width, Frame.Height, raw.X, raw.Y,
            AdjustPos.X, AdjustPos.Y, others);
    else
        Frame = CPolyShape::MoveControlPointFit(*static_cast<CPolyShape*>(dragged), AdjustHandle,
                                                OutlineMatrix.get(), Frame.X, Frame.Y, Frame.Width,
                                                Frame.Height, raw.X, raw.Y, others);
    // Toggles the lowest flag and keeps the rest: 0 and 1 change places, as do 2 and 3.
    if (mirroredOnce && OutlineLayout != LAYOUT_BETWEEN_PATHS)
        FlipFlags += FlipFlags % 2 == 0 ? 1 : -1;
    for (int i = 0; i < OutlineElements.GetSize(); ++i)
    {
        // Uses the frame as refitted, before the turn below. The other free-form elements were
        // brought to page units of the unturned frame and would shift against it otherwise.
        if (i != AdjustElement)
            OutlineElements[i]->DesignRect = Frame;
    }
    // A rotated object turns about its frame centre, so a moved centre would make it jump. With
    // Angle at a quarter turn, a centre that moved 10 along x is placed 10 along y from the old
    // one; the size stays.
    Frame = RotateRectAboutPivot(Frame.X, Frame.Y, Frame.Width, Frame.Height, pivotX, pivotY);
}

RectF CRendImage::NormalizeFreeFormElements(int except)
{
    RectF united;
    bool first = true;
    for (int i = 0; i < OutlineElements.GetSize(); ++i)
    {
        CFontElement* element = OutlineElements[i];
        if (i == except || !IsFreeForm(element))
            continue;
        const RectF bounds =
            element->TypeId == FE_BSPLINE
                ? static_cast<CBSpline*>(element)->NormalizeToRect(OutlineMatrix.get(), Frame.X, Frame.Y,
                                                                   Frame.Width, Frame.Height)
                : CPolyShape::NormalizeToRect(*static_cast<CPolyShape*>(element), OutlineMatrix.get(),
                                              Frame.X, Frame.Y, Frame.Width, Frame.Height);
        // The first bounds are taken as they are, since a union with the initial zero rectangle
        // could stretch the result to the page origin.
        if (first)
            united = bounds;
        else
            RectF::Union(united, united, bounds);
        first = false;
    }
    return united;
}

void CRendImage::FinishFreehandShape(int left, int top, int right, int bottom, float zoom, int closedMode)
{
    // The four ints are the ends of the drag track of the new outline (start x, y, end x, y); the zoom is
    // not used.
    (void)zoom;
    const int count = FreehandPoints.GetSize();
    // A stroke of three points or fewer is not turned into a shape, and the object stays as it
    // was.
    if (count <= 3)
        return;
    const RectF bounds = BoundsOfPoints(FreehandPoints.GetData(), count);
    Frame = bounds;
    CPointFArray points;
    // Points and track are stored relative to the new frame's corner, matching the design
    // rectangle that starts at (0, 0). With bounds at (100, 50) the point (120, 60) becomes (20,
    // 10).
    for (const PointF& p : FreehandPoints)
        points.Add(PointF(p.X - bounds.X, p.Y - bounds.Y));
    auto spline = std::make_unique<CBSpline>(points.GetData(), points.GetSize(), closedMode);
    spline->TrackStart = PointF(left - bounds.X, top - bounds.Y);
    spline->TrackEnd = PointF(right - bounds.X, bottom - bounds.Y);
    spline->Side = 1;
    spline->DesignRect = RectF(0, 0, bounds.Width, bounds.Height);
    OutlineElements.RemoveAll();
    OutlineElements.Add(std::move(spline));
    // The outline was replaced, so a start remembered from an earlier handle drag no longer
    // belongs to it. The freehand points stay until ClearFreehandStroke is called.
    AdjustOrigin.reset();
    OutlineLayout = LAYOUT_FREEHAND;
    ShapeId = -1;
    Dirty = TRUE;
}

void CRendImage::ClearFreehandStroke()
{
    // Handle drags keep their pointer position in the same array, so after this ApplyAdjustDrag
    // and DrawAdjustPreview do nothing until a new point is stored.
    FreehandPoints = CPointFArray();
}
