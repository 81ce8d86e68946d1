/*
 * Keeps a comic's parts and its frame in step while they are hit-tested, dragged, text-edited,
 * copied and formatted. HitTest records the active part, handle and handle track, and
 * ApplyPartDrag and DragPartHandle later work from those fields together with the mouse positions
 * in FreehandPoints, so a hit has to come before a drag. Part geometry is local to the frame, so
 * page points pass through PageToLocal on the way in and LocalToPage on the way out. CropRect
 * holds the size the parts were laid out at, and the stretch to the present frame is derived from
 * it.
 */
#include "Calendar/pageobjects/CCartoonImage.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Matrix.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CCartoonImage, CRendImage, VERSIONABLE_SCHEMA | 8)

namespace
{
// The smallest text box a drag leaves, in local units.
constexpr float MinBoxSide = 12.0f;
// Half the side of the knob that opens the comic menu.
constexpr float KnobHalf = 7.0f;

// GetEffectBounds makes room for a shadow only when ShadowType is nonzero, and that field is not
// set here.
std::unique_ptr<CFontstyle> ComicStyle(COLORREF fill, COLORREF line)
{
    auto style = std::make_unique<CFontstyle>();
    style->LineWidth = 1.0f;
    style->FillColor = fill;
    style->LineColor = line;
    style->ShadowOffsetX = 20.0f;
    style->ShadowOffsetY = 20.0f;
    return style;
}

// Takes the smallest near edges and the largest far edges, which needs rectangles with extents
// that are not negative. X 0 with width 10 and X 5 with width 20 give X 0 with width 25.
RectF Union(const RectF& a, const RectF& b)
{
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const float right = std::max(a.X + a.Width, b.X + b.Width);
    const float bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return RectF(left, top, right - left, bottom - top);
}

// The edge at x (or y) follows the mouse, keeping the far edge, while the box stays wider than the limit.
void MoveNearEdge(float& origin, float& extent, float mouse)
{
    // The far edge is taken before origin changes, since it is the edge that must stay put. With
    // origin 10 and extent 50 it is 60: a mouse at 30 gives origin 30 and extent 30. A mouse at 50
    // would leave only 10, so the box keeps its last size instead of snapping to the minimum.
    const float far = origin + extent;
    if (far - mouse > MinBoxSide)
    {
        extent = far - mouse;
        origin = mouse;
    }
}

void MoveFarEdge(float origin, float& extent, float mouse)
{
    if (mouse - origin > MinBoxSide)
        extent = mouse - origin;
}
// The stretch from the frame the parts were laid out for (the crop) to the present frame, each way; a
// comic laid out at no size keeps its coordinates on that axis.
PointF PartsStretch(const CCartoonImage& comic)
{
    // The sign of the frame is dropped because mirroring is left to SignX and SignY. A crop 200
    // wide and a frame -300 wide give 1.5.
    const RectF& frame = comic.Frame;
    const RectF& laidOut = comic.CropRect;
    return PointF(laidOut.Width != 0 ? std::fabs(frame.Width) / laidOut.Width : 1.0f,
                  laidOut.Height != 0 ? std::fabs(frame.Height) / laidOut.Height : 1.0f);
}

} // namespace

CCartoonImage::CCartoonImage()
{
    Kind = KIND_CARTOON;
    ShapeId = -1;
    // -1 means no active part, which IsActivePart turns down until HitTest finds one.
    AdjustElement = -1;
    Styles.Add(ComicStyle(0xFFFFFF, 0));
}

CCartoonImage::~CCartoonImage() = default;

void CCartoonImage::Serialize(CArchive& ar)
{
    CRendImage::Serialize(ar);
    if (ar.IsStoring())
        Parts.Serialize(ar);
    else
        ReadObjectArray(Parts, ar, FormatMessage);
}

// Only the frame corner and mirroring are handled, not scale or rotation, so the caller must have
// undone any turn first. With Frame.X 300 and a width of -200, page x 250 becomes local 50, and
// LocalToPage turns 50 back into 250.
PointF CCartoonImage::PageToLocal(PointF page) const
{
    return PointF((page.X - Frame.X) * SignX(), (page.Y - Frame.Y) * SignY());
}

PointF CCartoonImage::LocalToPage(PointF local) const
{
    return PointF(local.X * SignX() + Frame.X, local.Y * SignY() + Frame.Y);
}

int CCartoonImage::HitTest(float x, float y)
{
    const PointF local = PageToLocal(PointF(x, y));
    // Parts are tried from the first, so where two overlap the lower index wins. Within a part the
    // knob comes before the part's own test, but a knob of a later part cannot beat a box of an
    // earlier one.
    for (int i = 0; i < Parts.GetSize(); ++i)
    {
        CCartoonElement& part = *Parts[i];
        if (!part.Points.IsEmpty() && EditMode != EDIT_TEXT)
        {
            // The knob sits halfway between the box centre and leader point 0. It is tested in
            // page units, so its 14-unit square is the same in a mirrored comic.
            const PointF c = part.BoxCenter();
            const PointF knob =
                LocalToPage(PointF((c.X + part.Points[0].X) / 2, (c.Y + part.Points[0].Y) / 2));
            if (knob.X - KnobHalf <= x && x < knob.X + KnobHalf && knob.Y - KnobHalf <= y &&
                y < knob.Y + KnobHalf)
            {
                AdjustElement = i;
                return PARTHIT_KNOB;
            }
        }

        PointF out[3];
        const int code = part.HitTest(out, i == 0, local.X, local.Y);
        if (code == PARTHIT_NONE)
            continue;
        // The active part and handle are recorded even where the hit is hidden while text is edited.
        AdjustElement = i;
        // Returning PARTHIT_NONE here ends the search as well: the parts behind are not tried.
        if (code == PARTHIT_WIDTH)
            return EditMode == EDIT_TEXT ? PARTHIT_NONE : PARTHIT_WIDTH;
        // Leader points must be tested before outline handles, because their codes also exceed
        // PARTHIT_HANDLE. Code 1203 stands for point 3 and code 112 for handle 2.
        if (code >= PARTHIT_POINT)
        {
            AdjustHandle = code - PARTHIT_POINT;
            return PARTHIT_POINT;
        }
        if (code >= PARTHIT_HANDLE)
        {
            AdjustHandle = code - PARTHIT_HANDLE;
            // The handle and the ends of its track are kept in page coordinates, since
            // DragPartHandle compares them with page mouse positions.
            AdjustPos = LocalToPage(out[0]);
            AdjustTrackStart = LocalToPage(out[1]);
            AdjustTrackEnd = LocalToPage(out[2]);
            return EditMode == EDIT_TEXT ? PARTHIT_NONE : PARTHIT_HANDLE;
        }
        return code;
    }
    return PARTHIT_NONE;
}

void CCartoonImage::ApplyPartDrag(int code)
{
    // Refit reads Parts[0] without a test, so an empty comic must leave here.
    if (Parts.IsEmpty())
        return;
    const bool boxOrPoint = code >= DRAG_X0 && code <= DRAG_POINT;
    if (IsActivePart() && boxOrPoint)
    {
        // Moving the whole box needs the current and the previous mouse position, every other drag
        // only the current one. Too few points raise an error before anything has changed.
        const int needed = code == DRAG_BOX ? 2 : 1;
        if (FreehandPoints.GetSize() < needed)
            ThrowInvalidArgException();
        const PointF m0 = FreehandPoints[0];
        const PointF l = PageToLocal(m0);
        CCartoonElement& part = *Parts[AdjustElement];
        RectF& box = part.TextBox;
        switch (code)
        {
        case DRAG_X0:
            MoveNearEdge(box.X, box.Width, l.X);
            break;
        case DRAG_X1:
            MoveFarEdge(box.X, box.Width, l.X);
            break;
        case DRAG_Y0:
            MoveNearEdge(box.Y, box.Height, l.Y);
            break;
        case DRAG_Y1:
            MoveFarEdge(box.Y, box.Height, l.Y);
            break;
        case DRAG_X0Y0:
            MoveNearEdge(box.X, box.Width, l.X);
            MoveNearEdge(box.Y, box.Height, l.Y);
            break;
        case DRAG_X1Y0:
            MoveFarEdge(box.X, box.Width, l.X);
            MoveNearEdge(box.Y, box.Height, l.Y);
            break;
        case DRAG_X0Y1:
            MoveNearEdge(box.X, box.Width, l.X);
            MoveFarEdge(box.Y, box.Height, l.Y);
            break;
        case DRAG_X1Y1:
            MoveFarEdge(box.X, box.Width, l.X);
            MoveFarEdge(box.Y, box.Height, l.Y);
            break;
        case DRAG_BOX:
        {
            const PointF m1 = FreehandPoints[1];
            // The box moves by the mouse step, not to the mouse, so the grip inside the box is
            // kept. The sign turns a page step of 10 into -10 on a mirrored axis.
            box.X += SignX() * (m0.X - m1.X);
            box.Y += SignY() * (m0.Y - m1.Y);
            break;
        }
        case DRAG_POINT:
            // SetPointAt grows the list when AdjustHandle lies past its end.
            part.SetPointAt(AdjustHandle, l.X, l.Y);
            break;
        default:
            break;
        }
    }
    // The refit runs even if no part is active or the code is no drag code. It has to follow the
    // edit, because the local mouse position was measured against the old frame.
    Refit(code);
}

// Shrinks or grows the frame to the union of the parts, then shifts the parts so that this union
// starts at local 0. With Frame.X 100 and bounds from -20, unmirrored, the fitted X is 80, dx is
// -20 and the parts move by +20.
void CCartoonImage::Refit(int code)
{
    RectF bounds = Parts[0]->GetBounds();
    for (int i = 1; i < Parts.GetSize(); ++i)
        bounds = Union(bounds, Parts[i]->GetBounds());

    const float sx = SignX(), sy = SignY();
    const RectF old = Frame;
    const RectF fitted(bounds.X * sx + old.X, bounds.Y * sy + old.Y, bounds.Width * sx, bounds.Height * sy);
    const float pivotX = old.X + old.Width / 2, pivotY = old.Y + old.Height / 2;
    Frame = fitted;
    // The crop takes the unsigned size the parts now occupy, which is what PartsStretch later
    // divides by.
    CropRect = RectF(fitted.X, fitted.Y, bounds.Width, bounds.Height);
    PictureScale = 1.0f;
    const float dx = fitted.X - old.X, dy = fitted.Y - old.Y;
    // Keeps the turned object where it stood on the page.
    Frame = RotateRectAboutPivot(fitted.X, fitted.Y, fitted.Width, fitted.Height, pivotX, pivotY);

    // The parts move the other way, keeping their page positions; a leader point just dragged stays
    // where the drag put it.
    const float moveX = -dx * sx, moveY = -dy * sy;
    for (int i = 0; i < Parts.GetSize(); ++i)
    {
        CCartoonElement& part = *Parts[i];
        part.TextBox.X += moveX;
        part.TextBox.Y += moveY;
        for (int n = 0; n < part.Points.GetSize(); ++n)
        {
            if (code == DRAG_POINT && i == AdjustElement && n == AdjustHandle)
                continue;
            part.Points[n].X += moveX;
            part.Points[n].Y += moveY;
        }
    }
}

// CropRect is not updated here, so a second call would stretch the parts again. GetBitmap sets it
// to the frame's size after calling this. The text frame is set to the box, in local coordinates.
void CCartoonImage::ScaleParts()
{
    const PointF stretch = PartsStretch(*this);
    const float kx = stretch.X, ky = stretch.Y;
    for (const auto& part : Parts)
    {
        for (PointF& p : part->Points)
            p = PointF(p.X * kx, p.Y * ky);
        RectF& box = part->TextBox;
        box = RectF(box.X * kx, box.Y * ky, box.Width * kx, box.Height * ky);
        if (part->Text)
            part->Text->Frame = box;
    }
}

// Relies on the handle index, position and track that HitTest stored for the active part.
void CCartoonImage::DragPartHandle()
{
    if (!IsActivePart() || FreehandPoints.IsEmpty())
        return;
    CCartoonElement& part = *Parts[AdjustElement];
    if (!part.Shape)
        return;
    const float sx = SignX(), sy = SignY();
    // An axis along which the track has no extent stays frozen.
    const float fx = std::fabs(AdjustTrackEnd.X - AdjustTrackStart.X) < 1e-10f ? 0.0f : 1.0f;
    const float fy = std::fabs(AdjustTrackEnd.Y - AdjustTrackStart.Y) < 1e-10f ? 0.0f : 1.0f;
    const PointF m0 = FreehandPoints[0];
    // The sign lets one test serve both directions, as the track of a mirrored comic runs
    // backwards on the page. With sign -1, start 300 and end 200, a mouse at 320 gives 300, one at
    // 150 gives 200 and one at 250 stays.
    const auto clamp = [](float sign, float mouse, float start, float end)
    {
        if (sign * (mouse - start) < 0)
            return start;
        if (sign * (mouse - end) > 0)
            return end;
        return mouse;
    };
    const float x = clamp(sx, m0.X, AdjustTrackStart.X, AdjustTrackEnd.X);
    const float y = clamp(sy, m0.Y, AdjustTrackStart.Y, AdjustTrackEnd.Y);
    const PointF cur(AdjustPos.X + (x - AdjustPos.X) * fx, AdjustPos.Y + (y - AdjustPos.Y) * fy);
    const RectF& box = part.TextBox;
    // The box is handed over in page coordinates with signed extents, to match the two handle
    // positions.
    part.Shape->ApplyAdjust(Frame.X + sx * box.X, Frame.Y + sy * box.Y, sx * box.Width, sy * box.Height,
                            cur.X, cur.Y, AdjustPos.X, AdjustPos.Y, AdjustHandle);
}

// Null also comes back when the edited part has no text, and CopyFormat and ApplyFormat then work
// on the comic's own style.
CArtfont* CCartoonImage::GetEditedText()
{
    if (EditMode != EDIT_TEXT || EditPart < 0 || EditPart >= Parts.GetSize())
        return nullptr;
    const DesignerView* view = theEnvParam.CurrentView;
    if (view == nullptr || view->CanvasTextEditState() == 0)
        return nullptr;
    return Parts[EditPart]->Text.get();
}

// Near edges belong to the box and far edges do not. A hit also switches the comic to text
// editing, while a miss leaves EditMode alone; storing the index in EditPart is up to the caller.
int CCartoonImage::FindPartAt(float x, float y)
{
    for (int i = 0; i < Parts.GetSize(); ++i)
    {
        const RectF& box = Parts[i]->TextBox;
        if (box.X <= x && x < box.X + box.Width && box.Y <= y && y < box.Y + box.Height)
        {
            EditMode = EDIT_TEXT;
            return i;
        }
    }
    return -1;
}

void CCartoonImage::HitTestCaret(CaretInfo* info, MeasuringContext* dc, BOOL reselect)
{
    if (info == nullptr || dc == nullptr)
        return;
    // The search runs on a copy holding local coordinates, so the caller's page position in info
    // is not overwritten.
    CaretInfo copy;
    CopyCaretInfo(&copy, info);
    copy.Found = 0;
    PointF hit(copy.HitX, copy.HitY);
    // The turn must be undone first, because PageToLocal knows only the frame corner and
    // mirroring.
    UnrotatePoint(hit);
    const PointF local = PageToLocal(hit);
    copy.HitX = local.X;
    copy.HitY = local.Y;
    if (copy.Mode == 1 && reselect)
        EditPart = FindPartAt(local.X, local.Y);
    if (EditPart == -1 || EditMode != EDIT_TEXT)
    {
        info->Found = 0;
        return;
    }
    // -1 has been dealt with above, so any other index outside the list is an invalid state and
    // raises an error.
    if (EditPart < 0 || EditPart >= Parts.GetSize())
        ThrowInvalidArgException();
    CArtfont* text = Parts[EditPart]->Text.get();
    if (text == nullptr)
        return;
    text->HitTestCaret(&copy, dc);
    if (copy.Found == 0)
        return;
    info->Column = copy.Column;
    info->Line = copy.Line;
    info->CellX = copy.CellX;
    info->CellY = copy.CellY;
    info->CellAdvance = copy.CellAdvance;
    // The caret's ends go back to page coordinates with the object's rotation still undone.
    const PointF top = LocalToPage(PointF(copy.TopX, copy.TopY));
    const PointF bottom = LocalToPage(PointF(copy.BottomX, copy.BottomY));
    info->TopX = top.X;
    info->TopY = top.Y;
    info->BottomX = bottom.X;
    info->BottomY = bottom.Y;
    info->Found = 1;
}

std::unique_ptr<CRendImage> CCartoonImage::Clone()
{
    auto copy = std::make_unique<CCartoonImage>();
    // The constructor has added a default style, which is removed before the attributes of this
    // comic are copied.
    copy->Styles.RemoveAll();
    for (const auto& part : Parts)
        copy->Parts.Add(part->Clone());
    CopyAttributesTo(copy.get());
    if (OutlineMatrix && !copy->OutlineMatrix)
        copy->OutlineMatrix = OutlineMatrix->Clone();
    copy->Kind = KIND_CARTOON;
    copy->EditMode = EditMode;
    copy->EditPart = EditPart;
    copy->AdjustElement = AdjustElement;
    // The copy renders afresh.
    copy->CacheBitmap.reset();
    return copy;
}

// The shape's state comes before the text's in each part, and a part lacking one of them writes
// nothing in its place.
void CCartoonImage::WriteRuntimeState(CArchive& ar)
{
    CRendImage::WriteRuntimeState(ar);
    ar << EditMode << EditPart << AdjustElement;
    for (const auto& part : Parts)
    {
        if (part && part->Shape)
            part->Shape->WriteRuntimeState(ar);
        if (part && part->Text)
            part->Text->WriteRuntimeState(ar);
    }
}

void CCartoonImage::DropRenderings()
{
    CRendImage::DropRenderings();
    for (const auto& part : Parts)
        if (part && part->Text)
            part->Text->DropRenderings();
}

// Being const, this cannot call ScaleParts, so it works out the stretched boxes without storing
// them. At a stretch of 1.5, a box at X 20 with width 80 is passed on as X 30 with width 120.
void CCartoonImage::CollectPictures(float scale, std::vector<PictureNeed>& needs) const
{
    CRendImage::CollectPictures(scale, needs);
    // The render first lays the parts out for the present frame (ScaleParts), and each text then takes
    // its part's box as its frame and renders at the comic's scale.
    const PointF stretch = PartsStretch(*this);
    for (const auto& part : Parts)
        if (part && part->Text)
        {
            const RectF& box = part->TextBox;
            part->Text->CollectPicturesInFrame(
                scale,
                RectF(box.X * stretch.X, box.Y * stretch.Y, box.Width * stretch.X, box.Height * stretch.Y),
                needs);
        }
}

void CCartoonImage::CopyFormat()
{
    if (CArtfont* text = GetEditedText())
    {
        text->CopyFormat();
        return;
    }
    // A comic without styles gets one in the standard colours first, so there is a style to copy
    // from.
    if (Styles.IsEmpty())
        Styles.Add(ComicStyle(theEnvParam.StandardColors[0], theEnvParam.StandardColors[1]));
    CopyShapeFormat(*this);
}

void CCartoonImage::ApplyFormat(BOOL)
{
    if (CArtfont* text = GetEditedText())
    {
        text->ApplyFormat(FALSE);
        return;
    }
    // The caller redraws; the comic takes the format as a shape does, without marking itself.
    const BOOL dirty = Dirty;
    ApplyShapeFormat(*this);
    Dirty = dirty;
}
