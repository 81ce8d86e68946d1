// The left-button press that chooses a tool's action or a drag, the double click that finishes point
// input or starts text editing, the wheel that crops or scrolls, and the release that commits the drag:
// grid snap, minimum size and one undo snapshot per change.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/canvas/DragRules.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/PictureEffects.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double Pi = 3.14159265359;
constexpr float MinimumExtent = MinimumDragExtent;
constexpr int WheelNotch = 120;

// Zero counts as negative: an extent of exactly 0 gets -1, so CommitCorner turns it into minus
// MinimumExtent.
float Sign(float e)
{
    return e > 0.0f ? 1.0f : -1.0f;
}

// The cast drops the fraction toward zero, so 3.7 becomes 3 and -3.7 becomes -3. The grid and hit
// calculations below therefore treat negative values differently from a floor.
int Trunc(float v)
{
    return static_cast<int>(v);
}

// The nearest grid line at offset o with cell c.
float RoundToGrid(float v, float o, float c)
{
    // With offset 5 and cell 20, v = 34 gives t = 29 and n = 1, less than half a cell past the
    // line, so the result is 25, while v = 36 gives 45. An exact half goes back to the lower line.
    // The small tolerance absorbs float error, and c must not be zero.
    const float t = v - o;
    const int n = Trunc(t / c);
    return t - n * c - c / 2.0f <= 0.0001f ? o + n * c : o + (n + 1) * c;
}

// A side moving right or down goes to the nearest grid line.
float SnapLeadingSide(float v, float o, float c)
{
    // An exact half goes forward here, unlike in RoundToGrid: with offset 0 and cell 20, v = 30
    // gives n = 1 and 40 - 30 - 10 = 0, which is under the tolerance, so the side lands on 40.
    const float r = v - o;
    const int n = Trunc(r / c);
    return (n + 1) * c - r - c / 2.0f < 0.0001f ? o + (n + 1) * c : o + n * c;
}

// A side moving left or up goes to the grid line at or before it.
float SnapTrailingSide(float v, float o, float c)
{
    // For v at or past the offset, l is at least one cell beyond line n - 1, so the test fails and
    // line n is taken: with offset 0 and cell 20, 39 gives 20. The other branch serves values
    // before the offset, where n is cut toward zero: -15 gives n = 0 and then -20.
    const float l = v - o;
    const int n = Trunc(l / c);
    return l - (n - 1) * c - c / 2.0f < 0.0001f ? o + (n - 1) * c : o + n * c;
}

// The drags that move, resize or turn an object or a part of it.
bool IsTransformDrag(int mode)
{
    // The range tests depend on the numeric order of the drag codes, so a code inserted between
    // two bounds becomes a transform drag without any change here.
    return mode == DRAG_MOVE || (mode >= DRAG_EDGE_LEFT && mode <= DRAG_ROTATE) || mode == DRAG_ADJUST ||
           (mode >= DRAG_CORNER_TL && mode <= DRAG_CORNER_BR) || mode == DRAG_GLYPH_A ||
           mode == DRAG_GLYPH_B || (mode >= DRAG_PART_HANDLE && mode <= DRAG_PART_POINT) ||
           mode == CLICK_PART_KNOB || mode == DRAG_PART;
}

bool IsPictureKind(int kind)
{
    return kind == KIND_PICTURE || kind == KIND_RESPICTURE;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Helpers

BOOL CCanvasView::InPageArea(PointF point) const
{
    // The point is cut to whole units before the test, so a coordinate of -0.5 is tested as 0.
    const RECT area = PageParams.GetHalfPageRect();
    const POINT p{Trunc(point.X), Trunc(point.Y)};
    return area.PtInRect(p) ? TRUE : FALSE;
}

// Returns 1 for the left half and 2 for the right. The width is halved as an integer and the
// middle belongs to the left: with a width of 1001, x = 500 is still side 1.
int CCanvasView::HalfPageSide(float x) const
{
    return x <= static_cast<float>(PageParams.PageRect.Width() / 2) ? 1 : 2;
}

void CCanvasView::StartCaretTimer()
{
    if (m_hosts.Input)
        m_hosts.Input->SetTimer(IDT_CARETBLINK, CARETBLINK_INTERVAL);
}

void CCanvasView::SetPrompt(const char* text)
{
    if (m_hosts.Input)
        m_hosts.Input->SetPromptText(text);
}

// Works for a drag in either direction, so the width and height are not negative: a start at (50,
// 40) and a point at (20, 90) give x 20, y 40, width 30, height 50.
RectF CCanvasView::DragRectTo(PointF point) const
{
    return RectF(std::min(DragStartX, point.X), std::min(DragStartY, point.Y),
                 std::fabs(point.X - DragStartX), std::fabs(point.Y - DragStartY));
}

// Callers must test Allowed before using Cell or the offsets, because the early returns hand back
// a grid whose members were not filled in.
CCanvasView::SnapGrid CCanvasView::ReleaseGrid()
{
    SnapGrid grid;
    if (!theEnvParam.ShowGrid)
        return grid;
    // The grid the overlay draws.
    const int cell = GridStep();
    if (cell < 1)
        return grid;
    // The offsets are the remainders of the movable grid lines, so the snap lines run through
    // those lines: GridLineX at 130 with a cell of 50 gives offset 30, with lines at 30, 80 and
    // 130.
    grid.Cell = static_cast<float>(cell);
    grid.OffsetX = static_cast<float>(Trunc(GridLineX) % cell);
    grid.OffsetY = static_cast<float>(Trunc(GridLineY) % cell);
    const CRendImage* focus = GetFocusElement();
    if (focus)
    {
        // A focused element snaps at quarter turns alone, since at other angles its sides do not
        // run along the grid. The angle is cut to whole degrees first, so 90.7 passes as 90.
        const int angle = static_cast<int>(focus->Angle);
        grid.Allowed = angle == 0 || angle == 90 || angle == 180 || angle == 270;
    }
    return grid;
}

// Input and result both travel through the shared Caret: the caller sets HitX, HitY and Mode
// beforehand, and Line and Column are read from it afterwards. Kinds that hold no text give FALSE,
// as does a cartoon or calendar whose cast fails.
BOOL CCanvasView::LocateCaret(CRendImage* element, BOOL reselect)
{
    if (!element)
        return FALSE;
    // Plain art text takes no reselect argument, so the flag has an effect for cartoon and
    // calendar elements alone.
    if (element->Kind == KIND_ARTFONT)
        static_cast<CArtfont*>(element)->HitTestCaret(&Caret, &GetViewMeasuringContext());
    else if (auto* comic = element->Kind == KIND_CARTOON ? dynamic_cast<CCartoonImage*>(element) : nullptr)
        comic->HitTestCaret(&Caret, &GetViewMeasuringContext(), reselect);
    else if (auto* block = element->Kind == KIND_CALENDAR ? dynamic_cast<CCalendarImage*>(element) : nullptr)
        block->HitTestCaret(&Caret, &GetViewMeasuringContext(), reselect);
    else
        return FALSE;
    return Caret.Found ? TRUE : FALSE;
}

BOOL CCanvasView::LocateCaretAt(CRendImage* element, PointF point, BOOL reselect)
{
    Caret.HitX = point.X;
    Caret.HitY = point.Y;
    // Cleared first so that a hit left over from an earlier click cannot pass for a hit at this
    // point.
    Caret.Found = 0;
    Caret.Mode = 1;
    return LocateCaret(element, reselect);
}

// Builds the picture shown while an adjust drag runs, at the current zoom. It returns null when
// the element renders nothing or the cut area is empty. PressSelect stores the result in
// DragSourceBitmap and CommitRecordedDrag drops it.
std::unique_ptr<Gdiplus::Bitmap> CCanvasView::MakeAdjustSource(CRendImage& element)
{
    const float z = ZoomFactor();
    std::unique_ptr<Gdiplus::Bitmap> source =
        element.RenderSourceBitmap(Trunc(element.SourceWidth * z), Trunc(element.SourceHeight * z));
    if (!source)
        return nullptr;
    // The shown part of the picture, cut so that it ends inside the bitmap.
    const int x = Trunc(element.CropRect.X * z), y = Trunc(element.CropRect.Y * z);
    // Position and size are cut to integers separately, so their sum is held to the real bitmap
    // size. An origin beyond the bitmap makes the result negative, which the test below turns into
    // null.
    const int width = std::min(Trunc(element.CropRect.Width * z), static_cast<int>(source->GetWidth()) - x);
    const int height =
        std::min(Trunc(element.CropRect.Height * z), static_cast<int>(source->GetHeight()) - y);
    if (width <= 0 || height <= 0)
        return nullptr;
    source = source->Clone(x, y, width, height, source->GetPixelFormat());
    // The overlay and the mask are stretched over the shown part: decoded no larger, through the kept
    // decoded pictures.
    const QSize size(width, height);
    // The order matters: the overlay is drawn before the mask and the tint, so both of them act on
    // the overlaid picture too.
    if (const auto overlay = ReferencePicture(element.ResImage2, DocumentStorage(), theEnvParam.ProgramFolder)
                                 .DecodeToCover(size))
        DrawBitmapOver(source.get(), overlay.get());
    if (const auto mask = ReferencePicture(element.ResImage1, DocumentStorage(), theEnvParam.ProgramFolder)
                              .DecodeToCover(size))
        ApplyLuminanceMask(source.get(), mask.get());
    if (element.Transparency > 0)
        ApplyTransparencyTint(source.get(), 0.0f, element.Transparency);
    return source;
}

// FocusIndex must already be the index of element, because it is stored as EditElement; both
// callers see to that. A miss ends text editing instead of keeping the previous caret.
void CCanvasView::PickItemText(CRendImage* element, PointF point)
{
    if (LocateCaretAt(element, point, TRUE))
    {
        EditElement = FocusIndex;
        TextEditState = 1;
        StartCaretTimer();
    }
    else
        TextEditState = 0;
    CaretTicks = 10;
    RedrawPage(TRUE, TRUE, TRUE);
}

// ---------------------------------------------------------------------------------------------------
// The press

void CCanvasView::OnLButtonDown(UINT flags, POINT point)
{
    const PointF p = ClientToCanvas(point.x, point.y);

    // The drawing tools are handled before the mouse is captured, since they collect single clicks
    // rather than a drag. With no art text in focus, the freehand tool falls through and the press
    // ends up as an ordinary selection.
    if (ToolMode == TOOL_FREEPATH)
    {
        CRendImage* focus = GetFocusElement();
        if (focus && focus->Kind == KIND_ARTFONT)
        {
            TextEditState = 0;
            MorphFlag = 0;
            focus->FreehandPoints.Add(p);
            return;
        }
    }
    else if (ToolMode == TOOL_SPLINE)
    {
        // Points gather in theEnvParam from click to click until the double click turns them into
        // a shape through FinishPointInput.
        theEnvParam.InputPoints.Add(p);
        return;
    }
    else if (ToolMode == TOOL_POLYLINE && theEnvParam.InputPoints.GetSize() >= 1)
    {
        PressPolylinePoint(flags, p);
        return;
    }
    if (ToolMode == TOOL_CALENDAR)
    {
        InsertCalendarAt(point.x, point.y);
        return;
    }

    const int focusKind = GetFocusElementType();
    // State 2 is the one a text drag leaves until the release, so a press that arrives in that
    // state picks text again and does not start a new drag.
    if ((focusKind == KIND_CALENDAR || focusKind == KIND_CARTOON) &&
        (ToolMode == TOOL_CALENDARITEM || TextEditState == 2))
    {
        PickItemText(Elements[FocusIndex], p);
        return;
    }

    // Capture keeps the moves and the release coming when the pointer leaves the window;
    // OnLButtonUp gives it back.
    if (m_hosts.Input)
        m_hosts.Input->SetCapture();
    MouseCaptured = TRUE;
    // The start point is kept in canvas units. DragRectTo and the commit methods measure the whole
    // drag from it, so nothing may change it before the release.
    DragStartX = p.X;
    DragStartY = p.Y;

    if (ToolMode == TOOL_TEXT && InPageArea(p))
    {
        // BeginTextEdit converts from client to canvas itself, so it gets the raw point and not p.
        // The tool stays TOOL_TEXT, which sends the release to CommitPlacement to size the new
        // frame.
        MorphFlag = 0;
        BeginTextEdit(nullptr, point.x, point.y);
        return;
    }
    if ((ToolMode == TOOL_INSERTNODE || ToolMode == TOOL_SHAPE) && InPageArea(p) && PressPlacementTool(p))
        return;
    PressSelect(flags, point, p);
}

// At least one point must exist, because the last one is read without a check; OnLButtonDown tests
// for that. Shift takes precedence over Ctrl.
void CCanvasView::PressPolylinePoint(UINT flags, PointF point)
{
    CArray<PointF>& points = theEnvParam.InputPoints;
    CUIntArray& kinds = theEnvParam.InputPointKinds;
    const PointF last = points[points.GetSize() - 1];
    PointF q = point;
    UINT kind = 1;
    // Kind 4 needs two earlier points and a previous kind of 1, so two of them never follow each
    // other from here: after kinds 1, 1 a Ctrl press adds 4, and a second Ctrl press adds 1.
    if (flags & MK_SHIFT)
        q = ConstrainPolylinePoint(last, point);
    else if ((flags & MK_CONTROL) && points.GetSize() >= 2 && kinds.GetSize() >= 1 &&
             kinds[kinds.GetSize() - 1] == 1)
        kind = 4;
    // Point and kind are added together to keep the two arrays parallel, as
    // AddShapeFromInputPoints matches them by index.
    points.Add(q);
    kinds.Add(kind);
}

BOOL CCanvasView::PressPlacementTool(PointF point)
{
    if (ToolMode == TOOL_INSERTNODE)
    {
        MorphFlag = 0;
        CRendImage* focus = GetFocusElement();
        auto* shape = focus && focus->Kind == KIND_SHAPEIMAGE ? static_cast<CShapeImage*>(focus) : nullptr;
        // A new control point needs a spline shape with a picked handle, since the handle index
        // says where to insert. Otherwise the press is still reported as handled and does not turn
        // into a selection.
        if (shape && shape->ShapeId == CShapeImage::SHAPE_SPLINE && shape->ActiveHandle >= 0)
        {
            SaveUndoState(TRUE);
            auto* spline = shape->OutlineElements.IsEmpty()
                               ? nullptr
                               : dynamic_cast<CBSpline*>(shape->OutlineElements[0]);
            if (spline)
            {
                // The click is turned back into the unrotated axes of the frame, the space in
                // which the outline and the frame are measured.
                PointF q = point;
                shape->UnrotatePoint(q);
                RectF f = shape->Frame;
                // A mirrored frame has a negative width or height. The signs are remembered here
                // and put back after normalizing: x 10 with width 100 becomes x 110 with width
                // -100, the same span. Without that, inserting a point would flip the shape.
                const float sx = f.Width > 0.0f ? 1.0f : -1.0f, sy = f.Height > 0.0f ? 1.0f : -1.0f;
                // The centre is taken before the frame changes, because the shape is still turned
                // about this old centre when the new frame is computed below.
                const PointF c(f.X + f.Width / 2.0f, f.Y + f.Height / 2.0f);
                f = spline->NormalizeToRect(shape->OutlineMatrix.get(), f.X, f.Y, f.Width, f.Height);
                if (sx < 0.0f)
                {
                    f.X += f.Width;
                    f.Width = -f.Width;
                }
                if (sy < 0.0f)
                {
                    f.Y += f.Height;
                    f.Height = -f.Height;
                }
                f = spline->InsertControlPoint(shape->ActiveHandle, shape->OutlineMatrix.get(), q.X, q.Y, f.X,
                                               f.Y, f.Width, f.Height, f);
                // The picked handle moves on by one, so repeated clicks insert one after another
                // along the curve.
                ++shape->ActiveHandle;
                shape->Frame = shape->RotateRectAboutPivot(f.X, f.Y, f.Width, f.Height, c.X, c.Y);
            }
            shape->Dirty = TRUE;
        }
        return TRUE;
    }

    // Splines and polylines need several clicks, so this press stores the first point and switches
    // to the collecting tool. Any points left from an earlier shape are dropped here.
    const int shapeId = theEnvParam.CurrentShapeId;
    if (shapeId == CShapeImage::SHAPE_SPLINE || shapeId == CShapeImage::SHAPE_POLYLINE)
    {
        theEnvParam.InputPoints.RemoveAll();
        theEnvParam.InputPoints.Add(point);
        if (shapeId == CShapeImage::SHAPE_POLYLINE)
        {
            theEnvParam.InputPointKinds.RemoveAll();
            theEnvParam.InputPointKinds.Add(1);
        }
        ToolMode = shapeId == CShapeImage::SHAPE_SPLINE ? TOOL_SPLINE : TOOL_POLYLINE;
        // Clearing the focus also keeps the polyline tool alive: OnLButtonUp returns early when
        // nothing is focused, before it resets the tool to TOOL_SELECT.
        FocusIndex = -1;
        SelectElement(-1, FALSE);
        return TRUE;
    }

    SaveUndoState(TRUE);
    auto shape = std::make_unique<CShapeImage>(shapeId);
    // A tenth of the page is the size the shape keeps if the mouse hardly moves; CommitPlacement
    // replaces it after a real drag. The undo snapshot above covers both the insertion and that
    // later sizing.
    const float w = PageParams.PageSizeX / 10.0f, h = PageParams.PageSizeY / 10.0f;
    shape->Dirty = TRUE;
    shape->Frame = RectF(point.X, point.Y, w, h);
    shape->CropRect = shape->Frame;
    shape->CropBase = shape->Frame;
    shape->SourceWidth = w;
    shape->SourceHeight = h;
    shape->PageSide = HalfPageSide(point.X);
    AddElementOnTop(std::move(shape));
    MorphFlag = 0;
    return TRUE;
}

void CCanvasView::PressSelect(UINT flags, POINT client, PointF point)
{
    if (ToolMode == TOOL_ZOOMRECT)
    {
        RefreshView(FALSE);
        return;
    }
    // Falls back to plain selection first; the tests below replace it with a drag mode where one
    // applies.
    ToolMode = TOOL_SELECT;
    DragPreviewValid = FALSE;

    const RECT& page = PageParams.PageRect;
    // A click in the corner where the two rulers meet toggles the grid. It is tested in client
    // coordinates because the rulers do not scroll or zoom with the page.
    if (theEnvParam.ShowRulers && client.x >= 0 && client.x < page.left && client.y >= 0 &&
        client.y < page.top)
    {
        theEnvParam.ShowGrid = !theEnvParam.ShowGrid;
        RefreshView(FALSE);
        return;
    }
    if (theEnvParam.ShowGrid)
    {
        // The catch distance is 4 screen pixels, so at zoom 2 it is 2 canvas units. A press near
        // both lines drags them together, and grid lines win over elements beneath them.
        const float d = 4.0f / ZoomFactor();
        const bool onV = std::fabs(GridLineX - point.X) < d, onH = std::fabs(GridLineY - point.Y) < d;
        if (onV || onH)
        {
            ToolMode = onV && onH ? DRAG_GRIDLINES : onV ? DRAG_GRIDLINE_V : DRAG_GRIDLINE_H;
            return;
        }
    }

    const int hit = HitTestElements(-1, point.X, point.Y);
    FocusIndex = hit;
    if (hit < 0)
    {
        // A press on empty canvas drops the selection, ends text editing and starts a band;
        // CommitBand selects what it encloses.
        ToolMode = DRAG_RUBBERBAND;
        if (SelectElement(-1, FALSE))
            RefreshView(FALSE);
        TextEditState = 0;
        MorphFlag = 0;
        return;
    }

    BOOL changed = FALSE;
    // With Shift or Ctrl the tool stays TOOL_SELECT, so the press changes the selection without
    // starting a drag. If the clicked element is no longer selected afterwards, the focus goes to
    // the first remaining one, or to -1 when none is left.
    if (flags & (MK_SHIFT | MK_CONTROL))
    {
        changed = SelectElement(hit, TRUE);
        FocusIndex = IsInSelection(hit) ? hit : !Selection.IsEmpty() ? static_cast<int>(Selection[0]) : -1;
    }
    else
    {
        ToolMode = HitTestFocusHandles(point.X, point.Y);
        // A press on a member of the selection keeps the whole group so that it can be dragged
        // together. If the mouse then does not move, CommitMove narrows the selection to the
        // clicked element.
        if (!(ToolMode == DRAG_MOVE && IsInSelection(hit)))
            changed = SelectElement(hit, FALSE);
    }
    if (changed)
        AnnounceSelection(point);

    const bool transform = IsTransformDrag(ToolMode);
    // These modes take their undo snapshot at the press, because their release code takes none.
    // Move, edge, corner and rotate drags take theirs when they commit, so a plain click leaves no
    // undo step.
    const bool snapshotNow = (ToolMode >= DRAG_PART_HANDLE && ToolMode <= DRAG_PART_BOX + 7) ||
                             (ToolMode == DRAG_PART_BOX + 8 && TextEditState == 0) ||
                             ToolMode == DRAG_PART_POINT || ToolMode == CLICK_PART_KNOB ||
                             ToolMode == DRAG_PART || ToolMode == DRAG_ADJUST || ToolMode == DRAG_GLYPH_A ||
                             ToolMode == DRAG_GLYPH_B;
    if (!transform || TextEditState != 0)
        MorphFlag = 0;
    if (snapshotNow)
        SaveUndoState(TRUE);

    // The page is redrawn and the old drag picture dropped before MakeAdjustSource builds a new
    // one, so no picture from an earlier drag survives.
    RedrawPage(FALSE, FALSE, FALSE);
    DragSourceBitmap.reset();

    CRendImage* focus = GetFocusElement();
    if (ToolMode == DRAG_PICTURE_MARK && focus)
        return;
    if (ToolMode == DRAG_ADJUST && focus)
    {
        DragSourceBitmap = MakeAdjustSource(*focus);
        return;
    }
    // The comic part menu opens from the comic shape's own code.
    if (ToolMode == CLICK_PART_KNOB || snapshotNow)
        return;
    // Reached by the modes that took no snapshot above, which may turn out to be a press inside
    // the text being edited.
    PressInEditedText(point);
}

// Tells the parent window about the new focus and zoom, then about the kind of selection, and
// finally repaints. The messages are posted, not sent, so the parent handles them after the press
// has been dealt with.
void CCanvasView::AnnounceSelection(PointF point)
{
    CRendImage* focus = GetFocusElement();
    const WPARAM unchanged = MAKELONG(100, 100);
    if (m_hosts.Parent)
    {
        m_hosts.Parent->PostMessage(
            WM_UNDOSTATECHANGED, unchanged,
            static_cast<LPARAM>(MAKELONG(focus ? 1 : 0, static_cast<WORD>(ZoomLevel))));
    }
    WPARAM category = 0;
    if (focus)
    {
        // The category is 1 for a picture, 2 for art text and 3 for shapes and cartoons. The
        // number of selected elements matters for the remaining kinds alone: several give 4, a
        // single one gives 0, the same as no focus.
        focus->CopyFormat();
        if (focus->Kind == KIND_ARTFONT)
        {
            auto* art = static_cast<CArtfont*>(focus);
            // Collapses the text selection to its start, so newly focused art text shows no marked
            // range from earlier editing.
            art->SelEndLine = art->SelStartLine;
            art->SelEndCol = art->SelStartCol;
            MorphFlag = 0;
            category = 2;
        }
        else if (focus->Kind == KIND_PICTURE)
            category = 1;
        else if (focus->Kind == KIND_SHAPEIMAGE || focus->Kind == KIND_CARTOON ||
                 focus->Kind == KIND_SHAPEBLOCK)
            category = 3;
        else
            category = Selection.GetSize() > 1 ? 4 : 0;
    }
    if (m_hosts.Parent)
        m_hosts.Parent->PostMessage(WM_SELECTIONCHANGED, category, 0);
    if (focus)
    {
        const RectF& f = focus->Frame;
        PaintView(FALSE, FALSE, FALSE, f.X, f.Y, f.Width, f.Height, focus->PictureScale, focus->PictureScale,
                  focus->Angle, Trunc(point.X), Trunc(point.Y));
    }
    else
        PaintView(FALSE, FALSE, FALSE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0, 0.0, 0.0, Trunc(point.X), Trunc(point.Y));
}

void CCanvasView::PressInEditedText(PointF point)
{
    CRendImage* focus = GetFocusElement();
    const int code = focus ? HitTestHandles(focus, ZoomFactor(), TRUE, FALSE, point) : 0;
    const bool transform = IsTransformDrag(ToolMode);
    // A transform drag that starts while text is edited parks the editing in state 2; the release
    // puts it back to 1.
    if (code != HIT_INSIDE && code != HIT_PART_BOX_CENTRE)
    {
        if (transform && TextEditState == 1)
            TextEditState = 2;
        return;
    }
    CArtfont* text =
        IsElementValid(EditElement) && EditElement >= 0 ? EditedTextOf(Elements[EditElement]) : nullptr;
    if (TextEditState != 1 || !text || text->Text.IsEmpty())
        return;

    // From here the press belongs to the text, so the move or resize mode found earlier is
    // replaced by a caret drag.
    ToolMode = DRAG_CARET;
    TextEditState = 2;
    // Must come before the selection test, which reads the line and column just found. The hit
    // test runs on the whole element, because the edited text may be a part inside it.
    LocateCaretAt(Elements[EditElement], point, TRUE);
    // A press inside the selected text drags it out; a drag that drops nothing goes on as a click.
    if (text->IsCharSelected(Caret.Column, Caret.Line) == 1 && DragSelectedText(*text))
        return;
    // When no character was hit, the existing selection stays and its start becomes the anchor
    // below.
    if (Caret.Found)
    {
        CaretTicks = 10;
        text->SelStartLine = text->SelEndLine = Caret.Line;
        text->SelStartCol = text->SelEndCol = Caret.Column;
    }
    // The moves select from here to the caret under the pointer.
    CaretAnchor = CaretPosition{text->SelStartLine, text->SelStartCol};
    text->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, FALSE);
}

// ---------------------------------------------------------------------------------------------------
// Double click, wheel, calendar placement, text editing start

void CCanvasView::OnLButtonDblClk(UINT flags, POINT point)
{
    (void)flags;
    const PointF p = ClientToCanvas(point.x, point.y);
    MorphFlag = 0;

    if (ToolMode == TOOL_FREEPATH)
    {
        // The snapshot precedes the change, and the stroke is cleared after the shape has been
        // built from it. Without a focused element the double click continues as a selection.
        if (CRendImage* focus = GetFocusElement())
        {
            const RECT& page = PageParams.PageRect;
            SaveUndoState(TRUE);
            focus->FinishFreehandShape(page.left, page.top, page.right, page.bottom, ZoomFactor(), 1);
            focus->ClearFreehandStroke();
            ToolMode = TOOL_SELECT;
            focus->Dirty = TRUE;
            RedrawPage(TRUE, TRUE, TRUE);
            return;
        }
    }
    if (ToolMode == TOOL_SPLINE || ToolMode == TOOL_POLYLINE)
    {
        FinishPointInput();
        return;
    }

    FocusIndex = HitTestElements(-1, p.X, p.Y);
    SelectElement(FocusIndex, FALSE);
    CRendImage* element = GetFocusElement();
    if (!element)
        return;
    if (element->Kind == KIND_ARTFONT)
    {
        Caret.HitX = p.X;
        Caret.HitY = p.Y;
        Caret.Mode = 1;
        // The hit test has to run first: BeginTextEdit does not search for the caret but places
        // the selection at the line and column already in Caret.
        static_cast<CArtfont*>(element)->HitTestCaret(&Caret, &GetViewMeasuringContext());
        CaretTicks = 10;
        BeginTextEdit(static_cast<CArtfont*>(element), 0, 0);
    }
    else if (element->Kind == KIND_CALENDAR || element->Kind == KIND_CARTOON)
        PickItemText(element, p);
}

void CCanvasView::FinishPointInput()
{
    // With too few points nothing is created, and both the tool and the prompt stay, so the user
    // can go on clicking.
    if (AddShapeFromInputPoints(false))
        SetPrompt("");
}

bool CCanvasView::AddShapeFromInputPoints(bool closed)
{
    const CArray<PointF>& points = theEnvParam.InputPoints;
    const bool spline = ToolMode == TOOL_SPLINE;
    const int count = points.GetSize();
    // A spline needs 4 points and a polyline 2. The check comes before the snapshot, so a refused
    // finish adds no undo step and leaves the collected points alone.
    if (count < (spline ? 4 : 2))
        return false;
    SaveUndoState(TRUE);
    auto shape = std::make_unique<CShapeImage>(theEnvParam.CurrentShapeId);
    const RectF bounds = BoundsOfPoints(points.GetData(), count);
    std::unique_ptr<CFontElement> outline;
    if (spline)
        outline =
            std::make_unique<CBSpline>(points.GetData(), count, closed ? CBSpline::CLOSED : CBSpline::OPEN);
    else
    {
        // Points without a stored kind become straight segments, so a shorter kinds array cannot
        // be read past its end.
        std::vector<UINT> kinds(static_cast<size_t>(count), CPolyShape::SEGMENT_LINE);
        for (int i = 0; i < count && i < theEnvParam.InputPointKinds.GetSize(); ++i)
            kinds[static_cast<size_t>(i)] = theEnvParam.InputPointKinds[i];
        outline = std::make_unique<CPolyShape>(points.GetData(), kinds.data(), count,
                                               closed ? CPolyShape::CLOSED : CPolyShape::OPEN,
                                               closed ? theEnvParam.NextPointKind : 0);
    }
    // The design rectangle and the frame get the same bounds, so the outline appears where it was
    // drawn, at its original size.
    outline->DesignRect = bounds;
    shape->OutlineElements.RemoveAll();
    shape->OutlineElements.Add(std::move(outline));
    shape->Closed = closed ? TRUE : FALSE;
    shape->ActiveHandle = -1;
    shape->Frame = bounds;
    shape->CropRect = RectF(0.0f, 0.0f, bounds.Width, bounds.Height);
    shape->CropBase = shape->CropRect;
    shape->SourceWidth = bounds.Width;
    shape->SourceHeight = bounds.Height;
    // A shape drawn on the right page of a spread belongs to that page.
    shape->PageSide = HalfPageSide(bounds.X + bounds.Width / 2.0f);
    shape->Dirty = TRUE;
    AddElementOnTop(std::move(shape));
    MorphFlag = 0;
    ToolMode = TOOL_SELECT;
    RedrawPage(TRUE, TRUE, TRUE);
    return true;
}

BOOL CCanvasView::OnMouseWheel(UINT flags, short delta, POINT screenPoint)
{
    // Fine-grained wheels and touchpads send fractions of a notch; the canvas acts once per full notch.
    if (delta == 0)
        return TRUE;
    // Turning the wheel the other way drops the unfinished part. Three deltas of 50 give one step
    // with 30 left over; a following -40 then starts from 0 and leaves -40, not -10.
    if ((m_wheelRest > 0) != (delta > 0))
        m_wheelRest = 0;
    m_wheelRest += delta;
    const POINT client = m_hosts.Input ? m_hosts.Input->ScreenToClient(screenPoint) : screenPoint;
    while (std::abs(m_wheelRest) >= WheelNotch)
    {
        const int sign = m_wheelRest > 0 ? 1 : -1;
        m_wheelRest -= sign * WheelNotch;
        // The position is converted anew for each notch, since the previous one may have scrolled
        // the page or changed the picture under the pointer.
        const PointF p = ClientToCanvas(client.x, client.y);
        int element = HitTestElements(-1, p.X, p.Y);
        // With the left button held, and no other key or button, the wheel acts on the focused
        // element wherever the pointer is.
        if (flags == MK_LBUTTON)
            element = FocusIndex;
        CRendImage* focus = GetFocusElement();
        // When the crop has reached a limit WheelCrop returns FALSE, and the notch scrolls the
        // page instead.
        if (focus && element == FocusIndex && IsPictureKind(focus->Kind) && WheelCrop(focus, sign))
            continue;
        WheelScroll(sign);
    }
    return TRUE;
}

BOOL CCanvasView::WheelCrop(CRendImage* element, int sign)
{
    const RectF base = element->CropBase;
    // Each notch changes the crop by a tenth of its size about its centre: a width of 100 becomes
    // 110 and X moves left by 5. A larger crop shows more of the picture, so turning forward makes
    // its content smaller.
    const float dw = sign * base.Width / 10.0f, dh = sign * base.Height / 10.0f;
    const RectF candidate(base.X - dw / 2.0f, base.Y - dh / 2.0f, base.Width + dw, base.Height + dh);
    // The crop may not start before the source, exceed its size, or shrink to a sixth of it or
    // less: for a source 600 wide the width must be above 100 and at most 600. A refused step
    // changes nothing.
    if (candidate.X < 0.0f || candidate.Y < 0.0f || candidate.Width > element->SourceWidth ||
        !(candidate.Width > element->SourceWidth / 6.0f) || candidate.Height > element->SourceHeight ||
        !(candidate.Height > element->SourceHeight / 6.0f))
        return FALSE;
    if (m_hosts.Cursors)
        m_hosts.Cursors->BeginWaitCursor();
    element->CropBase = candidate;
    const RectF& f = element->Frame;
    element->FitCropToFrame(FALSE, f.X, f.Y, f.Width, f.Height);
    RedrawPage(TRUE, TRUE, TRUE);
    if (m_hosts.Cursors)
        m_hosts.Cursors->EndWaitCursor();
    return TRUE;
}

void CCanvasView::WheelScroll(int sign)
{
    if (ZoomLevel == 1)
        return;
    const float z = ZoomFactor();
    // Turning the wheel forward gives a negative step and moves up. The step grows with the zoom:
    // 20 units at zoom 1.5 are 30 pixels.
    const int step = Trunc(-20.0f * sign * z);
    LastScrollAxis = 1;
    if (m_hosts.Window)
    {
        m_hosts.Window->SetScrollPos(SB_VERT, m_hosts.Window->GetScrollPos(SB_VERT) + step, TRUE);
        // Read back rather than computed, because the scroll bar limits the position to its range.
        ScrollPosY = m_hosts.Window->GetScrollPos(SB_VERT);
        m_hosts.Window->Invalidate();
    }
    const LONG pageHeight = PageParams.PageRect.Height();
    const float scale = pageHeight > 0 ? PageParams.PageSizeY / static_cast<float>(pageHeight) : 1.0f;
    // ScrollY holds the middle of the view in page units. With a view 600 high, position 100, zoom
    // 2 and scale 0.5 it is (300 + 100) / 2 * 0.5 = 100.
    ScrollY = (static_cast<float>(theEnvParam.ViewClientRect.Height()) * 0.5f + ScrollPosY) / z * scale;
}

void CCanvasView::InsertCalendarAt(int x, int y)
{
    SaveUndoState(TRUE);
    const PointF p = ClientToCanvas(x, y);
    auto block = std::make_unique<CCalendarImage>();
    // Every group from the fills to the day texts is taken from the calendar settings.
    CalendarChangeFlags& changes = theEnvParam.CalendarChanges;
    // The loop walks the members by pointer, so everything from TitleFill to DayTexts must stay an
    // int and lie side by side in that order. A member of another type in between would break it.
    for (int* flag = &changes.TitleFill; flag <= &changes.DayTexts; ++flag)
        *flag = 1;
    block->Frame.X = p.X;
    block->Frame.Y = p.Y;
    // The width and height read below come from this call, so the crop and source sizes cannot be
    // set before it.
    block->BuildContent(TRUE);
    const float w = block->Frame.Width, h = block->Frame.Height;
    block->CropRect = RectF(0.0f, 0.0f, w, h);
    block->CropBase = block->CropRect;
    block->SourceWidth = w;
    block->SourceHeight = h;
    block->Dirty = TRUE;
    block->PageSide = HalfPageSide(p.X);
    MorphFlag = 0;
    TextEditState = 0;
    AddElementOnTop(std::move(block));
}

void CCanvasView::BeginTextEdit(CArtfont* element, int x, int y)
{
    SaveUndoState(TRUE);
    // The caret is measured and shown at the first blink tick rather than after a whole hidden phase.
    CaretTicks = 10;
    const PointF hit = ClientToCanvas(x, y);
    Caret.HitX = hit.X;
    Caret.HitY = hit.Y;
    // With an element, editing starts at the position the caller has already left in Caret;
    // without one, a new empty text is created at the point.
    if (element)
    {
        element->SelStartLine = element->SelEndLine = Caret.Line;
        element->SelStartCol = element->SelEndCol = Caret.Column;
        element->Dirty = TRUE;
        EditElement = FocusIndex;
        TextEditState = 1;
        StartCaretTimer();
        RedrawPage(TRUE, TRUE, TRUE);
        return;
    }
    Caret.Found = 1;
    Caret.Line = 0;
    Caret.Column = 0;
    auto text = std::make_unique<CArtfont>();
    // An empty text has no size of its own, so a sample line is measured to give it a visible
    // frame. The fixed size steps in when measuring yields nothing.
    SizeF size = text->LayoutLine(0, &GetViewMeasuringContext(), CString("AAAAAA"));
    if (size.Width == 0.0f && size.Height == 0.0f)
        size = SizeF(10.0f, 20.0f);
    text->Frame = RectF(hit.X, hit.Y, size.Width, size.Height);
    text->NaturalWidth = size.Width;
    text->NaturalHeight = size.Height;
    text->SetShape(500);
    text->PageSide = HalfPageSide(hit.X);
    text->Dirty = TRUE;
    // Adding the element gives it the focus, so FocusIndex may be copied to EditElement only after
    // this. The caret timer is started later, by CommitPlacement on release.
    AddElementOnTop(std::move(text));
    TextEditState = 1;
    EditElement = FocusIndex;
}

// ---------------------------------------------------------------------------------------------------
// The release

void CCanvasView::OnLButtonUp(UINT flags, POINT point)
{
    // Capture is given up before the early returns, so no release leaves the mouse captured.
    MouseCaptured = FALSE;
    if (m_hosts.Input)
        m_hosts.Input->ReleaseCapture();
    // The band and the zoom rectangle work without a focused element. The other commit methods use
    // the focus without testing it and depend on this check.
    if (ToolMode != DRAG_RUBBERBAND && ToolMode != TOOL_ZOOMRECT && !GetFocusElement())
        return;
    if (ToolMode == TOOL_FREEPATH || ToolMode == TOOL_SPLINE)
        return;

    const PointF p = ClientToCanvas(point.x, point.y);
    switch (ToolMode)
    {
    case DRAG_MOVE:
        CommitMove(p);
        break;
    case DRAG_EDGE_LEFT:
    case DRAG_EDGE_RIGHT:
    case DRAG_EDGE_TOP:
    case DRAG_EDGE_BOTTOM:
        CommitEdge(p);
        break;
    case DRAG_CORNER_TL:
    case DRAG_CORNER_TR:
    case DRAG_CORNER_BL:
    case DRAG_CORNER_BR:
        CommitCorner(p);
        break;
    case DRAG_ROTATE:
        CommitRotate(p);
        break;
    case TOOL_TEXT:
    case TOOL_SHAPE:
        CommitPlacement(flags, p);
        break;
    case DRAG_RUBBERBAND:
        CommitBand(p);
        break;
    case TOOL_ZOOMRECT:
        CommitZoomRect(p);
        break;
    case DRAG_ADJUST:
    case DRAG_GLYPH_A:
    case DRAG_GLYPH_B:
        CommitRecordedDrag(p);
        break;
    default:
        // These part drags took their snapshot at the press, so the release merely marks the
        // element for redrawing.
        if ((ToolMode >= DRAG_PART_HANDLE && ToolMode <= DRAG_PART_POINT) || ToolMode == DRAG_PART)
            GetFocusElement()->Dirty = TRUE;
        break;
    }

    ToolMode = TOOL_SELECT;
    // A caret or transform drag raised the state to 2; it returns to normal editing here.
    if (TextEditState != 0)
        TextEditState = 1;
    RedrawPage(TRUE, TRUE, TRUE);
    SetPrompt("");
}

void CCanvasView::CommitMove(PointF point)
{
    CRendImage* focus = GetFocusElement();
    const float dx = point.X - DragStartX, dy = point.Y - DragStartY;
    // Less than one unit in both directions counts as a click, which reduces a group selection to
    // the clicked element.
    if (Trunc(dx) == 0 && Trunc(dy) == 0)
    {
        SelectElement(FocusIndex, FALSE);
        return;
    }
    RectF& f = focus->Frame;
    // A picture or block image whose centre would leave the page area stays where it was. The
    // snapshot is taken after this test, so a refused move adds no undo step.
    if (focus->Kind == KIND_PICTURE || focus->Kind == KIND_BLOCKIMAGE)
    {
        const RECT area = PageParams.GetHalfPageRect();
        const POINT centre{Trunc(f.X + f.Width / 2.0f + dx), Trunc(f.Y + f.Height / 2.0f + dy)};
        if (!area.PtInRect(centre))
            return;
    }
    const SnapGrid grid = ReleaseGrid();
    SaveUndoState(TRUE);
    const float oldX = f.X, oldY = f.Y;
    if (grid.Allowed)
    {
        const float c = grid.Cell;
        // The side that leads the movement is snapped. With offset 0 and cell 20, a frame at x 10,
        // width 35, moved by 12 has its right side at 57, which goes to 60, so x becomes 25.
        if (dx > 0.0001f)
            f.X = SnapLeadingSide(f.X + f.Width + dx, grid.OffsetX, c) - f.Width;
        else
            f.X = SnapTrailingSide(f.X + dx, grid.OffsetX, c);
        if (dy > 0.0001f)
            f.Y = SnapLeadingSide(f.Y + f.Height + dy, grid.OffsetY, c) - f.Height;
        else
            f.Y = SnapTrailingSide(f.Y + dy, grid.OffsetY, c);
    }
    else
    {
        f.X += dx;
        f.Y += dy;
    }
    // The rest of the selection moves by the distance the focused element really travelled after
    // snapping, not by the pointer's, so the group keeps its arrangement.
    const float ax = f.X - oldX, ay = f.Y - oldY;
    for (UINT entry : Selection)
    {
        const int i = static_cast<int>(entry);
        if (i < 0 || i >= Elements.GetSize() || !Elements[i])
            continue;
        CRendImage* element = Elements[i];
        element->Dirty = TRUE;
        // The focused element has already been moved, so adding the distance again would double
        // it. Its page side follows the pointer rather than its centre.
        if (i == FocusIndex)
        {
            element->PageSide = HalfPageSide(point.X);
            continue;
        }
        element->ModelAreaIndex = -1;
        element->Frame.X += ax;
        element->Frame.Y += ay;
        // Each object stays on the half of a spread its own frame centre landed on.
        element->PageSide = HalfPageSide(element->Frame.X + element->Frame.Width / 2.0f);
    }
}

void CCanvasView::CommitEdge(PointF point)
{
    // An element placed in a model area is not resized by its edges; the release ends without a
    // change or an undo step.
    if (GetElementModelArea(FocusIndex) != -1)
        return;
    CRendImage* focus = GetFocusElement();
    const SnapGrid grid = ReleaseGrid();
    PointF u = point;
    focus->UnrotatePoint(u);
    RectF f = focus->Frame;
    const PointF c(f.X + f.Width / 2.0f, f.Y + f.Height / 2.0f);
    const bool horizontal = ToolMode == DRAG_EDGE_LEFT || ToolMode == DRAG_EDGE_RIGHT;
    // One coordinate is enough, because an edge moves along a single axis of the unrotated frame;
    // the matching grid offset is chosen with it.
    float v = horizontal ? u.X : u.Y;
    const float offset = horizontal ? grid.OffsetX : grid.OffsetY;
    auto snap = [&](float value) { return grid.Allowed ? RoundToGrid(value, offset, grid.Cell) : value; };
    switch (ToolMode)
    {
    case DRAG_EDGE_LEFT:
        v = snap(HoldMinimumExtent(v, f.X + f.Width, false));
        f.Width = f.X + f.Width - v;
        f.X = v;
        break;
    case DRAG_EDGE_RIGHT:
        // The minimum is applied after snapping, so it wins over the grid and the edge may end up
        // between two lines.
        v = HoldMinimumExtent(snap(v), f.X, true);
        f.Width = v - f.X;
        break;
    case DRAG_EDGE_TOP:
        v = HoldMinimumExtent(snap(v), f.Y + f.Height, false);
        f.Height = f.Y + f.Height - v;
        f.Y = v;
        break;
    default:
        v = HoldMinimumExtent(snap(v), f.Y, true);
        f.Height = v - f.Y;
        break;
    }
    SaveUndoState(TRUE);
    focus->Dirty = TRUE;
    // The frame was resized in unrotated axes, but the element turns about its own centre, which
    // has moved. Computing the frame from the old centre keeps the opposite edge in place on the
    // page.
    focus->Frame = focus->RotateRectAboutPivot(f.X, f.Y, f.Width, f.Height, c.X, c.Y);
}

void CCanvasView::CommitCorner(PointF point)
{
    if (GetElementModelArea(FocusIndex) != -1)
        return;
    CRendImage* focus = GetFocusElement();
    PointF u = point;
    focus->UnrotatePoint(u);
    const RectF f = focus->Frame;
    const PointF c(f.X + f.Width / 2.0f, f.Y + f.Height / 2.0f);
    const bool right = ToolMode == DRAG_CORNER_TR || ToolMode == DRAG_CORNER_BR;
    const bool bottom = ToolMode == DRAG_CORNER_BL || ToolMode == DRAG_CORNER_BR;
    // The corner opposite the dragged one stays fixed. The extents are measured from it and turn
    // negative when the pointer crosses it, which mirrors the frame.
    const float anchorX = right ? f.X : f.X + f.Width;
    const float anchorY = bottom ? f.Y : f.Y + f.Height;
    float ex = right ? u.X - anchorX : anchorX - u.X;
    float ey = bottom ? u.Y - anchorY : anchorY - u.Y;
    const bool openShape = focus->Kind == KIND_SHAPEIMAGE && !static_cast<CShapeImage*>(focus)->Closed;
    // An open shape may be pulled flat at these two corners, so that a line can become exactly
    // horizontal or vertical.
    const bool freeCorner = openShape && (ToolMode == DRAG_CORNER_TL || ToolMode == DRAG_CORNER_BR);
    if (!freeCorner)
    {
        if (std::abs(Trunc(std::fabs(ex))) < static_cast<int>(MinimumExtent))
            ex = MinimumExtent * Sign(ex);
        if (std::abs(Trunc(std::fabs(ey))) < static_cast<int>(MinimumExtent))
            ey = MinimumExtent * Sign(ey);
    }
    const int kind = focus->Kind;
    const bool freeAspect =
        kind == KIND_ARTFONT || kind == KIND_SHAPEIMAGE || kind == KIND_CARTOON || kind == KIND_SHAPEBLOCK;
    // A frame without extent has no aspect to keep.
    if (!freeAspect && f.Width != 0.0f && f.Height != 0.0f)
    {
        // The larger of the two factors is applied to both sides. A 100 by 50 frame dragged to 150
        // by 60 has factors 1.5 and 1.2 and becomes 150 by 75.
        const float kx = ex / f.Width, ky = ey / f.Height;
        const float k = std::fabs(ky) > std::fabs(kx) ? ky : kx;
        ex = f.Width * k;
        ey = f.Height * k;
    }
    const float x = right ? anchorX : anchorX - ex;
    const float y = bottom ? anchorY : anchorY - ey;
    SaveUndoState(TRUE);
    focus->Dirty = TRUE;
    focus->Frame = focus->RotateRectAboutPivot(x, y, ex, ey, c.X, c.Y);
}

void CCanvasView::CommitRotate(PointF point)
{
    if (GetElementModelArea(FocusIndex) != -1)
        return;
    CRendImage* focus = GetFocusElement();
    SaveUndoState(TRUE);
    focus->Dirty = TRUE;
    const RectF& f = focus->Frame;
    const float cx = f.X + f.Width / 2.0f, cy = f.Y + f.Height / 2.0f;
    const double a1 = VectorAngleF(cx, cy, point.X, point.Y);
    const double a0 = VectorAngleF(cx, cy, DragStartX, DragStartY);
    // The element turns by the angle between the press and the release as seen from its centre,
    // added to the angle it had.
    double r = focus->Angle * Pi / 180.0 + a1 - a0;
    // Whole turns are removed and a negative rest is lifted by one turn, so the result lies from 0
    // up to but not including 360 degrees: 380 becomes 20 and -30 becomes 330. The stored angle is
    // then cut to whole degrees.
    r -= 2.0 * Pi * static_cast<int>(r / (2.0 * Pi));
    if (r < 0.0)
        r += 2.0 * Pi;
    focus->Angle = static_cast<int>(r * 180.0 / Pi);
}

void CCanvasView::CommitPlacement(UINT flags, PointF point)
{
    CRendImage* focus = GetFocusElement();
    PointF u = point;
    focus->UnrotatePoint(u);
    const RectF f = focus->Frame;
    const PointF c(f.X + f.Width / 2.0f, f.Y + f.Height / 2.0f);
    float dx = u.X - f.X, dy = u.Y - f.Y;
    // Shift makes both sides as long as the shorter one and keeps their directions: 80 by -30
    // becomes 30 by -30.
    if (ToolMode == TOOL_SHAPE && (flags & MK_SHIFT))
    {
        if (std::fabs(dy) > std::fabs(dx))
            dy = Sign(dy) * std::fabs(dx);
        else
            dx = Sign(dx) * std::fabs(dy);
    }
    focus->Dirty = TRUE;
    // Both sides must reach at least 7 units, otherwise the drag counts as a click and the size
    // given at the press remains. No snapshot is needed, since the press took one.
    if (std::abs(Trunc(dx)) > 6 && std::abs(Trunc(dy)) > 6)
        focus->Frame = focus->RotateRectAboutPivot(f.X, f.Y, dx, dy, c.X, c.Y);
    if (ToolMode == TOOL_TEXT)
    {
        TextEditState = 1;
        StartCaretTimer();
    }
}

void CCanvasView::CommitBand(PointF point)
{
    const RectF band = DragRectTo(point);
    // Lives outside the loop so that deleting several blank texts in one release can share a
    // single snapshot.
    bool snapshotTaken = false;
    for (int i = 0; i < Elements.GetSize(); ++i)
    {
        CRendImage* element = Elements[i];
        if (!element || !IsElementValid(i))
            continue;
        const RectF& f = element->Frame;
        // The element must lie wholly inside the band, touching edges included. The bounds are
        // those of the rotated frame, so a turned element needs more room than its width and
        // height suggest.
        const RectF bounds = RotatedRectBounds(f.X, f.Y, f.Width, f.Height, element->Angle * Pi / 180.0);
        if (bounds.X < band.X || bounds.Y < band.Y || bounds.X + bounds.Width > band.X + band.Width ||
            bounds.Y + bounds.Height > band.Y + band.Height)
            continue;
        if (DeleteIfBlankWordArt(*element, snapshotTaken))
            continue;
        SelectElement(i, TRUE);
        // The focus ends on the last enclosed element; if nothing is enclosed it stays as it was.
        FocusIndex = i;
    }
}

void CCanvasView::CommitZoomRect(PointF point)
{
    const RectF rect = DragRectTo(point);
    const float scale = PageParams.GetPageScale();
    ScrollX = (rect.X + rect.Width / 2.0f) * scale;
    ScrollY = (rect.Y + rect.Height / 2.0f) * scale;
    const float inf = std::numeric_limits<float>::infinity();
    // A side without length gives infinity, so the minimum below ignores it; if both are zero the
    // limit of 5 remains. With a page of 800 by 600, a rectangle of 200 by 300 gives 4 and 2, so
    // the zoom is 2 and the whole rectangle fits.
    const float fx = rect.Width > 0.0f ? static_cast<float>(PageParams.PageRect.Width()) / rect.Width : inf;
    const float fy =
        rect.Height > 0.0f ? static_cast<float>(PageParams.PageRect.Height()) / rect.Height : inf;
    theEnvParam.ZoomFactors[6] = std::min({fx, fy, 5.0f});
    // Sent rather than posted, so the parent acts on it before this method returns; the zoom
    // factor and the scroll centre must be stored before this call.
    if (m_hosts.Parent)
        m_hosts.Parent->SendMessage(WM_COMMAND, IDC_ZOOM_FIT, 0);
}

void CCanvasView::CommitRecordedDrag(PointF point)
{
    CRendImage* focus = GetFocusElement();
    // Glyph drags apply to art text alone, and the cast further down depends on this test.
    if (ToolMode != DRAG_ADJUST && focus->Kind != KIND_ARTFONT)
        return;
    const RectF& f = focus->Frame;
    const float cx = f.X + f.Width / 2.0f, cy = f.Y + f.Height / 2.0f;
    const double turn = -focus->Angle * Pi / 180.0;
    focus->FreehandPoints.RemoveAll();
    // Both ends of the drag are turned back into the unrotated axes. The order is fixed: the
    // release point comes first and the press point second.
    focus->FreehandPoints.Add(RotatePointF(cx, cy, turn, point));
    focus->FreehandPoints.Add(RotatePointF(cx, cy, turn, PointF(DragStartX, DragStartY)));
    if (ToolMode != DRAG_ADJUST)
        static_cast<CArtfont*>(focus)->MoveCharByDrag(ToolMode == DRAG_GLYPH_B);
    focus->Dirty = TRUE;
    StartCaretTimer();
    if (ToolMode == DRAG_ADJUST)
        DragSourceBitmap.reset();
}
