// The pointer moves over the canvas: the status panes (position, size, prompt), the cursor that tells
// what a press would start, and the running gesture. Moves, resizes, rotations and new-object rectangles
// are only previewed here (the release commits them); grid lines, outline handles, point input, text
// selection, glyphs and comic parts change at once.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/DragRules.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265359;

// The cast cuts toward zero, so 3.9 gives 3 but -0.5 gives 0. A range test on the result alone
// would let -0.5 through, which is why DragGridLines also tests the sign of the float.
int Trunc(float v)
{
    return static_cast<int>(v);
}

// A new extent over the old one; an object without extent on the axis keeps its scale.
double ScaleOf(float extent, float old)
{
    // The division is done in double. An extent of 150 over 100 gives 1.5; when the two have
    // opposite signs the result is negative, which stands for a mirrored object. The zero test
    // keeps a flat object from dividing by 0.
    return old != 0.0f ? static_cast<double>(extent) / old : 1.0;
}

// These tools do nothing until a press places the object, so OnMouseMove shows the cross and
// leaves early while the mouse is not captured.
bool IsPlacementTool(int mode)
{
    return mode == TOOL_TEXT || mode == TOOL_SHAPE || mode == TOOL_CALENDAR;
}

// These tools go on between presses, so OnMouseMove lets them through to their tracking code
// without a captured mouse.
bool IsPointInputTool(int mode)
{
    return mode == TOOL_FREEPATH || mode == TOOL_SPLINE || mode == TOOL_POLYLINE;
}

// Null for another kind as well as for an object whose class does not match its Kind; callers test
// the result before they use it.
CCartoonImage* AsComic(CRendImage& element)
{
    return element.Kind == KIND_CARTOON ? dynamic_cast<CCartoonImage*>(&element) : nullptr;
}

// Null when the object has no styles, so the result needs a test before use.
CFontstyle* FirstStyle(CRendImage& element)
{
    return element.Styles.IsEmpty() ? nullptr : element.Styles[0];
}

// Switches an object's first-style shadow off for a live redraw and back on afterwards: the shadow
// would make every step of the drag slow.
class ShadowOff
{
public:
    // The style pointer is held until the destructor runs, so the object's first style must not be
    // removed or replaced while this scope is open. A null pointer turns both ends into no-ops.
    explicit ShadowOff(CRendImage& element) : m_style(FirstStyle(element))
    {
        if (m_style)
        {
            m_saved = m_style->ShadowType;
            m_style->ShadowType = 0;
        }
    }
    ~ShadowOff()
    {
        if (m_style)
            m_style->ShadowType = m_saved;
    }
    // A copy would write the saved shadow back a second time when it is destroyed.
    ShadowOff(const ShadowOff&) = delete;
    ShadowOff& operator=(const ShadowOff&) = delete;

private:
    CFontstyle* m_style;
    int m_saved = 0;
};

// Sets an object's four skew values to 0 for a live redraw and restores them afterwards.
class SkewOff
{
public:
    // The initializer list reads the four values before the body clears them; zeroing any of them
    // earlier would lose the value to restore.
    explicit SkewOff(CRendImage& element)
        : m_element(element), m_x(element.SkewX), m_y(element.SkewY), m_base(element.SkewBase),
          m_z(element.SkewZ)
    {
        element.SkewX = element.SkewY = element.SkewBase = element.SkewZ = 0.0;
    }
    ~SkewOff()
    {
        m_element.SkewX = m_x;
        m_element.SkewY = m_y;
        m_element.SkewBase = m_base;
        m_element.SkewZ = m_z;
    }
    SkewOff(const SkewOff&) = delete;
    SkewOff& operator=(const SkewOff&) = delete;

private:
    CRendImage& m_element;
    double m_x, m_y, m_base, m_z;
};

// The fields a resize or new-shape preview changes to render the object at the previewed frame. The
// object is marked for a new render on the way in and again on the way out, so that no cache keeps the
// preview's size.
class PreviewFrameScope
{
public:
    // The constructor only saves. The caller sets the previewed Frame and then Dirty itself, and
    // must do so after this object exists, or the preview's values would be saved as the real
    // ones.
    explicit PreviewFrameScope(CRendImage& element)
        : m_element(element), m_frame(element.Frame), m_crop(element.CropRect), m_cropBase(element.CropBase),
          m_sourceWidth(element.SourceWidth), m_sourceHeight(element.SourceHeight),
          m_pictureScale(element.PictureScale), m_renderRect(element.RenderRect)
    {
    }
    // Runs at the end of the enclosing block, so whatever has to see the previewed frame must be
    // painted before then. Dirty makes the next paint render at the restored size.
    ~PreviewFrameScope()
    {
        m_element.Frame = m_frame;
        m_element.CropRect = m_crop;
        m_element.CropBase = m_cropBase;
        m_element.SourceWidth = m_sourceWidth;
        m_element.SourceHeight = m_sourceHeight;
        m_element.PictureScale = m_pictureScale;
        m_element.RenderRect = m_renderRect;
        m_element.Dirty = TRUE;
    }
    PreviewFrameScope(const PreviewFrameScope&) = delete;
    PreviewFrameScope& operator=(const PreviewFrameScope&) = delete;

    // The crop as it was before the preview, which PreviewResize needs after the render has
    // changed the object's own CropRect.
    const RectF& SavedCrop() const { return m_crop; }

private:
    CRendImage& m_element;
    RectF m_frame, m_crop, m_cropBase;
    float m_sourceWidth, m_sourceHeight, m_pictureScale;
    // A render at the previewed frame also moves the rendered area.
    RectF m_renderRect;
};

// Skews of 1 or more, or a shadow on the first style, make an object too slow to render at every move.
bool IsPlain(CRendImage& element)
{
    // All four skews must be below 1 and the first style must have no shadow: a skew of 0.5
    // passes, 1.0 does not. PreviewResize draws an object that fails here as a scaled frame
    // instead of rendering it anew.
    const CFontstyle* style = FirstStyle(element);
    return element.SkewX < 1.0 && element.SkewY < 1.0 && element.SkewBase < 1.0 && element.SkewZ < 1.0 &&
           (!style || style->ShadowType == 0);
}

const char* SplinePrompt(int count)
{
    if (count < 3)
        return "单击鼠标左键拾取画布上的点，用于构造样条。";
    if (count == 3)
        return "双击鼠标左键，可完成样条输入。";
    return "单击右键弹出菜单或双击鼠标左键，可完成样条输入。";
}

const char* PolylinePrompt(int count)
{
    // The Ctrl hint comes at exactly two points, the lowest count at which TrackPointInput accepts
    // Ctrl (count > 1).
    if (count < 2)
        return "按下Shift键，可画出水平线、垂直线或45度线。";
    if (count == 2)
        return "按下Ctrl键，可画出任意曲线。";
    return "单击右键弹出菜单或双击鼠标左键，可完成折线输入。";
}

const char* ShapePrompt(int shapeId)
{
    // Shapes without a Shift hint get an empty text, which also replaces the prompt left by
    // ShowToolPrompt.
    switch (shapeId)
    {
    case 700:
        return "按下Shift键，可画出正方形。";
    case 701:
        return "按下Shift键，可画出圆形。";
    case 702:
        return "按下Shift键，可画出带圆角的正方形。";
    case 717:
        return "按下Shift键，可画出带正五角星。";
    default:
        return "";
    }
}

bool SamePosition(int lineA, int columnA, int lineB, int columnB)
{
    return lineA == lineB && columnA == columnB;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The move handler

void CCanvasView::OnMouseMove(UINT flags, POINT point)
{
    // The prompt comes before the early returns below, so it follows the tool on every move. The
    // panes and the cursor are then updated whether or not a gesture runs, and the gesture itself
    // comes last.
    ShowToolPrompt();
    if (IsPlacementTool(ToolMode) && !MouseCaptured)
    {
        SetCursorShape(IDC_CROSS);
        return;
    }
    const RECT& page = PageParams.PageRect;
    // Tested in client coordinates, before the conversion to canvas units. Both conditions must
    // hold, so this is just the corner left of and above the page: with left and top at 30, (10,
    // 10) matches and (10, 200) does not.
    if (ToolMode == TOOL_SELECT && theEnvParam.ShowRulers && point.x >= 0 && point.x < page.left &&
        point.y >= 0 && point.y < page.top)
    {
        SetCursorShape(IDC_ARROW);
        return;
    }

    const PointF p = ClientToCanvas(point.x, point.y);
    // May be null, so the cases below that need the focused object test it first.
    CRendImage* focus = EditableElement(FocusIndex);
    if (ToolMode == TOOL_SELECT)
    {
        if (focus)
            ShowShapeSize(focus->Frame.Width, focus->Frame.Height, TRUE);
        else
            ShowShapeSize(0.0f, 0.0f, FALSE);
    }
    ShowCursorPosition(p);

    const int hit = HitTestElements(-1, p.X, p.Y);
    ChooseCursor(HitTestCursor(p.X, p.Y), hit);

    // Selecting ends here even with the mouse captured, a drag mode goes on only while it is
    // captured, and the point input tools go on in either state.
    if (!(ToolMode != TOOL_SELECT && MouseCaptured) && !IsPointInputTool(ToolMode))
        return;
    switch (ToolMode)
    {
    case DRAG_MOVE:
        if (focus)
            PreviewMove(*focus, p);
        return;
    case DRAG_EDGE_LEFT:
    case DRAG_EDGE_RIGHT:
    case DRAG_EDGE_TOP:
    case DRAG_EDGE_BOTTOM:
    case DRAG_CORNER_TL:
    case DRAG_CORNER_TR:
    case DRAG_CORNER_BL:
    case DRAG_CORNER_BR:
        // An element that belongs to a template area (an index other than -1) gets no resize
        // preview, and likewise no rotation below; a move has no such test.
        if (focus && GetElementModelArea(FocusIndex) == -1)
            PreviewResize(*focus, p);
        return;
    case DRAG_ROTATE:
        if (focus && GetElementModelArea(FocusIndex) == -1)
            PreviewRotate(*focus, p);
        return;
    case TOOL_TEXT:
        if (focus)
            PreviewNewText(*focus, p);
        return;
    case TOOL_SHAPE:
        if (focus)
            PreviewNewShape(*focus, flags, p);
        return;
    case DRAG_GRIDLINE_H:
    case DRAG_GRIDLINE_V:
    case DRAG_GRIDLINES:
        DragGridLines(p);
        return;
    case DRAG_RUBBERBAND:
    case TOOL_ZOOMRECT:
        PreviewBand(p);
        return;
    case DRAG_ADJUST:
        if (focus)
            DragAdjustHandle(*focus, p);
        return;
    case TOOL_FREEPATH:
    case TOOL_SPLINE:
    case TOOL_POLYLINE:
        TrackPointInput(flags, p);
        return;
    case DRAG_CARET:
        DragCaret(p);
        return;
    case DRAG_GLYPH_A:
    case DRAG_GLYPH_B:
        if (focus)
            DragGlyph(*focus, p);
        return;
    case DRAG_PART_HANDLE:
        if (focus)
            DragPartHandleStep(*focus, p);
        return;
    case DRAG_PART:
        if (focus && focus->Kind == KIND_CARTOON)
            DragLeaderWidth(*focus, p);
        return;
    default:
        // The range test relies on the part modes being numbered consecutively from DRAG_PART_BOX
        // to DRAG_PART_POINT. Modes with a case of their own above never reach it, and a null
        // focus is caught in DragCartoonPart.
        if (ToolMode >= DRAG_PART_BOX && ToolMode <= DRAG_PART_POINT)
            DragCartoonPart(focus, p.X, p.Y);
        return;
    }
}

void CCanvasView::ShowToolPrompt()
{
    // During a captured drag the prompt belongs to the gesture, such as the Shift hint of
    // PreviewNewShape. For the point input tools the default below clears the prompt first, and
    // TrackPointInput sets its own later in the same move.
    if (MouseCaptured)
        return;
    switch (ToolMode)
    {
    case TOOL_TEXT:
        SetPrompt("点击左键确定文档位置，移动光标获得文档矩形");
        break;
    case TOOL_SHAPE:
        SetPrompt("点击左键确定图形位置，移动光标获得图形大小");
        break;
    case TOOL_CALENDAR:
        SetPrompt("在画册区中点击左键确定日历位置");
        break;
    case TOOL_CALENDARITEM:
        SetPrompt("在选中的日历上选中需要编辑的日历内容。");
        break;
    default:
        SetPrompt("");
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Hover, cursor and panes

int CCanvasView::HitTestCursor(float x, float y)
{
    // Grid lines are tested before the objects, so a line stays grabbable where it crosses one.
    // The objects are then walked from the end of ZOrder, and the first one hit decides the
    // result.
    const float z = ZoomFactor();
    if (theEnvParam.ShowGrid && z > 0.0f)
    {
        // Four screen pixels in canvas units: at zoom 2 the reach is 2 units, at zoom 0.5 it is 8,
        // so the line is equally easy to grab at any zoom. The z > 0 test above protects this
        // division.
        const float d = 4.0f / z;
        const bool onV = std::fabs(GridLineX - x) < d, onH = std::fabs(GridLineY - y) < d;
        if (onV && onH)
            return HOVER_MOVE;
        if (onV)
            return HOVER_SIZE_WE;
        if (onH)
            return HOVER_SIZE_NS;
    }
    for (int i = ZOrder.GetSize() - 1; i >= 0; --i)
    {
        const int index = static_cast<int>(ZOrder[i]);
        // ZOrder holds indices into Elements; one outside the array is skipped rather than used.
        if (index < 0 || index >= Elements.GetSize())
            continue;
        CRendImage* element = Elements[index];
        if (!element || element->Deleted)
            continue;
        const int code = HitTestHandles(element, z, index == FocusIndex, FALSE, PointF(x, y));
        switch (code)
        {
        case HIT_NONE:
            // This continues the loop over ZOrder, not the switch, so the next object below is
            // tried.
            continue;
        case HIT_EDGE_LEFT:
        case HIT_EDGE_RIGHT:
        // Eight consecutive codes start at HIT_PART_BOX: +0 and +1 resize across, +2 and +3 up and
        // down, +4 to +7 diagonally. They are used by offset here, so their order must not change.
        case HIT_PART_BOX:
        case HIT_PART_BOX + 1:
            return HOVER_SIZE_WE;
        case HIT_EDGE_TOP:
        case HIT_EDGE_BOTTOM:
        case HIT_PART_BOX + 2:
        case HIT_PART_BOX + 3:
            return HOVER_SIZE_NS;
        case HIT_ROTATE:
            return HOVER_ROTATE;
        case HIT_PICTURE_CENTRE:
        case HIT_GLYPH:
        case HIT_PART_BOX_CENTRE:
            return HOVER_MOVE;
        case HIT_ADJUST:
        case HIT_GLYPH_POINT:
        case HIT_PART_LEADER_WIDTH:
        case HIT_PART_MARKER:
        case HIT_PART_HANDLE:
        case HIT_PART_POINT:
            return HOVER_HANDLE;
        case HIT_CORNER_TL:
        case HIT_CORNER_TR:
        case HIT_CORNER_BL:
        case HIT_CORNER_BR:
        case HIT_PART_BOX + 4:
        case HIT_PART_BOX + 5:
        case HIT_PART_BOX + 6:
        case HIT_PART_BOX + 7:
            return HOVER_SIZE_DIAG;
        case HIT_TEXT_BORDER:
            return HOVER_BODY;
        case HIT_INSIDE:
        {
            const int kind = element->Kind;
            const bool text = kind == KIND_ARTFONT || kind == KIND_CARTOON || kind == KIND_CALENDAR;
            // The text cursor needs all three: an object that can hold text, that object being the
            // edited one, and TextEditState 1. Any other hit inside an object counts as its body.
            return text && index == EditElement && TextEditState == 1 ? HOVER_TEXT : HOVER_BODY;
        }
        default:
            // A code no hover kind names still hides the objects below it.
            return HOVER_NONE;
        }
    }
    return HOVER_NONE;
}

void CCanvasView::ChooseCursor(int hover, int hit)
{
    // The first matching rule wins, so the order is the priority: the tool's own cursor, then what
    // lies under the pointer, then the fallback for a running drag.
    const bool captured = MouseCaptured != FALSE;
    if (ToolMode == TOOL_ZOOMRECT)
        return SetCursorShape(CURSOR_ZOOM);
    if (ToolMode == TOOL_FREEPATH || ToolMode == TOOL_SPLINE || ToolMode == TOOL_INSERTNODE ||
        ToolMode == TOOL_POLYLINE)
        return SetCursorShape(IDC_CROSS);
    if (hover == HOVER_SIZE_WE && !captured)
        return SetCursorShape(CURSOR_SIZE_WE);
    if (hover == HOVER_SIZE_NS && !captured)
        return SetCursorShape(CURSOR_SIZE_NS);
    if (hover == HOVER_ROTATE && !captured)
        return SetCursorShape(CURSOR_ROTATE);
    // This cursor and the handle cursor below also apply while the mouse is captured; the other
    // hover cursors give way to the cursor of the press.
    if (hover == HOVER_SIZE_DIAG)
        return SetCursorShape(CURSOR_SIZE_DIAG);
    if (hover == HOVER_MOVE && TextEditState == 0 && !captured)
        return SetCursorShape(CURSOR_HAND);
    if (hover == HOVER_HANDLE)
    {
        SetCursorShape(CURSOR_SMALL_ARROW);
        // The glyph point under the pointer was just selected by the hit test: show it.
        if (MorphFlag && IsElementValid(hit) && hit >= 0 && !captured)
            RefreshView(FALSE);
        return;
    }
    if (hover == HOVER_TEXT && !captured)
        return SetCursorShape(IDC_IBEAM);
    if (hover == HOVER_BODY && !MorphFlag && !captured)
        return SetCursorShape(CURSOR_PAGE);
    // The modes listed here keep the cursor they were started with. Other captured drags change to
    // the cross once the pointer is over nothing that set a cursor above.
    if (captured && ToolMode != DRAG_MOVE && ToolMode != DRAG_PICTURE_MARK && ToolMode != DRAG_CARET &&
        ToolMode != DRAG_ADJUST && ToolMode != DRAG_GLYPH_A)
        return SetCursorShape(IDC_CROSS);
    // While the mouse is captured the cursor of the press stays; otherwise the window's own arrow comes
    // back, as it would before every move the window system delivers uncaptured.
    if (!captured)
        SetCursorShape(IDC_ARROW);
}

void CCanvasView::SetCursorShape(int cursor)
{
    // The hosts are optional, so a canvas without a cursor host simply leaves the cursor alone.
    if (m_hosts.Cursors)
        m_hosts.Cursors->SetCursor(cursor);
}

void CCanvasView::ShowCursorPosition(PointF point)
{
    if (!m_hosts.Panes)
        return;
    // Turns canvas units into the units of the panes: at a page scale of 0.5 the point (200, 100)
    // is shown as 100 and 50.
    const float scale = PageParams.GetPageScale();
    m_hosts.Panes->SetCursorPosText(point.X * scale, point.Y * scale);
}

void CCanvasView::ShowShapeSize(float w, float h, BOOL show)
{
    if (!m_hosts.Panes)
        return;
    // A size has no sign: a negative width or height is how a mirrored object or a frame dragged out
    // leftwards or upwards is stored.
    const float scale = PageParams.GetPageScale();
    m_hosts.Panes->SetShapeSizeText(std::fabs(w * scale), std::fabs(h * scale), show);
}

void CCanvasView::SetTransformDrag(float x, float y, float w, float h, double scale, double angle, int labelX,
                                   int labelY, BOOL showAngle)
{
    // Only stores the state of the preview and paints nothing, so that a later repaint can draw
    // the same frame again. Callers paint first and then record what they painted.
    DragFrame = RectF(x, y, w, h);
    DragScale = scale;
    DragAngle = angle;
    DragLabelX = labelX;
    DragLabelY = labelY;
    DragShowAngle = showAngle;
    DragPreviewValid = TRUE;
}

void CCanvasView::RepaintPreview(const RectF& frame, double scaleX, double scaleY, double angle,
                                 PointF pointer)
{
    const int labelX = Trunc(pointer.X), labelY = Trunc(pointer.Y);
    PaintView(FALSE, TRUE, FALSE, frame.X, frame.Y, frame.Width, frame.Height, scaleX, scaleY, angle, labelX,
              labelY);
    SetTransformDrag(frame.X, frame.Y, frame.Width, frame.Height, scaleX, angle, labelX, labelY, FALSE);
}

// ---------------------------------------------------------------------------------------------------
// Previews: move, resize, rotate, new text and shape, grid lines, band

void CCanvasView::PreviewMove(CRendImage& focus, PointF point)
{
    // Only the preview moves; focus.Frame keeps its old place, so each step is measured from the
    // press and rounding does not add up.
    const float dx = point.X - DragStartX, dy = point.Y - DragStartY;
    const RectF& f = focus.Frame;
    if (focus.Kind == KIND_PICTURE || focus.Kind == KIND_BLOCKIMAGE)
    {
        // A picture is not dragged off its page; the preview stays where it last was.
        const POINT centre{Trunc(f.X + f.Width / 2.0f + dx), Trunc(f.Y + f.Height / 2.0f + dy)};
        if (!PageParams.GetHalfPageRect().PtInRect(centre))
            return;
    }
    // Both ends of the drag are unrotated and only then subtracted, because Frame is stored
    // unrotated. Adding the raw dx and dy to the frame of a rotated object would send it off in
    // another direction than the pointer.
    PointF now = point, start(DragStartX, DragStartY);
    focus.UnrotatePoint(now);
    focus.UnrotatePoint(start);
    const RectF moved(f.X + now.X - start.X, f.Y + now.Y - start.Y, f.Width, f.Height);
    RepaintPreview(moved, 1.0, 1.0, focus.Angle, point);
}

void CCanvasView::PreviewResize(CRendImage& focus, PointF point)
{
    PointF p = point;
    focus.UnrotatePoint(p);
    // A copy on purpose: focus.Frame is overwritten below for the render, while f is still needed
    // for the old centre and the scales.
    const RectF f = focus.Frame;
    const float right = f.X + f.Width, bottom = f.Y + f.Height;
    const int kind = focus.Kind;
    RectF n = f;
    double scaleX = 1.0, scaleY = 1.0;

    switch (ToolMode)
    {
    case DRAG_EDGE_LEFT:
        // The right edge stays put. With X 100, width 200 and the pointer at 150, right is 300, so
        // X becomes 150, the width 150 and scaleX 0.75.
        n.X = HoldMinimumExtent(p.X, right, false);
        n.Width = right - n.X;
        scaleX = ScaleOf(n.Width, f.Width);
        break;
    case DRAG_EDGE_RIGHT:
        n.Width = HoldMinimumExtent(p.X, f.X, true) - f.X;
        scaleX = ScaleOf(n.Width, f.Width);
        break;
    case DRAG_EDGE_TOP:
        n.Y = HoldMinimumExtent(p.Y, bottom, false);
        n.Height = bottom - n.Y;
        scaleY = ScaleOf(n.Height, f.Height);
        break;
    case DRAG_EDGE_BOTTOM:
        n.Height = HoldMinimumExtent(p.Y, f.Y, true) - f.Y;
        scaleY = ScaleOf(n.Height, f.Height);
        break;
    default:
    {
        const bool rightSide = ToolMode == DRAG_CORNER_TR || ToolMode == DRAG_CORNER_BR;
        const bool bottomSide = ToolMode == DRAG_CORNER_BL || ToolMode == DRAG_CORNER_BR;
        // An open shape may be dragged flat by the corners its line runs between.
        const bool open = kind == KIND_SHAPEIMAGE && !static_cast<CShapeImage&>(focus).Closed;
        const bool free = open && (ToolMode == DRAG_CORNER_TL || ToolMode == DRAG_CORNER_BR);
        // The corner opposite the dragged one is the anchor and stays put. The extents below are
        // measured from it toward the dragged side, so they turn negative when the pointer crosses
        // over.
        const float anchorX = rightSide ? f.X : right, anchorY = bottomSide ? f.Y : bottom;
        const float px = free ? p.X : HoldMinimumExtent(p.X, anchorX, rightSide);
        const float py = free ? p.Y : HoldMinimumExtent(p.Y, anchorY, bottomSide);
        const float ex = rightSide ? px - anchorX : anchorX - px;
        const float ey = bottomSide ? py - anchorY : anchorY - py;
        const bool freeAspect = kind == KIND_ARTFONT || kind == KIND_SHAPEIMAGE || kind == KIND_CARTOON ||
                                kind == KIND_SHAPEBLOCK;
        // Kinds that may change their proportions take both extents as they are. A frame with a
        // zero side goes this way too, since the other branch would divide by it.
        if (freeAspect || f.Width == 0.0f || f.Height == 0.0f)
        {
            n = RectF(rightSide ? f.X : px, bottomSide ? f.Y : py, ex, ey);
            scaleX = ScaleOf(n.Width, f.Width);
            scaleY = ScaleOf(n.Height, f.Height);
        }
        else
        {
            const double kx = static_cast<double>(ex) / f.Width, ky = static_cast<double>(ey) / f.Height;
            // The axis that changed more sets one scale for both. For a 200 by 100 frame dragged
            // to 300 by 120, kx is 1.5 and ky 1.2, so the result is 300 by 150. The sign is kept,
            // so a drag past the anchor mirrors the object.
            const double k = std::fabs(ky) > std::fabs(kx) ? ky : kx;
            const float w = static_cast<float>(k * f.Width), h = static_cast<float>(k * f.Height);
            n = RectF(rightSide ? f.X : right - w, bottomSide ? f.Y : bottom - h, w, h);
            scaleX = scaleY = k;
        }
        break;
    }
    }

    CCartoonImage* comic = AsComic(focus);
    const bool rendersItself = (kind == KIND_SHAPEIMAGE || comic) && IsPlain(focus);
    if (rendersItself)
    {
        // Only an object that renders itself at the previewed frame has fields to put back; any other is
        // drawn from its cache, which must stay valid.
        PreviewFrameScope saved(focus);
        // The pointer was unrotated about the old centre, so the new frame has to be placed with
        // that same centre as the pivot, not with its own.
        const float cx = f.X + f.Width / 2.0f, cy = f.Y + f.Height / 2.0f;
        focus.Frame = focus.RotateRectAboutPivot(n.X, n.Y, n.Width, n.Height, cx, cy);
        focus.Dirty = TRUE;
        // The object stands at its previewed place, so it is painted there as it is; the drag fields keep
        // the frame in the object space of the stored frame, which RefreshView finds restored.
        const RectF& shown = focus.Frame;
        PaintView(FALSE, TRUE, FALSE, shown.X, shown.Y, shown.Width, shown.Height, 1.0, 1.0, focus.Angle,
                  Trunc(point.X), Trunc(point.Y));
        SetTransformDrag(n.X, n.Y, n.Width, n.Height, 1.0, focus.Angle, Trunc(point.X), Trunc(point.Y),
                         FALSE);
        if (comic)
        {
            // The render laid the parts out at the new size; put them back at the saved one.
            RectF laidOut = n;
            NormalizeRectF(laidOut);
            // ScaleParts is given the saved crop as Frame and the laid-out rectangle as CropRect,
            // so the parts go back from the preview's size to the saved one. These are temporary
            // values: this must run before the scope ends and the real fields return.
            focus.Frame = saved.SavedCrop();
            focus.CropRect = laidOut;
            comic->ScaleParts();
        }
    }
    else
        RepaintPreview(n, scaleX, scaleY, focus.Angle, point);
    ShowShapeSize(n.Width, n.Height, TRUE);
}

void CCanvasView::PreviewRotate(CRendImage& focus, PointF point)
{
    const RectF& f = focus.Frame;
    const float cx = f.X + f.Width / 2.0f, cy = f.Y + f.Height / 2.0f;
    // The angle swept around the frame's centre from the press to the pointer, in radians.
    // Measuring it from the press means the object does not jump when the handle is first grabbed.
    const double delta =
        VectorAngleF(cx, cy, point.X, point.Y) - VectorAngleF(cx, cy, DragStartX, DragStartY);
    double theta = focus.Angle * Pi / 180.0 + delta;
    // Brings the angle into 0 to 360 degrees. From 350 with a sweep of +20, 370 becomes 10; from
    // 10 with a sweep of -30, the remainder keeps its sign at -20 and the next step lifts it to
    // 340.
    theta -= 2.0 * Pi * std::trunc(theta / (2.0 * Pi));
    if (theta < 0.0)
        theta += 2.0 * Pi;
    const double angle = theta * 180.0 / Pi;
    const int labelX = Trunc(point.X), labelY = Trunc(point.Y);
    PaintView(TRUE, TRUE, FALSE, f.X, f.Y, f.Width, f.Height, 1.0, 1.0, angle, labelX, labelY);
    SetTransformDrag(f.X, f.Y, f.Width, f.Height, 1.0, angle, labelX, labelY, TRUE);
}

void CCanvasView::PreviewNewText(CRendImage& focus, PointF point)
{
    PointF p = point;
    focus.UnrotatePoint(p);
    const RectF& f = focus.Frame;
    p.X = HoldMinimumExtent(p.X, f.X, true);
    p.Y = HoldMinimumExtent(p.Y, f.Y, true);
    // Set on every move of the drag; 2 is also the state in which DragCaret extends a selection.
    TextEditState = 2;
    const RectF n(f.X, f.Y, p.X - f.X, p.Y - f.Y);
    // A new text whose frame still has no width or height gets a scale of 1 on that axis from
    // ScaleOf instead of a division by zero.
    RepaintPreview(n, ScaleOf(n.Width, f.Width), ScaleOf(n.Height, f.Height), focus.Angle, point);
    ShowShapeSize(n.Width, n.Height, TRUE);
}

void CCanvasView::PreviewNewShape(CRendImage& focus, UINT flags, PointF point)
{
    PointF p = point;
    focus.UnrotatePoint(p);
    // Copied because focus.Frame is replaced by the preview frame further down.
    const RectF f = focus.Frame;
    const float dx = p.X - f.X, dy = p.Y - f.Y;
    SetPrompt(ShapePrompt(focus.ShapeId));
    PointF corner;
    if (flags & MK_SHIFT)
    {
        // Shift takes the shorter side for both, each in its own direction: dx 80 and dy -50 give
        // s 50 and a corner 50 right of and 50 above the start. A zero dx counts as leftward,
        // which does not matter as s is then 0.
        const float s = std::fmin(std::fabs(dx), std::fabs(dy));
        corner = PointF(f.X + (dx > 0.0f ? s : -s), f.Y + (dy > 0.0f ? s : -s));
    }
    else
        corner = PointF(HoldMinimumExtent(p.X, f.X, true), HoldMinimumExtent(p.Y, f.Y, true));
    const RectF n(f.X, f.Y, corner.X - f.X, corner.Y - f.Y);

    PreviewFrameScope saved(focus);
    focus.Frame = n;
    focus.Dirty = TRUE;
    // Both scales are 1 because the object already stands at the new frame and renders at that
    // size; passing real scales would enlarge it twice.
    RepaintPreview(n, 1.0, 1.0, focus.Angle, point);
    ShowShapeSize(n.Width, n.Height, TRUE);
}

void CCanvasView::DragGridLines(PointF point)
{
    // The line stays on the page: at a width of 800, 799.9 is accepted and 800.0 is not. Beyond
    // the edge it stays at its last accepted place.
    const bool xInside = point.X >= 0.0f && Trunc(point.X) < PageParams.PageRect.Width();
    const bool yInside = point.Y >= 0.0f && Trunc(point.Y) < PageParams.PageRect.Height();
    bool changed = false;
    if (ToolMode == DRAG_GRIDLINE_V && xInside)
    {
        GridLineX = point.X;
        changed = true;
    }
    else if (ToolMode == DRAG_GRIDLINE_H && yInside)
    {
        GridLineY = point.Y;
        changed = true;
    }
    else if (ToolMode == DRAG_GRIDLINES && xInside && yInside)
    {
        GridLineX = point.X;
        GridLineY = point.Y;
        changed = true;
    }
    if (!changed)
        return;
    // This drag has no object frame, so a frame recorded by an earlier preview is marked as no
    // longer current before the repaint.
    DragPreviewValid = FALSE;
    RefreshView(FALSE);
}

void CCanvasView::PreviewBand(PointF point)
{
    // The smaller coordinate and the absolute difference give the same band whichever way it is
    // drawn: from (100, 100) to (60, 140) it is at (60, 100), 40 by 40.
    const RectF band(std::fmin(point.X, DragStartX), std::fmin(point.Y, DragStartY),
                     std::fabs(point.X - DragStartX), std::fabs(point.Y - DragStartY));
    PaintView(FALSE, FALSE, FALSE, band.X, band.Y, band.Width, band.Height, 1.0, 1.0, 0.0, 0, 0);
}

// ---------------------------------------------------------------------------------------------------
// Live drags: outline handles, point input, text selection, glyphs, comic parts

void CCanvasView::RecordDragPair(CRendImage& element, PointF point)
{
    // The order is fixed: the current point first, the start second. The list is the one that
    // holds a word art's freehand points in TrackPointInput, so whatever it held is discarded
    // here.
    PointF now = point, start(DragStartX, DragStartY);
    element.UnrotatePoint(now);
    element.UnrotatePoint(start);
    element.FreehandPoints.RemoveAll();
    element.FreehandPoints.Add(now);
    element.FreehandPoints.Add(start);
}

void CCanvasView::DragAdjustHandle(CRendImage& focus, PointF point)
{
    // Every step applies the whole drag from its start: the object starts each one again from the
    // outline the press found, so the release needs to apply nothing.
    RecordDragPair(focus, point);
    focus.ApplyAdjustDrag();
    if (focus.Kind == KIND_ARTFONT)
        focus.Dirty = TRUE;
    // A picture with a source bitmap gets its cache composed directly instead of being marked for
    // a new render, which keeps the drag quick.
    const bool quickPicture = focus.Kind == KIND_PICTURE && DragSourceBitmap;
    if (quickPicture)
        ComposeAdjustPreview(focus);

    // Opened after the drag has been applied and held to the end of the method, so just the redraw
    // below sees the object without skew.
    SkewOff skews(focus);
    if (focus.Kind == KIND_ARTFONT)
        RedrawPage(TRUE, TRUE, FALSE);
    else if (quickPicture || focus.Styles.IsEmpty())
        RepaintPreview(focus.Frame, 1.0, 1.0, focus.Angle, point);
    else
    {
        ShadowOff shadow(focus);
        RedrawPage(TRUE, TRUE, FALSE);
    }
}

void CCanvasView::ComposeAdjustPreview(CRendImage& picture)
{
    const float z = ZoomFactor();
    const RectF& crop = picture.CropRect;
    const RectF area(0.0f, 0.0f, crop.Width * z, crop.Height * z);
    // The whole part plus one pixel leaves room for a partly covered last pixel: a crop 101 wide
    // at zoom 1.5 is 151.5, giving 152 pixels. The absolute value allows for a mirrored crop. If
    // no bitmap can be made, the old cache stays.
    std::unique_ptr<Gdiplus::Bitmap> preview =
        NewRenderBitmap(std::trunc(std::fabs(area.Width)) + 1.0, std::trunc(std::fabs(area.Height)) + 1.0);
    if (!preview)
        return;
    {
        // The inner block ends the drawing on the bitmap before it is handed over to the cache.
        Gdiplus::Graphics g(preview.get());
        Gdiplus::GraphicsPath clip(Gdiplus::FillModeAlternate);
        // Without an outline the whole area is the clip, so the picture shows in full.
        if (picture.OutlineElements.IsEmpty())
            clip.AddRectangle(area);
        for (const auto& element : picture.OutlineElements)
            if (element)
            {
                clip.StartFigure();
                element->AddToPath(&clip, area.X, area.Y, area.Width, area.Height);
            }
        clip.CloseFigure();
        g.SetClip(&clip, ClipCombineMode(picture.ClipMode));
        g.DrawImage(DragSourceBitmap.get(), area);
    }
    picture.CacheBitmap = std::move(preview);
    // Records the zoom the cache was made for, and the rendered area is set to the frame, so that
    // painting can take this bitmap as it stands.
    picture.CacheRenderedFor(z);
    picture.RenderRect = picture.Frame;
}

void CCanvasView::TrackPointInput(UINT flags, PointF point)
{
    // The freehand path collects its points on the word art itself, while spline and polyline
    // collect theirs in theEnvParam. In all three the rubber point is the loose end that follows
    // the pointer.
    if (ToolMode == TOOL_FREEPATH)
    {
        CRendImage* focus = EditableElement(FocusIndex);
        if (!focus || focus->Kind != KIND_ARTFONT)
            return;
        theEnvParam.RubberPointX = point.X;
        theEnvParam.RubberPointY = point.Y;
        if (!focus->FreehandPoints.IsEmpty())
        {
            const RectF& f = focus->Frame;
            PaintView(FALSE, TRUE, FALSE, f.X, f.Y, f.Width, f.Height, 1.0, 1.0, focus->Angle, Trunc(point.X),
                      Trunc(point.Y));
        }
        SetPrompt(SplinePrompt(focus->FreehandPoints.GetSize()));
        return;
    }

    CArray<PointF>& points = theEnvParam.InputPoints;
    const int count = points.GetSize();
    if (ToolMode == TOOL_SPLINE)
    {
        theEnvParam.RubberPointX = point.X;
        theEnvParam.RubberPointY = point.Y;
        if (count > 0)
            RefreshView(FALSE);
        SetPrompt(SplinePrompt(count));
        return;
    }

    // A polyline segment needs a point to start from, and points[count - 1] below would be out of
    // range.
    if (count == 0)
        return;
    const PointF last = points[count - 1];
    PointF candidate = point;
    int kind = 1;
    const CUIntArray& kinds = theEnvParam.InputPointKinds;
    // Shift wins over Ctrl. Ctrl proposes kind 4 only from the second point on and only when the
    // last stored kind is 1, so it is not proposed straight after another 4; in all other cases
    // the kind is 1.
    if (flags & MK_SHIFT)
        candidate = ConstrainPolylinePoint(last, point);
    else if ((flags & MK_CONTROL) && count > 1 && !kinds.IsEmpty() && kinds[kinds.GetSize() - 1] == 1)
        kind = 4;
    theEnvParam.NextPointKind = kind;
    theEnvParam.RubberPointX = candidate.X;
    theEnvParam.RubberPointY = candidate.Y;
    RefreshView(FALSE);
    SetPrompt(PolylinePrompt(count));
}

void CCanvasView::DragCaret(PointF point)
{
    // EditElement indexes Elements directly below, so a stale or negative value must stop here.
    if (!IsElementValid(EditElement) || EditElement < 0)
        return;
    CRendImage* edited = Elements[EditElement];
    CArtfont* text = EditedTextOf(edited);
    if (!text)
        return;

    // The caret is located before the state is tested, so it follows the pointer even when no
    // selection is being extended.
    if (!LocateCaretAt(edited, point, FALSE) || TextEditState != 2)
        return;

    // The selection runs from the press's caret to the caret under the pointer, earlier end first, so
    // that dragging back across the press point or onto an earlier line selects the right text.
    const CaretPosition anchor = CaretAnchor;
    const CaretPosition caret{Caret.Line, Caret.Column};
    const bool before =
        caret.Line < anchor.Line || (caret.Line == anchor.Line && caret.Column < anchor.Column);
    const CaretPosition& first = before ? caret : anchor;
    const CaretPosition& last = before ? anchor : caret;
    const bool unchanged = SamePosition(text->SelStartLine, text->SelStartCol, first.Line, first.Column) &&
                           SamePosition(text->SelEndLine, text->SelEndCol, last.Line, last.Column);
    // Small moves within one character end here and save a render.
    if (unchanged)
        return;
    text->SelStartLine = first.Line;
    text->SelStartCol = first.Column;
    text->SelEndLine = last.Line;
    text->SelEndCol = last.Column;
    text->Dirty = TRUE;
    // The edited text may be a part of a calendar block or a comic, so the object that holds it is
    // marked as well as the text itself.
    edited->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, FALSE);
}

void CCanvasView::DragGlyph(CRendImage& focus, PointF point)
{
    if (focus.Kind != KIND_ARTFONT)
        return;
    RecordDragPair(focus, point);
    // The cast relies on the Kind test above. The argument tells the two glyph drag modes apart.
    static_cast<CArtfont&>(focus).MoveCharByDrag(ToolMode == DRAG_GLYPH_B);
    focus.Dirty = TRUE;
    // The start follows the pointer, so each step applies just the new increment: going from 100
    // to 110 to 125 moves by 10 and then 15. Leaving the start in place would count the first 10
    // twice.
    DragStartX = point.X;
    DragStartY = point.Y;
    SkewOff skews(focus);
    RedrawPage(TRUE, TRUE, FALSE);
}

void CCanvasView::DragPartHandleStep(CRendImage& focus, PointF point)
{
    CCartoonImage* comic = AsComic(focus);
    if (!comic)
        return;
    // The start is not moved on here, so the pair spans the drag from the press, unlike the
    // increments of DragGlyph and DragCartoonPart.
    RecordDragPair(focus, point);
    ShadowOff shadow(focus);
    comic->DragPartHandle();
    RedrawPage(TRUE, TRUE, FALSE);
}

void CCanvasView::DragCartoonPart(CRendImage* element, float x, float y)
{
    CCartoonImage* comic = element ? AsComic(*element) : nullptr;
    if (!comic)
        return;
    const PointF point(x, y);
    RecordDragPair(*element, point);
    {
        ShadowOff shadow(*element);
        // The tool mode is passed on, as it alone tells the comic which kind of part is being
        // dragged.
        comic->ApplyPartDrag(ToolMode);
        RedrawPage(TRUE, TRUE, FALSE);
    }
    // Each step moves the part by the increment since the last one.
    DragStartX = x;
    DragStartY = y;
}

void CCanvasView::DragLeaderWidth(CRendImage& focus, PointF point)
{
    CCartoonImage* comic = AsComic(focus);
    if (!comic)
        return;
    PointF p = point;
    focus.UnrotatePoint(p);
    const RectF& f = focus.Frame;
    // A mirrored frame has a negative extent, so the offset is flipped to count inward from its
    // origin: with X 300, width -200 and the pointer at 250, -50 becomes 50.
    const float sx = f.Width >= 0.0f ? 1.0f : -1.0f, sy = f.Height >= 0.0f ? 1.0f : -1.0f;
    const int active = focus.AdjustElement;
    // AdjustElement may be out of range or name an empty entry; the drag then changes nothing.
    if (active < 0 || active >= comic->Parts.GetSize() || !comic->Parts[active])
        return;
    CCartoonElement& part = *comic->Parts[active];
    const PointF q((p.X - f.X) * sx, (p.Y - f.Y) * sy);
    const RectF& box = part.TextBox;
    const float d = PointDistance(box.X + box.Width / 2.0f, box.Y + box.Height / 2.0f, q.X, q.Y);
    const float m = std::fmin(box.Width, box.Height);
    // The width is the pointer's distance from the centre of the text box, accepted between a
    // tenth and a half of the shorter side: for a 200 by 100 box, more than 10 and less than 50.
    // Outside that range the last accepted width stays.
    if (m / 10.0f < d && d < m / 2.0f)
        part.LeaderWidth = d;
    ShadowOff shadow(focus);
    RedrawPage(TRUE, TRUE, FALSE);
}
