// Context menus of the canvas and the commands no other handler owns: point input of splines and
// polylines, node editing, comic shapes made from shapes, the combine modes of compound shapes, flips,
// crop inversion, the grid toggle and the popup of a comic part. Menus are built as models; the menu
// chooser host shows them and answers the chosen command.

#include "Calendar/canvas/CCanvasView.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeElement.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"

#include <cmath>
#include <vector>

namespace
{
// comic->Angle is multiplied by this before RotatePoint gets it, so an angle of 90 becomes about
// 1.5708.
constexpr double RadiansPerDegree = 3.14159265358979323846 / 180.0;
// The turn between one leader point and the next one "增加引线" adds.
constexpr double LeaderStep = 0.628318530718;
// The comic is a quarter taller than the shape it is made from. The text box keeps the shape's
// height, and the added strip below it gives the leader point room.
constexpr float ComicHeightFactor = 1.25f;
constexpr int ComicFromPathShapeId = 11;
// The menu offers node deletion only above this count: a spline with 5 through points can lose
// one, a spline with 4 cannot.
constexpr int MinSplineNodes = 4;
const char* const OrderSubmenu = "图片显示";

// Items appear in the order of the calls. Enabled and Checked keep their defaults here; the Build
// methods change them later through Enable and Find.
void AddItem(CanvasMenu& menu, UINT id, const char* label, const char* submenu = "")
{
    CanvasMenuItem item;
    item.Id = id;
    item.Label = label;
    item.Submenu = submenu;
    menu.Items.push_back(item);
}

// The same four ids serve every object menu, so BuildContextMenu can apply its stacking rules once
// at the end, whichever menu it made.
void AddOrderItems(CanvasMenu& menu)
{
    AddItem(menu, IDC_CANVAS_BRINGTOFRONT, "移至最前", OrderSubmenu);
    AddItem(menu, IDC_CANVAS_SENDTOBACK, "移至最底", OrderSubmenu);
    AddItem(menu, IDC_CANVAS_BRINGFORWARD, "往前移动", OrderSubmenu);
    AddItem(menu, IDC_CANVAS_SENDBACKWARD, "往下移动", OrderSubmenu);
}

// The object menus open with delete, cut, copy and paste under labels of their own.
void AddObjectItems(CanvasMenu& menu, const char* del, const char* cut, const char* copy)
{
    AddItem(menu, IDC_CANVAS_DELETE, del);
    AddItem(menu, IDC_CANVAS_CUT, cut);
    AddItem(menu, IDC_CANVAS_COPY, copy);
    AddItem(menu, IDC_CANVAS_PASTE, "粘贴图片");
}

// Builds the labels and order only, without looking at the selection. An unknown id gives a menu
// without items that still carries the id.
CanvasMenu MakeMenu(UINT id)
{
    CanvasMenu menu;
    menu.MenuId = id;
    switch (id)
    {
    case IDR_MENU_TEXTEDIT:
        menu.Title = "文本编辑";
        AddItem(menu, IDC_CANVAS_TEXTDELETE, "删除");
        AddItem(menu, IDC_CANVAS_TEXTCUT, "剪切");
        AddItem(menu, IDC_CANVAS_TEXTCOPY, "复制");
        AddItem(menu, IDC_CANVAS_TEXTPASTE, "黏贴");
        break;
    case IDR_MENU_POINTINPUT:
        menu.Title = "样条编辑";
        AddItem(menu, IDC_CANVAS_FINISHSPLINE, "完成样条");
        AddItem(menu, IDC_CANVAS_CLOSESPLINE, "封闭样条");
        AddItem(menu, IDC_CANVAS_SPLINESTEPBACK, "上一步");
        AddItem(menu, IDC_CANVAS_CANCELSPLINE, "取消样条");
        break;
    case IDR_MENU_SHAPE:
        menu.Title = "样条编辑";
        AddObjectItems(menu, "删除图形", "剪切图形", "复制图形");
        AddOrderItems(menu);
        AddItem(menu, IDC_CANVAS_INSERTNODE, "插入节点");
        AddItem(menu, IDC_CANVAS_DELETENODE, "删除节点");
        AddItem(menu, IDC_CANVAS_SPLINECLOSED, "封闭样条");
        AddItem(menu, IDC_CANVAS_TOCARTOON, "转为漫画图形");
        break;
    case IDR_MENU_SHAPEBLOCK:
        menu.Title = "组合图形";
        AddObjectItems(menu, "删除组合图", "剪切组合图", "复制组合");
        AddOrderItems(menu);
        AddItem(menu, IDC_CANVAS_FILLMODEALTERNATE, "按交替轮廓组合");
        AddItem(menu, IDC_CANVAS_FILLMODEWINDING, "按翼边轮廓组合");
        AddItem(menu, IDC_CANVAS_FILLMODEOUTLINE, "按外形轮廓组合");
        AddItem(menu, IDC_CANVAS_FILLMODECOMBINE, "按图片方式组合");
        break;
    case IDR_MENU_ARTFONT:
        menu.Title = "文字编辑";
        AddObjectItems(menu, "删除文字", "剪切文字", "复制文字");
        AddItem(menu, IDC_CANVAS_EDITTEXT, "编辑文字");
        AddOrderItems(menu);
        break;
    case IDR_MENU_CANVAS:
        menu.Title = "画布弹出菜单";
        AddObjectItems(menu, "删除图片", "剪切图片", "复制图片");
        AddOrderItems(menu);
        break;
    case IDR_MENU_CARTOON:
        menu.Title = "漫画弹出菜单";
        AddItem(menu, IDC_CARTOON_ADDLEADER, "增加引线");
        AddItem(menu, IDC_CARTOON_LEADERLINE, "直线引线", "引线类型");
        AddItem(menu, IDC_CARTOON_LEADERARC, "弧形引线", "引线类型");
        AddItem(menu, IDC_CARTOON_LEADERBEADS, "珠串引线", "引线类型");
        AddItem(menu, IDC_CARTOON_DELETELEADER, "删除引线");
        AddItem(menu, IDC_CARTOON_DELETEPART, "删除本节点");
        AddItem(menu, IDC_CARTOON_LOCKSHAPE, "禁止改变外形");
        break;
    default:
        break;
    }
    return menu;
}

// An id the menu does not hold is ignored. BuildContextMenu relies on this when it sets items
// without first asking which menu it has.
void Enable(CanvasMenu& menu, UINT id, bool enabled)
{
    if (CanvasMenuItem* item = menu.Find(id))
        item->Enabled = enabled ? TRUE : FALSE;
}

// Null both for an object without outlines and for one whose first outline is of another class, so
// callers need a single test.
CBSpline* FirstSpline(CRendImage& object)
{
    return object.OutlineElements.IsEmpty() ? nullptr : dynamic_cast<CBSpline*>(object.OutlineElements[0]);
}

CPolyShape* FirstPolyline(CRendImage& object)
{
    return object.OutlineElements.IsEmpty() ? nullptr : dynamic_cast<CPolyShape*>(object.OutlineElements[0]);
}

// The closed mode of the first outline element of a spline or polyline shape; 0 for other outlines.
int PathClosedMode(CRendImage& object)
{
    if (CBSpline* spline = FirstSpline(object))
        return spline->ClosedMode;
    if (CPolyShape* polyline = FirstPolyline(object))
        return polyline->ClosedMode;
    return 0;
}

// Any mode other than 0 goes to 0, and 0 goes to 4. A mode of 2 would become 0 and then 4, so a
// second toggle does not always restore the first value.
int ToggledClipMode(int mode)
{
    return mode != 0 ? 0 : 4;
}
} // namespace

// Gives null when there is no usable focus. The index is checked as well because it goes straight
// into Elements. Handlers test the result before they save an undo step, so a refused command
// leaves none.
CRendImage* CCanvasView::EditableFocus()
{
    return IsElementValid(-1) && FocusIndex >= 0 ? Elements[FocusIndex] : nullptr;
}

CArtfont* CCanvasView::EditedText()
{
    return EditedTextOf(EditableFocus());
}

// The first matching state wins: text editing, then point input, then the single selected object
// under the pointer, then the general canvas menu. Commands are enabled from the state at this
// moment, so the menu has to be built anew for each popup.
CanvasMenu CCanvasView::BuildContextMenu(POINT screenPoint)
{
    CRendImage* focus = EditableFocus();
    bool inside = false;
    if (focus)
    {
        // Without an input host the point is taken to be in client coordinates already.
        const POINT client = m_hosts.Input ? m_hosts.Input->ScreenToClient(screenPoint) : screenPoint;
        PointF p = ClientToCanvas(client.x, client.y);
        // The point is turned back instead of the frame being turned, so that a plain rectangle
        // test is enough for a rotated object.
        focus->UnrotatePoint(p);
        RectF f = focus->Frame;
        // Flip leaves a negative width or height. A frame with X 150 and width -50 would contain
        // no point in the test below; as X 100 and width 50 it does. Only the local copy is
        // changed.
        NormalizeRectF(f);
        inside = p.X >= f.X && p.X < f.X + f.Width && p.Y >= f.Y && p.Y < f.Y + f.Height;
    }
    // Freehand strokes and splines need at least 4 points before the input menu appears, polylines
    // at least 2. With fewer, the click falls through to the object menus.
    const bool pointInput = (ToolMode == TOOL_FREEPATH && focus && focus->FreehandPoints.GetSize() > 3) ||
                            (ToolMode == TOOL_SPLINE && theEnvParam.InputPoints.GetSize() > 3) ||
                            (ToolMode == TOOL_POLYLINE && theEnvParam.InputPoints.GetSize() > 1);
    const bool single = Selection.GetSize() == 1;
    // Without a menu host nothing counts as offered, which leaves paste disabled.
    const BOOL offersObjects = m_hosts.Menus && m_hosts.Menus->ClipboardOffers("AlbumImage");

    if (TextEditState == 1)
    {
        CanvasMenu menu = MakeMenu(IDR_MENU_TEXTEDIT);
        if (CArtfont* text = EditedText())
        {
            const bool empty = text->SelStartLine == text->SelEndLine && text->SelStartCol == text->SelEndCol;
            for (UINT id : {IDC_CANVAS_TEXTDELETE, IDC_CANVAS_TEXTCUT, IDC_CANVAS_TEXTCOPY})
                Enable(menu, id, !empty);
            // Paste depends on the clipboard alone; it works at a bare caret too.
            Enable(menu, IDC_CANVAS_TEXTPASTE, m_hosts.Menus && m_hosts.Menus->ClipboardOffers("CF_TEXT"));
        }
        return menu;
    }
    if (pointInput)
        return MakeMenu(IDR_MENU_POINTINPUT);

    CanvasMenu menu;
    if (focus && focus->Kind == KIND_SHAPEIMAGE && single && inside)
    {
        // A shape without an outline has nothing these commands could work on, so an empty menu is
        // returned and the stacking rules below are skipped.
        if (focus->OutlineElements.IsEmpty() || !focus->OutlineElements[0])
            return CanvasMenu{};
        menu = MakeMenu(IDR_MENU_SHAPE);
        auto* shape = dynamic_cast<CShapeImage*>(focus);
        const bool spline = focus->ShapeId == CShapeImage::SHAPE_SPLINE;
        // A negative ActiveHandle means that no node is picked. Inserting and deleting both need
        // one.
        const bool picked = shape && shape->ActiveHandle >= 0;
        CBSpline* curve = FirstSpline(*focus);
        // Stays 0 when the outline is not a spline, which keeps node deletion disabled for it.
        const int nodes = curve ? curve->ThroughPoints.GetSize() : 0;
        Enable(menu, IDC_CANVAS_DELETENODE, spline && nodes > MinSplineNodes && picked);
        Enable(menu, IDC_CANVAS_INSERTNODE, spline && picked);
        const bool path = spline || focus->ShapeId == CShapeImage::SHAPE_POLYLINE;
        Enable(menu, IDC_CANVAS_SPLINECLOSED, path);
        // Polylines are compared with the spline's constant too, so CPolyShape::CLOSED and
        // CBSpline::CLOSED must keep the same value. Find needs no null test here because MakeMenu
        // has just added the item.
        if (path && PathClosedMode(*focus) == CBSpline::CLOSED)
            menu.Find(IDC_CANVAS_SPLINECLOSED)->Label = "开放样条";
        Enable(menu, IDC_CANVAS_TOCARTOON, shape && shape->Closed);
    }
    else if (focus && focus->Kind == KIND_SHAPEBLOCK && single && inside)
        menu = MakeMenu(IDR_MENU_SHAPEBLOCK);
    else if (focus && focus->Kind == KIND_ARTFONT && single && inside)
        menu = MakeMenu(IDR_MENU_ARTFONT);
    else
    {
        // Also reached when an object has the focus but the click fell outside its frame, or when
        // several objects are selected. Delete, cut and copy then need only a focus.
        menu = MakeMenu(IDR_MENU_CANVAS);
        for (UINT id : {IDC_CANVAS_DELETE, IDC_CANVAS_CUT, IDC_CANVAS_COPY})
            Enable(menu, id, focus != nullptr);
    }
    Enable(menu, IDC_CANVAS_PASTE, offersObjects);
    const int n = ZOrder.GetSize();
    // ZOrder runs from bottom to top and holds element indices. With ZOrder 2, 0, 1 the element 1
    // is on top and 2 at the bottom. A top element with BackdropFlag set does not count as being
    // on top, so it can still be moved up.
    const bool onTop =
        focus && n > 0 && static_cast<int>(ZOrder[n - 1]) == FocusIndex && focus->BackdropFlag == 0;
    const bool atBottom = focus && n > 0 && static_cast<int>(ZOrder[0]) == FocusIndex;
    Enable(menu, IDC_CANVAS_BRINGTOFRONT, !onTop);
    Enable(menu, IDC_CANVAS_BRINGFORWARD, !onTop);
    Enable(menu, IDC_CANVAS_SENDTOBACK, !atBottom);
    Enable(menu, IDC_CANVAS_SENDBACKWARD, !atBottom);
    // With no focus both tests above are false and would have enabled all four commands. This must
    // therefore come after them.
    if (menu.MenuId == IDR_MENU_CANVAS && (!focus || !single))
        for (UINT id : {IDC_CANVAS_BRINGTOFRONT, IDC_CANVAS_SENDTOBACK, IDC_CANVAS_BRINGFORWARD,
                        IDC_CANVAS_SENDBACKWARD})
            Enable(menu, id, false);
    return menu;
}

// The popup only answers an id; the command itself runs through OnCommand. An answer that matches
// no enabled item does nothing.
void CCanvasView::OnContextMenu(POINT screenPoint)
{
    const CanvasMenu menu = BuildContextMenu(screenPoint);
    if (menu.MenuId == 0 || !m_hosts.Menus)
        return;
    const UINT chosen = m_hosts.Menus->TrackPopup(menu, screenPoint);
    // Only an enabled item of the menu can be chosen.
    for (const CanvasMenuItem& item : menu.Items)
        if (item.Id == chosen && item.Enabled)
        {
            OnCommand(chosen);
            return;
        }
}

// Spline and polyline points lie in theEnvParam and become a new shape through
// AddShapeFromInputPoints. A freehand stroke is held by the focused object itself and is finished
// in place. In any other tool mode only the prompt is cleared.
void CCanvasView::FinishSplineInput(bool closed)
{
    SetPrompt("");
    if (ToolMode == TOOL_SPLINE || ToolMode == TOOL_POLYLINE)
    {
        AddShapeFromInputPoints(closed);
        return;
    }
    CRendImage* focus = EditableFocus();
    if (ToolMode != TOOL_FREEPATH || !focus)
        return;
    SaveUndoState(TRUE);
    const RECT& page = PageParams.PageRect;
    // The page is passed as its four edges, not as a width and height. The last argument is 2 for
    // a closed path and 1 for an open one.
    focus->FinishFreehandShape(page.left, page.top, page.right, page.bottom, ZoomFactor(), closed ? 2 : 1);
    focus->ClearFreehandStroke();
    focus->Dirty = TRUE;
    ToolMode = TOOL_SELECT;
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnFinishSpline()
{
    FinishSplineInput(false);
}

void CCanvasView::OnCloseSpline()
{
    FinishSplineInput(true);
}

// A freehand stroke has to be cleared while ToolMode still names that tool, so the reset comes
// last. Points and kinds are emptied together to keep leftovers of one input out of the next.
void CCanvasView::OnCancelSpline()
{
    if (ToolMode == TOOL_FREEPATH)
        if (CRendImage* focus = EditableFocus())
            focus->ClearFreehandStroke();
    theEnvParam.InputPoints.RemoveAll();
    theEnvParam.InputPointKinds.RemoveAll();
    ToolMode = TOOL_SELECT;
    RedrawPage(TRUE, TRUE, TRUE);
}

// The first point stays: with fewer than 2 points nothing happens, and only cancelling removes it.
// For polylines the kinds shrink along with the points, so 5 points and 5 kinds become 4 and 4.
void CCanvasView::OnSplineStepBack()
{
    CArray<PointF>& points = theEnvParam.InputPoints;
    if (points.GetSize() < 2)
        return;
    points.RemoveAt(points.GetSize() - 1);
    CUIntArray& kinds = theEnvParam.InputPointKinds;
    if (ToolMode == TOOL_POLYLINE && kinds.GetSize() > 1)
        kinds.RemoveAt(kinds.GetSize() - 1);
}

// Only switches the tool; no node is added and no undo step is saved here.
void CCanvasView::OnInsertNode()
{
    ToolMode = TOOL_INSERTNODE;
}

void CCanvasView::OnDeleteNode()
{
    CRendImage* focus = EditableFocus();
    auto* shape = focus && focus->Kind == KIND_SHAPEIMAGE ? dynamic_cast<CShapeImage*>(focus) : nullptr;
    if (!shape || shape->ShapeId != CShapeImage::SHAPE_SPLINE)
        return;
    SaveUndoState(TRUE);
    if (CBSpline* spline = FirstSpline(*shape))
    {
        const RectF f = shape->Frame;
        // The centre of the old frame is the pivot of its rotation, so it is worked out before the
        // frame is replaced.
        const float cx = f.X + f.Width / 2;
        const float cy = f.Y + f.Height / 2;
        const RectF fitted = spline->RemoveControlPoint(shape->ActiveHandle, f.X, f.Y, f.Width, f.Height, f);
        // The fitted rectangle belongs to the old, unrotated frame. It is carried around the old
        // pivot to give a frame for the remaining points.
        shape->Frame = shape->RotateRectAboutPivot(fitted.X, fitted.Y, fitted.Width, fitted.Height, cx, cy);
        // Keeps the handle inside the shortened list. With 6 points and handle 5 picked, 5 points
        // remain and the handle becomes 4.
        shape->ActiveHandle = std::min(shape->ActiveHandle, spline->ThroughPoints.GetSize() - 1);
        shape->Dirty = TRUE;
    }
    RedrawPage(TRUE, TRUE, TRUE);
}

// The mode is held twice, in the outline and in shape->Closed. Both must change together, since
// the context menu takes its label from the outline but offers the comic conversion by
// shape->Closed.
void CCanvasView::OnToggleSplineClosed()
{
    CRendImage* focus = EditableFocus();
    auto* shape = focus && focus->Kind == KIND_SHAPEIMAGE ? dynamic_cast<CShapeImage*>(focus) : nullptr;
    if (!shape)
        return;
    SaveUndoState(TRUE);
    if (shape->ShapeId == CShapeImage::SHAPE_SPLINE)
    {
        if (CBSpline* spline = FirstSpline(*shape))
        {
            spline->ClosedMode = spline->ClosedMode == CBSpline::CLOSED ? CBSpline::OPEN : CBSpline::CLOSED;
            shape->Closed = spline->ClosedMode == CBSpline::CLOSED;
            const RectF& f = shape->Frame;
            // Opening or closing can change the extent of the curve, so it is fitted again to the
            // unchanged frame.
            spline->NormalizeToRect(nullptr, f.X, f.Y, f.Width, f.Height);
            shape->Dirty = TRUE;
        }
    }
    else if (shape->ShapeId == CShapeImage::SHAPE_POLYLINE)
    {
        if (CPolyShape* polyline = FirstPolyline(*shape))
        {
            polyline->ClosedMode =
                polyline->ClosedMode == CPolyShape::CLOSED ? CPolyShape::OPEN : CPolyShape::CLOSED;
            shape->Closed = polyline->ClosedMode == CPolyShape::CLOSED;
            shape->Dirty = TRUE;
        }
    }
    RedrawPage(TRUE, TRUE, TRUE);
}

// Replaces the shape by a comic with one part. A crop of 200 by 100 gives a comic crop of 200 by
// 125, a text box of 200 by 100 and a leader point at (50, 125), on the bottom edge.
void CCanvasView::OnConvertToCartoon()
{
    CRendImage* focus = EditableFocus();
    if (!focus || focus->Kind != KIND_SHAPEIMAGE || focus->OutlineElements.IsEmpty() ||
        !focus->OutlineElements[0])
        return;
    SaveUndoState(TRUE);
    // The shape is only marked, not removed from Elements, so focus can still be read below.
    focus->Deleted = TRUE;
    auto comic = std::make_unique<CCartoonImage>();
    const RectF crop = focus->CropRect;
    comic->Frame = focus->Frame;
    // Scaling keeps the sign: a flipped height of -100 becomes -125, and the comic stays flipped.
    comic->Frame.Height *= ComicHeightFactor;
    comic->CropRect = RectF(crop.X, crop.Y, crop.Width, crop.Height * ComicHeightFactor);
    comic->CropBase = comic->CropRect;
    comic->Angle = focus->Angle;
    comic->SourceWidth = crop.Width;
    comic->SourceHeight = crop.Height * ComicHeightFactor;
    comic->PageSide = focus->PageSide;
    comic->Dirty = TRUE;
    if (focus->ShapeId == CShapeImage::SHAPE_POLYLINE || focus->ShapeId == CShapeImage::SHAPE_SPLINE)
        comic->ShapeId = ComicFromPathShapeId;
    auto part = std::make_unique<CCartoonElement>();
    // The deleted shape keeps its own outline, so the part needs a copy.
    part->Shape = focus->OutlineElements[0]->Clone();
    part->TextBox = RectF(0, 0, crop.Width, crop.Height);
    part->LeaderType = LEADER_ARC;
    part->Points.RemoveAll();
    part->SetPointAt(0, 0.25f * crop.Width, ComicHeightFactor * crop.Height);
    comic->Parts.Add(std::move(part));
    AddElementOnTop(std::move(comic));
    MorphFlag = 0;
    RedrawPage(TRUE, TRUE, TRUE);
}

// Serves the three modes that combine outlines. Combining as pictures does not go through here,
// because it replaces the block by another kind of object.
void CCanvasView::SetCompoundFillMode(int mode)
{
    CRendImage* focus = EditableFocus();
    auto* block = focus && focus->Kind == KIND_SHAPEBLOCK ? dynamic_cast<CShapeBlock*>(focus) : nullptr;
    if (!block)
        return;
    // Its own undo step, so that undo gives back the previous combine mode.
    SaveUndoState(TRUE);
    block->FillMode = mode;
    block->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnFillModeAlternate()
{
    SetCompoundFillMode(CShapeBlock::FILL_ALTERNATE);
}

void CCanvasView::OnFillModeWinding()
{
    SetCompoundFillMode(CShapeBlock::FILL_WINDING);
}

void CCanvasView::OnFillModeOutline()
{
    SetCompoundFillMode(CShapeBlock::FILL_OUTLINE);
}

// Builds a picture group from the block's children and puts it on top. The block is only marked as
// deleted, so its children still exist while the group is made from them. Empty slots and elements
// without a child are skipped.
void CCanvasView::OnCombineAsPicture()
{
    CRendImage* focus = EditableFocus();
    auto* block = focus && focus->Kind == KIND_SHAPEBLOCK ? dynamic_cast<CShapeBlock*>(focus) : nullptr;
    if (!block)
        return;
    SaveUndoState(TRUE);
    auto group = std::make_unique<CBlockImage>();
    for (int i = 0; i < block->Elements.GetSize(); ++i)
        if (block->Elements[i] && block->Elements[i]->Child)
            group->Members.Add(std::make_unique<CBlockRImage>(block->Elements[i]->Child.get()));
    // Needs all members in place, and must run before the crop is taken from the resulting frame.
    group->UpdateBounds();
    group->CropRect = group->Frame;
    group->PageSide = focus->PageSide;
    group->Dirty = TRUE;
    focus->Deleted = TRUE;
    AddElementOnTop(std::move(group));
    RedrawPage(TRUE, TRUE, TRUE);
}

// Some kinds are mirrored by a negative frame size, the rest by a bit in FlipFlags. Code that
// reads Frame must therefore expect negative widths and heights. Flipping twice the same way
// restores the frame or the bit.
void CCanvasView::Flip(bool vertical)
{
    CRendImage* focus = EditableFocus();
    if (!focus)
        return;
    SaveUndoState(TRUE);
    focus->Dirty = TRUE;
    switch (focus->Kind)
    {
    case KIND_ARTFONT:
    case KIND_SHAPEIMAGE:
    case KIND_BLOCKIMAGE:
    case KIND_CARTOON:
    case KIND_SHAPEBLOCK:
        if (vertical)
        {
            // The origin moves first, while the height still has its old sign. Y 10 and height 40
            // become Y 50 and height -40, which covers the same area; in the other order Y would
            // end at -30.
            focus->Frame.Y += focus->Frame.Height;
            focus->Frame.Height = -focus->Frame.Height;
        }
        else
        {
            focus->Frame.X += focus->Frame.Width;
            focus->Frame.Width = -focus->Frame.Width;
        }
        break;
    default:
        // Bit 1 is the horizontal flip and bit 2 the vertical one. They are independent: flags of
        // 1 become 3 after a vertical flip and 1 again after another.
        focus->FlipFlags ^= vertical ? 2 : 1;
        focus->CropRecenter = 1;
        break;
    }
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::FlipHorizontal()
{
    Flip(false);
}

void CCanvasView::FlipVertical()
{
    Flip(true);
}

// In a calendar the selected text item is toggled if it has an outline. Otherwise the focused
// object itself is the target, provided it has one.
void CCanvasView::OnPhotoClipInvert()
{
    CRendImage* focus = EditableFocus();
    if (!focus)
        return;
    CRendImage* target = nullptr;
    if (auto* block = focus->Kind == KIND_CALENDAR ? dynamic_cast<CCalendarImage*>(focus) : nullptr)
        if (CArtfont* item = block->GetSelectedItem(); item && !item->OutlineElements.IsEmpty())
            target = item;
    if (!target && !focus->OutlineElements.IsEmpty())
        target = focus;
    if (!target)
        return;
    // Its own undo step, so that undo gives back the previous clip.
    SaveUndoState(TRUE);
    target->ClipMode = ToggledClipMode(target->ClipMode);
    target->Dirty = TRUE;
    // The target may be an item inside the calendar, so the object that holds it is marked as
    // well.
    focus->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

// The grid is a setting in theEnvParam and not part of any object, so no undo step is saved.
void CCanvasView::OnToggleGrid()
{
    theEnvParam.ShowGrid = !theEnvParam.ShowGrid;
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::OnEditText()
{
    CRendImage* focus = EditableFocus();
    // The cast is unchecked, so the kind test before it is what makes it valid: an object of
    // KIND_ARTFONT must be a CArtfont.
    if (focus && focus->Kind == KIND_ARTFONT)
        BeginTextEdit(static_cast<CArtfont*>(focus), 0, 0);
}

// The index must name an existing, non-null part; TrackCartoonMenu checks this before it calls.
CanvasMenu CCanvasView::BuildCartoonMenu(CCartoonImage& comic, int index)
{
    CanvasMenu menu = MakeMenu(IDR_MENU_CARTOON);
    CCartoonElement& part = *comic.Parts[index];
    // A part keeps at least one leader point: with 2 points one can go, with 1 the item is
    // disabled.
    Enable(menu, IDC_CARTOON_DELETELEADER, part.Points.GetSize() > 1);
    // A leader type outside these three gives 0, which matches no item, so none is checked.
    const UINT checked = part.LeaderType == LEADER_STRAIGHT ? IDC_CARTOON_LEADERLINE
                         : part.LeaderType == LEADER_ARC    ? IDC_CARTOON_LEADERARC
                         : part.LeaderType == LEADER_BEADS  ? IDC_CARTOON_LEADERBEADS
                                                            : 0;
    if (CanvasMenuItem* item = menu.Find(checked))
        item->Checked = TRUE;
    if (part.Shape)
    {
        CPointFArray handles, starts, ends;
        const RectF& box = part.TextBox;
        // Only the answer whether the shape has handles matters; the filled arrays are not used.
        const BOOL hasHandles =
            part.Shape->GetAdjustHandles(handles, starts, ends, box.X, box.Y, box.Width, box.Height);
        // A shape without handles has nothing to lock, so the item is disabled. A shape already
        // locked keeps it enabled whatever the handle query answers, so that it can be unlocked
        // again.
        if (!hasHandles && part.Shape->HandlesEnabled)
            Enable(menu, IDC_CARTOON_LOCKSHAPE, false);
        else if (!part.Shape->HandlesEnabled)
            menu.Find(IDC_CARTOON_LOCKSHAPE)->Label = "允许改变外形";
    }
    return menu;
}

void CCanvasView::TrackCartoonMenu()
{
    CRendImage* focus = EditableFocus();
    auto* comic = focus && focus->Kind == KIND_CARTOON ? dynamic_cast<CCartoonImage*>(focus) : nullptr;
    const int index = comic ? comic->AdjustElement : -1;
    // Capture and tool are reset before any return, so the drag state ends even when no menu can
    // be shown.
    MouseCaptured = FALSE;
    ToolMode = TOOL_SELECT;
    if (!comic || comic->Parts.IsEmpty() || !comic->Parts[0] || comic->Parts[0]->Points.IsEmpty() ||
        index < 0 || index >= comic->Parts.GetSize() || !comic->Parts[index])
        return;
    CCartoonElement& part = *comic->Parts[index];
    const CanvasMenu menu = BuildCartoonMenu(*comic, index);

    // Halfway between the text box's centre and the first leader point, placed on the page as the comic
    // shows it, a little right of and below that point.
    const RectF& box = part.TextBox;
    const RectF& f = comic->Frame;
    // In a flipped frame X and Y lie on the far edge, so offsets inside the part run backwards.
    // With X 150, width -50 and an offset of 20 the point lies at 130.
    const float sx = f.Width < 0 ? -1.0f : 1.0f;
    const float sy = f.Height < 0 ? -1.0f : 1.0f;
    // For a text box of 200 by 100 at the origin and a leader point at (50, 125), the centre (100,
    // 50) gives a midpoint of (75, 87.5).
    PointF mid(box.X + box.Width / 2, box.Y + box.Height / 2);
    if (!part.Points.IsEmpty())
        mid = PointF((mid.X + part.Points[0].X) / 2, (mid.Y + part.Points[0].Y) / 2);
    const PointF onPage = RotatePoint(f.X + f.Width / 2, f.Y + f.Height / 2, f.X + sx * mid.X,
                                      f.Y + sy * mid.Y, comic->Angle * RadiansPerDegree);
    POINT at = CanvasToClient(onPage.X, onPage.Y);
    at.x += 7;
    at.y += 7;
    const POINT screen = m_hosts.Menus ? m_hosts.Menus->ClientToScreen(at) : at;
    // Without a menu host the answer is 0, which ends in the same quiet return as a menu closed
    // without a choice.
    const UINT chosen = m_hosts.Menus ? m_hosts.Menus->TrackPopup(menu, screen) : 0;
    bool enabled = false;
    for (const CanvasMenuItem& item : menu.Items)
        enabled = enabled || (item.Id == chosen && item.Enabled);
    if (!enabled)
        return;

    switch (chosen)
    {
    case IDC_CARTOON_ADDLEADER:
    {
        const PointF centre(box.X + box.Width / 2, box.Y + box.Height / 2);
        const PointF last = part.Points[part.Points.GetSize() - 1];
        // The last point is turned by 36 degrees around the centre of the text box, so the new one
        // keeps its distance from the centre.
        const PointF next = RotatePoint(centre.X, centre.Y, last.X, last.Y, LeaderStep);
        part.SetPointAt(part.Points.GetSize(), next.X, next.Y);
        break;
    }
    case IDC_CARTOON_LEADERLINE:
        part.LeaderType = LEADER_STRAIGHT;
        break;
    case IDC_CARTOON_LEADERARC:
        part.LeaderType = LEADER_ARC;
        break;
    case IDC_CARTOON_LEADERBEADS:
        part.LeaderType = LEADER_BEADS;
        break;
    case IDC_CARTOON_DELETELEADER:
        if (part.Points.GetSize() > 1)
            part.RemovePointAt(part.Points.GetSize() - 1);
        break;
    case IDC_CARTOON_LOCKSHAPE:
        if (part.Shape)
            part.Shape->HandlesEnabled = !part.Shape->HandlesEnabled;
        break;
    case IDC_CARTOON_DELETEPART:
        // This deletes the part that the local reference names and does its own undo step and
        // redraw. Nothing after it may use the reference, hence the return.
        DeleteCartoonPart();
        return;
    default:
        return;
    }
    // Reached only after a choice that applies to the part itself; the deletion and unknown ids
    // have returned before.
    comic->ApplyPartDrag(0);
    comic->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}

void CCanvasView::DeleteCartoonPart()
{
    CRendImage* focus = EditableFocus();
    auto* comic = focus && focus->Kind == KIND_CARTOON ? dynamic_cast<CCartoonImage*>(focus) : nullptr;
    if (!comic || comic->AdjustElement < 0 || comic->AdjustElement >= comic->Parts.GetSize())
        return;
    SaveUndoState(TRUE);
    const int index = comic->AdjustElement;
    // The first part's leader points pass to the second, which moves up to index 0.
    // TrackCartoonMenu shows no menu unless part 0 has points. The copy must precede the removal,
    // because it reads from the part being removed.
    if (index == 0 && comic->Parts.GetSize() > 1 && comic->Parts[0] && comic->Parts[1])
    {
        const CPointFArray& points = comic->Parts[0]->Points;
        for (int i = 0; i < points.GetSize(); ++i)
            comic->Parts[1]->SetPointAt(i, points[i].X, points[i].Y);
    }
    comic->Parts.RemoveAt(index);
    // Later parts move down by one on removal, so the old indices would name the wrong part.
    comic->AdjustElement = -1;
    comic->EditPart = -1;
    comic->EditMode = CCartoonImage::EDIT_NONE;
    // A comic that has lost its last part is marked as deleted as a whole.
    if (comic->Parts.IsEmpty())
        comic->Deleted = TRUE;
    comic->ApplyPartDrag(0);
    comic->Dirty = TRUE;
    RedrawPage(TRUE, TRUE, TRUE);
}
