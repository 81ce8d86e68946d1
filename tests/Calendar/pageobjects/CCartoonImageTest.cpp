/*
 * Exercises a comic object made of speech-bubble parts: dragging and refitting, hit testing, caret
 * search, cloning, format exchange and storage. Most tests start from OnePartComic, change public
 * fields such as Frame, AdjustElement or EditMode, call one method and compare the resulting
 * fields. Parts hold local coordinates, the frame places them on the page, and LocalToPage joins
 * the two, so many checks compare page positions before and after a refit. Mouse input reaches the
 * drag methods through FreehandPoints, and HitTest leaves its result in the Adjust fields that a
 * later drag reads. The current view and style live in the global theEnvParam, which the tests set
 * up for themselves.
 */
#include "Calendar/pageobjects/CCartoonImage.h"

#include "AlbumTestSupport.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "CartoonTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/outlines/OutlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using CartoonTest::Part;
using OutlineTest::Bytes;
using OutlineTest::Load;
using OutlineTest::Store;

// A comic at (200, 100) with one part: box (0, 0, 100, 60) and a leader to (25, 75), refitted so that
// the frame bounds the part: (200, 100, 100, 75).
std::unique_ptr<CCartoonImage> OnePartComic(float frameSignX = 1)
{
    auto comic = std::make_unique<CCartoonImage>();
    // A mirrored frame has a negative width and starts at its right edge, so X is 300 instead of
    // 200 and both variants cover page x 200 to 300. The leader tip at local x 25 then lies at 300
    // - 25 = 275 instead of 225.
    comic->Frame = RectF(frameSignX > 0 ? 200.0f : 300.0f, 100, frameSignX * 100, 75);
    comic->Parts.Add(Part(RectF(0, 0, 100, 60), {PointF(25, 75)}));
    comic->ApplyPartDrag(0);
    return comic;
}

// The page rectangle of a local rectangle of an unmirrored, unturned comic.
RectF OnPage(const CCartoonImage& comic, RectF local)
{
    return RectF(comic.Frame.X + local.X, comic.Frame.Y + local.Y, local.Width, local.Height);
}

// Sets up the state ApplyPartDrag reads: the part in AdjustElement, the mouse at index 0 of
// FreehandPoints and the previous mouse position at index 1. Edge and corner drags take the mouse
// as an absolute page position, so the previous point can stay at the origin; moving the whole box
// uses the difference of the two.
void Drag(CCartoonImage& comic, int part, int code, PointF mouse, PointF previous = PointF())
{
    comic.AdjustElement = part;
    comic.FreehandPoints.RemoveAll();
    comic.FreehandPoints.Add(mouse);
    comic.FreehandPoints.Add(previous);
    comic.ApplyPartDrag(code);
}

// The main view's stand-in, with the canvas's text-editing state set by the test.
class EditingView : public DesignerView
{
public:
    int CanvasTextEditState() const override { return State; }
    int State = 0;
};

// Swaps the global current view for the length of a scope. The view must be declared before the
// scope object, so that the global stops pointing at it before it is destroyed, also when a failed
// ASSERT leaves the test early.
class ViewScope
{
public:
    explicit ViewScope(DesignerView* view) : m_saved(theEnvParam.CurrentView)
    {
        theEnvParam.CurrentView = view;
    }
    ~ViewScope() { theEnvParam.CurrentView = m_saved; }

private:
    DesignerView* m_saved;
};

// Pins the defaults other code relies on: -1 stands for no shape, no active part and no editing,
// and a new comic already owns one style, so Styles[0] can be read at once.
TEST(CCartoonImage, Construction)
{
    CCartoonImage comic;
    EXPECT_EQ(comic.Kind, KIND_CARTOON);
    EXPECT_EQ(comic.ShapeId, -1);
    EXPECT_EQ(comic.AdjustElement, -1);
    EXPECT_EQ(comic.EditMode, -1);
    EXPECT_EQ(comic.EditPart, -1);
    EXPECT_TRUE(comic.Parts.IsEmpty());
    ASSERT_EQ(comic.Styles.GetSize(), 1);
    const CFontstyle& s = *comic.Styles[0];
    EXPECT_EQ(s.LineWidth, 1.0f);
    EXPECT_EQ(s.FillColor, 0xFFFFFFu);
    EXPECT_EQ(s.LineColor, 0u);
    EXPECT_EQ(s.ShadowOffsetX, 20.0f);
    EXPECT_EQ(s.ShadowOffsetY, 20.0f);
}

TEST(CCartoonImage, RefitMakesTheFrameBoundTheParts)
{
    auto comic = OnePartComic();
    EXPECT_EQ(comic->Frame, RectF(200, 100, 100, 75));
    EXPECT_EQ(comic->CropRect, RectF(200, 100, 100, 75));
    EXPECT_EQ(comic->PictureScale, 1.0f);
}

// Runs each drag code on a fresh comic. 35 to 38 move the left, right, top and bottom edge, 39 to
// 42 the corners, and 43 the whole box. After the box changes, the frame is refitted around box
// and leader tip and the local values are shifted to match, so whatever was not dragged keeps its
// place on the page.
TEST(CCartoonImage, BoxDragsKeepTwelveUnitsAndPagePositions)
{
    struct Case
    {
        const char* what;
        int code;
        PointF mouse;
        PointF previous;
        RectF boxOnPage; // where the text box lies on the page afterwards
        RectF frame;
    };
    // The frame covers the box and the tip at (225, 175), so it can be larger than the box.
    // Dragging the left edge to 230 leaves the tip outside the box, and the frame starts at 225
    // with width 300 - 225 = 75. A side must stay longer than 12: local 12 is refused and 12.5
    // accepted, and 289 is refused because 300 - 289 = 11. Corner drags test x and y separately,
    // so 39 at y 170, below the bottom edge at 160, still moves x.
    const Case cases[] = {
        {"36 to page x 250", 36, PointF(250, 0), PointF(), RectF(200, 100, 50, 60), RectF(200, 100, 50, 75)},
        {"36 to local 10: not made", 36, PointF(210, 0), PointF(), RectF(200, 100, 100, 60),
         RectF(200, 100, 100, 75)},
        {"36 to local 12: not made", 36, PointF(212, 0), PointF(), RectF(200, 100, 100, 60),
         RectF(200, 100, 100, 75)},
        {"36 to local 12.5", 36, PointF(212.5f, 0), PointF(), RectF(200, 100, 12.5f, 60),
         RectF(200, 100, 25, 75)},
        {"35 to page x 230", 35, PointF(230, 0), PointF(), RectF(230, 100, 70, 60), RectF(225, 100, 75, 75)},
        {"35 past the far edge - 12: not made", 35, PointF(289, 0), PointF(), RectF(200, 100, 100, 60),
         RectF(200, 100, 100, 75)},
        {"37 to page y 120", 37, PointF(0, 120), PointF(), RectF(200, 120, 100, 40),
         RectF(200, 120, 100, 55)},
        {"38 to page y 200", 38, PointF(0, 200), PointF(), RectF(200, 100, 100, 100),
         RectF(200, 100, 100, 100)},
        {"39 below the bottom edge: only x moves", 39, PointF(220, 170), PointF(), RectF(220, 100, 80, 60),
         RectF(220, 100, 80, 75)},
        {"40 to (260, 120)", 40, PointF(260, 120), PointF(), RectF(200, 120, 60, 40),
         RectF(200, 120, 60, 55)},
        {"41 to (230, 200)", 41, PointF(230, 200), PointF(), RectF(230, 100, 70, 100),
         RectF(225, 100, 75, 100)},
        {"42 to (260, 150)", 42, PointF(260, 150), PointF(), RectF(200, 100, 60, 50),
         RectF(200, 100, 60, 75)},
        {"43 moves the box", 43, PointF(15, 25), PointF(5, 20), RectF(210, 105, 100, 60),
         RectF(210, 105, 100, 70)},
        {"0 only refits", 0, PointF(500, 500), PointF(), RectF(200, 100, 100, 60), RectF(200, 100, 100, 75)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto comic = OnePartComic();
        Drag(*comic, 0, c.code, c.mouse, c.previous);
        const CCartoonElement& part = *comic->Parts[0];
        EXPECT_EQ(OnPage(*comic, part.TextBox), c.boxOnPage);
        EXPECT_EQ(comic->Frame, c.frame);
        // The leader tip stays at (225, 175) on the page.
        EXPECT_EQ(comic->LocalToPage(part.Points[0]), PointF(225, 175));
    }
}

TEST(CCartoonImage, DraggedLeaderPointKeepsItsLocalValue)
{
    auto comic = OnePartComic();
    // AdjustHandle selects which of the part's leader points the drag moves; here it is the single
    // point 0.
    comic->AdjustHandle = 0;
    // The mouse is turned into local units against the frame as it was before the refit: 170 - 200
    // = -30 and 150 - 100 = 50. The refit then moves the frame's left edge to 170, which puts the
    // box at local x 30.
    Drag(*comic, 0, CCartoonImage::DRAG_POINT, PointF(170, 150));
    // The frame grows 30 to the left; the box keeps its page place, the dragged point its local value.
    EXPECT_EQ(comic->Frame.X, 170.0f);
    const CCartoonElement& part = *comic->Parts[0];
    EXPECT_EQ(part.TextBox.X, 30.0f);
    EXPECT_EQ(part.Points[0], PointF(-30, 50));
    EXPECT_EQ(comic->LocalToPage(part.Points[0]).X, 140.0f);
}

// With a negative frame width, local x grows to the left on the page, so a page movement has to
// change sign before it is applied to the box.
TEST(CCartoonImage, MirroredFrameMovesBoxesTheOtherWayInLocalUnits)
{
    auto comic = OnePartComic(-1);
    ASSERT_EQ(comic->Frame, RectF(300, 100, -100, 75));
    // The mouse moves by +10 on the page. The box's local x edge lies at page 300 and must arrive
    // at 310, while the tip stays at 275.
    Drag(*comic, 0, CCartoonImage::DRAG_BOX, PointF(20, 0), PointF(10, 0));
    // The box moved right on the page; the frame followed it.
    const CCartoonElement& part = *comic->Parts[0];
    EXPECT_EQ(comic->LocalToPage(PointF(part.TextBox.X, 0)).X, 310.0f);
    EXPECT_EQ(comic->LocalToPage(part.Points[0]), PointF(275, 175));
}

TEST(CCartoonImage, DragsWithoutAValidPartOnlyRefit)
{
    // With a single part, -1 and 1 are the values just outside the valid index range on either
    // side. Both must leave the box alone instead of indexing Parts.
    for (int active : {-1, 1})
    {
        auto comic = OnePartComic();
        Drag(*comic, active, 36, PointF(250, 0));
        EXPECT_EQ(comic->Parts[0]->TextBox, RectF(0, 0, 100, 60));
    }
    auto comic = OnePartComic();
    comic->AdjustElement = 0;
    // With a valid part but no recorded mouse points the drag has no position to read, and the
    // array access throws instead of returning a made-up point.
    comic->FreehandPoints.RemoveAll();
    EXPECT_THROW(comic->ApplyPartDrag(36), CInvalidArgException);
    // A comic without parts has nothing to bound, so the refit has to leave the zero rectangle as
    // it is.
    CCartoonImage empty;
    empty.ApplyPartDrag(36);
    EXPECT_EQ(empty.Frame, RectF());
}

// A later part's leader starts at the first part's box centre, whatever its point 0 was set to:
// box (0, 0, 100, 60) gives (50, 30). The margins are not checked; the point is read after both
// the refit and the bounds call.
TEST(CCartoonImage, SecondPartHangsOnTheFirst)
{
    auto comic = OnePartComic();
    comic->Parts.Add(Part(RectF(120, 0, 80, 40), {PointF(0, 0), PointF(160, 90)}));
    comic->ApplyPartDrag(0);
    RectF margins;
    comic->GetEffectBounds(&margins, 0, 0, 0, 0);
    // Point 0 of the second part was moved to the first part's box centre.
    EXPECT_EQ(comic->Parts[1]->Points[0], PointF(50, 30));
}

// Checks what HitTest returns and what it records. EditMode 2 hides the knob and the width handle,
// but leader points and box edges still answer.
TEST(CCartoonImage, HitTestCodesAndEditModeHiding)
{
    auto comic = OnePartComic();
    comic->Parts.Add(Part(RectF(120, 0, 80, 40), {PointF(50, 30), PointF(160, 90)}));
    comic->ApplyPartDrag(0);
    ASSERT_EQ(comic->Frame, RectF(200, 100, 200, 90));
    const CCartoonElement& first = *comic->Parts[0];
    // The knob sits halfway between the box centre (50, 30) and the leader tip (25, 75), at local
    // (37.5, 52.5). That is inside the box, which is why hiding the knob turns the same spot into
    // a box hit.
    const PointF knob0 = comic->LocalToPage(PointF((50 + 25) / 2.0f, (30 + 75) / 2.0f));
    const PointF width0 = comic->LocalToPage(first.WidthHandle());
    struct Case
    {
        const char* what;
        PointF page;
        int editMode;
        int code;
        int element;
        int handle;
    };
    // Width handles and leader points are probed 6 units below their anchor, where their marks
    // hang. The right edge at local 100 is hit from 101, so edges have some tolerance outside the
    // box. A hidden width handle returns PARTHIT_NONE yet still records element 0, so callers must
    // go by the returned code and not by AdjustElement.
    const Case cases[] = {
        {"knob of part 0", knob0, -1, PARTHIT_KNOB, 0, -1},
        {"knob hidden while editing text", knob0, 2, PARTHIT_BOX, 0, -1},
        {"width handle", PointF(width0.X, width0.Y + 6), -1, PARTHIT_WIDTH, 0, -1},
        {"width handle hidden while editing", PointF(width0.X, width0.Y + 6), 2, PARTHIT_NONE, 0, -1},
        {"leader point of part 1", comic->LocalToPage(PointF(160, 96)), 2, PARTHIT_POINT, 1, 1},
        {"box of part 1", comic->LocalToPage(PointF(150, 20)), -1, PARTHIT_BOX, 1, -1},
        {"right edge of part 0", comic->LocalToPage(PointF(101, 30)), 2, PARTHIT_X1, 0, -1},
        {"nothing", PointF(0, 0), -1, PARTHIT_NONE, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        comic->EditMode = c.editMode;
        // The comic is shared by all cases and HitTest reports through these fields, so they are
        // cleared to keep one case's result from passing as the next one's.
        comic->AdjustElement = -1;
        comic->AdjustHandle = -1;
        EXPECT_EQ(comic->HitTest(c.page.X, c.page.Y), c.code);
        EXPECT_EQ(comic->AdjustElement, c.element);
        EXPECT_EQ(comic->AdjustHandle, c.handle);
    }
}

// Follows an outline's adjust handle from hit to drag. HitTest stores the part, the handle index
// and the handle's track in page coordinates, and DragPartHandle, which takes no arguments, works
// from that state and FreehandPoints. The hit test therefore has to come first.
TEST(CCartoonImage, OutlineHandleHitAndDrag)
{
    auto comic = std::make_unique<CCartoonImage>();
    comic->Frame = RectF(100, 50, 200, 120);
    auto part = Part(RectF(0, 0, 200, 120), {PointF(100, 60)});
    part->Shape = CreateShapeByType(452, OWNER_KIND_CARTOON);
    comic->Parts.Add(std::move(part));
    CPointFArray handles, starts, ends;
    // The box starts at the local origin, so positions asked for in (0, 0, 200, 120) are local
    // coordinates too and can go straight through LocalToPage.
    ASSERT_TRUE(comic->Parts[0]->Shape->GetAdjustHandles(handles, starts, ends, 0, 0, 200, 120));
    const PointF handle = comic->LocalToPage(handles[0]);
    ASSERT_EQ(comic->HitTest(handle.X, handle.Y + 6), PARTHIT_HANDLE);
    EXPECT_EQ(comic->AdjustHandle, 0);
    EXPECT_EQ(comic->AdjustPos, handle);
    EXPECT_EQ(comic->AdjustTrackStart, comic->LocalToPage(starts[0]));
    EXPECT_EQ(comic->AdjustTrackEnd, comic->LocalToPage(ends[0]));
    comic->EditMode = 2;
    EXPECT_EQ(comic->HitTest(handle.X, handle.Y + 6), PARTHIT_NONE);
    EXPECT_EQ(comic->AdjustHandle, 0) << "recorded even when hidden";

    // The drag is held on the track: along it, and at its start when dragged before it.
    const PointF start = comic->AdjustTrackStart;
    // Makes sure the first target lies within the track; otherwise the drag would be stopped at
    // the end and the expected x would be wrong.
    ASSERT_LT(start.X + 30, comic->AdjustTrackEnd.X);
    // The first mouse position is 40 units off the track and still gives x = start + 30. The
    // second lies 500 units before the track and is held at its start.
    for (const auto& [mouse, expectedX] : {std::pair{PointF(start.X + 30, start.Y + 40), start.X + 30},
                                           std::pair{PointF(start.X - 500, start.Y), start.X}})
    {
        comic->FreehandPoints.RemoveAll();
        comic->FreehandPoints.Add(mouse);
        comic->FreehandPoints.Add(handle);
        comic->DragPartHandle();
        // Emptied before asking again, so that index 0 can only be the handle's new position.
        handles.RemoveAll();
        starts.RemoveAll();
        ends.RemoveAll();
        comic->Parts[0]->Shape->GetAdjustHandles(handles, starts, ends, 0, 0, 200, 120);
        EXPECT_NEAR(comic->LocalToPage(handles[0]).X, expectedX, 0.5);
    }
}

// ScaleParts scales by the ratio of Frame to CropRect: width 200 / 100 doubles every x value,
// while height 75 / 75 leaves y alone. The box goes from 100 to 200 wide and the tip from x 25 to
// 50. CropRect is not updated, so a second call without setting it would scale again.
TEST(CCartoonImage, ScalePartsFollowsTheFrame)
{
    auto comic = OnePartComic();
    comic->Frame.Width = 200;
    comic->ScaleParts();
    const CCartoonElement& part = *comic->Parts[0];
    EXPECT_EQ(part.TextBox, RectF(0, 0, 200, 60));
    EXPECT_EQ(part.Points[0], PointF(50, 75));
    EXPECT_EQ(part.Text->Frame, part.TextBox);
    EXPECT_EQ(comic->CropRect, RectF(200, 100, 100, 75)) << "the caller sets the crop rectangle";

    // A zero width would make the ratio a division by zero, so the parts keep their size.
    comic->CropRect.Width = 0;
    comic->ScaleParts();
    EXPECT_EQ(comic->Parts[0]->TextBox.Width, 200.0f) << "nothing to scale from";
}

// Walks through the conditions one at a time: a current view whose canvas is editing text,
// EditMode 2, and an EditPart that is a valid index. If one of them fails, the result is null.
TEST(CCartoonImage, EditedTextOnlyWhileTheCanvasEdits)
{
    auto comic = OnePartComic();
    EditingView view;
    ViewScope scope(&view);
    comic->EditMode = 2;
    comic->EditPart = 0;
    EXPECT_EQ(comic->GetEditedText(), nullptr);
    view.State = 1;
    EXPECT_EQ(comic->GetEditedText(), comic->Parts[0]->Text.get());
    // One past the last part, as after a part was removed: the index must be checked before Parts
    // is read.
    comic->EditPart = 1;
    EXPECT_EQ(comic->GetEditedText(), nullptr);
    comic->EditPart = 0;
    comic->EditMode = 1;
    EXPECT_EQ(comic->GetEditedText(), nullptr);
    theEnvParam.CurrentView = nullptr;
    comic->EditMode = 2;
    EXPECT_EQ(comic->GetEditedText(), nullptr);
}

// The two searches use different coordinates: FindPartAt takes local ones, HitTestCaret takes the
// page position in the CaretInfo and writes page positions back.
TEST(CCartoonImage, FindPartAtAndCaretSearch)
{
    auto comic = OnePartComic();
    comic->Parts.Add(Part(RectF(120, 0, 80, 40), {PointF(50, 30)}));
    comic->ApplyPartDrag(0);
    EXPECT_EQ(comic->FindPartAt(300, 300), -1);
    EXPECT_EQ(comic->EditMode, -1);
    // Local (130, 10) lies in the second box, which spans x 120 to 200 and y 0 to 40. Finding a
    // part also switches EditMode to 2, whereas the miss before it left the mode at -1.
    EXPECT_EQ(comic->FindPartAt(130, 10), 1);
    EXPECT_EQ(comic->EditMode, 2);

    CaretInfo info;
    info.Mode = 1;
    info.Spare = 77;
    info.HitX = 0;
    info.HitY = 0;
    info.Found = 1;
    MeasuringContext& dc = GetViewMeasuringContext();
    // Page (0, 0) is outside both boxes. A miss has to clear EditPart and the Found value preset
    // to 1, so that an earlier hit is not taken for a new one, and it leaves unrelated fields such
    // as Spare alone.
    comic->HitTestCaret(&info, &dc, TRUE);
    EXPECT_EQ(comic->EditPart, -1);
    EXPECT_EQ(info.Found, 0);
    EXPECT_EQ(info.Spare, 77);

    // In part 1's box: the caret lies in its text, mapped onto the page.
    comic->Parts[1]->Text->Text = "AB";
    // Frame and crop rectangle are equal after the refit, so this scales by 1 and the boxes keep
    // their size.
    comic->ScaleParts();
    const PointF inside = comic->LocalToPage(PointF(160, 20));
    info.HitX = inside.X;
    info.HitY = inside.Y;
    comic->HitTestCaret(&info, &dc, TRUE);
    EXPECT_EQ(comic->EditPart, 1);
    ASSERT_EQ(info.Found, 1);
    EXPECT_EQ(info.HitX, inside.X) << "the hit point is left as it was";
    EXPECT_EQ(info.Mode, 1);
    // The caret line of the located column, on the page.
    info.Mode = 2;
    // Comes after the search with TRUE because it relies on the part and column which that call
    // located.
    comic->HitTestCaret(&info, &dc, FALSE);
    ASSERT_EQ(info.Found, 1);
    const RectF box = OnPage(*comic, comic->Parts[1]->TextBox);
    EXPECT_GE(info.TopX, box.X);
    EXPECT_LE(info.TopX, box.X + box.Width);
    EXPECT_GE(info.BottomY, box.Y);
    EXPECT_LE(info.BottomY, box.Y + box.Height);
    // A null info or context must be tolerated; these two calls pass simply by returning.
    comic->HitTestCaret(nullptr, &dc, TRUE);
    comic->HitTestCaret(&info, nullptr, TRUE);
}

// A clone takes over the editing state and has its own styles and parts, but it starts without a
// cached bitmap and has to render its own.
TEST(CCartoonImage, CloneIsSeparate)
{
    auto comic = OnePartComic();
    comic->EditMode = 2;
    comic->EditPart = 0;
    comic->AdjustElement = 0;
    comic->Styles[0]->FillColor = 0x123456;
    // Fills the original's cache first; otherwise the null cache in the copy would prove nothing.
    comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(comic->CacheBitmap, nullptr);
    std::unique_ptr<CRendImage> copy = comic->Clone();
    auto* cartoon = dynamic_cast<CCartoonImage*>(copy.get());
    ASSERT_NE(cartoon, nullptr);
    EXPECT_EQ(cartoon->Kind, KIND_CARTOON);
    EXPECT_EQ(cartoon->EditMode, 2);
    EXPECT_EQ(cartoon->EditPart, 0);
    EXPECT_EQ(cartoon->AdjustElement, 0);
    EXPECT_EQ(cartoon->CacheBitmap, nullptr);
    ASSERT_EQ(cartoon->Styles.GetSize(), 1);
    EXPECT_EQ(cartoon->Styles[0]->FillColor, 0x123456u);
    ASSERT_EQ(cartoon->Parts.GetSize(), 1);
    // Changes the copy and looks at the source, which shows that the parts were duplicated and are
    // not shared.
    cartoon->Parts[0]->TextBox.X = 40;
    EXPECT_EQ(comic->Parts[0]->TextBox.X, 0.0f);
}

// CopyFormat sends the comic's style to the global current style, and ApplyFormat takes back just
// the properties whose change flags are set.
TEST(CCartoonImage, FormatExchange)
{
    auto comic = OnePartComic();
    // A comic's format goes to the current style; the shape id and style flag are left as they were.
    theEnvParam.CurrentShapeId = 705;
    comic->Styles[0]->FillColor = 0x00AA00;
    comic->CopyFormat();
    ASSERT_NE(theEnvParam.CurrentStyle, nullptr);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, 0x00AA00u);
    EXPECT_EQ(theEnvParam.CurrentShapeId, 705);

    // With no style to copy from, CopyFormat first creates one with the standard colours: entry 0
    // for the fill and entry 1 for the line.
    comic->Styles.RemoveAll();
    comic->CopyFormat();
    ASSERT_EQ(comic->Styles.GetSize(), 1);
    EXPECT_EQ(comic->Styles[0]->FillColor, theEnvParam.StandardColors[0]);
    EXPECT_EQ(comic->Styles[0]->LineColor, theEnvParam.StandardColors[1]);

    // Only the shadow colour flagged, on a style without shadow: the colour is taken and the shadow shown.
    comic->Styles[0]->ShadowType = 0;
    theEnvParam.CurrentStyle->ShadowColor = 0x0000FF;
    // Differs from the comic's fill but is not flagged, so it must not come through when the
    // format is applied.
    theEnvParam.CurrentStyle->FillColor = 0x111111;
    theEnvParam.SetStyleChangeFlags(0);
    theEnvParam.ShadowColorChanged = 1;
    comic->ShapeId = CCartoonImage::SHAPEID_FREEFORM_CARTOON;
    comic->Dirty = FALSE;
    // Applying uses up the change flag but does not set Dirty, so a caller that needs a cached
    // picture redrawn has to mark the comic itself.
    comic->ApplyFormat(TRUE);
    EXPECT_EQ(comic->Styles[0]->ShadowColor, 0x0000FFu);
    EXPECT_EQ(comic->Styles[0]->ShadowType, 1);
    EXPECT_EQ(comic->Styles[0]->FillColor, theEnvParam.StandardColors[0]);
    EXPECT_EQ(comic->ShapeId, CCartoonImage::SHAPEID_FREEFORM_CARTOON);
    EXPECT_FALSE(comic->Dirty);
    EXPECT_EQ(theEnvParam.ShadowColorChanged, 0);

    // Unlike CopyFormat, ApplyFormat does not create a missing style; it throws.
    comic->Styles.RemoveAll();
    EXPECT_THROW(comic->ApplyFormat(FALSE), CInvalidArgException);
}

// While the text of a part is being edited, CopyFormat reads the character's style instead of the
// comic's. The two fills differ, blue-free white against 0x0000AA, so the result shows which one
// was taken.
TEST(CCartoonImage, FormatOfTheEditedTextGoesToTheText)
{
    auto comic = OnePartComic();
    EditingView view;
    view.State = 1;
    ViewScope scope(&view);
    comic->EditMode = 2;
    comic->EditPart = 0;
    CArtfont& text = *comic->Parts[0]->Text;
    text.Text = "A";
    text.GetCharStyle(0, 0)->FillColor = 0x0000AA;
    comic->CopyFormat();
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, 0x0000AAu);
    EXPECT_EQ(comic->Styles[0]->FillColor, 0xFFFFFFu);
}

// Stores, loads and stores again. Comparing the two byte streams also covers fields that are not
// checked by name.
TEST(CCartoonImage, RecordRoundTripsByteForByte)
{
    auto comic = OnePartComic();
    comic->Parts.Add(Part(RectF(120, 0, 80, 40), {PointF(50, 30), PointF(160, 90)}, LEADER_BEADS, 9));
    comic->Parts[1]->Text->Text = "Hello";
    comic->ApplyPartDrag(0);
    COwnedObArray<CRendImage> objects;
    objects.Add(std::move(comic));
    // Written through an object array, so the class information needed to recreate the comic goes
    // into the stream as well.
    const Bytes first = Store([&](CArchive& ar) { objects.Serialize(ar); });
    COwnedObArray<CRendImage> read;
    Load(first, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetSize(), 1);
    auto* cartoon = dynamic_cast<CCartoonImage*>(read[0]);
    ASSERT_NE(cartoon, nullptr);
    ASSERT_EQ(cartoon->Parts.GetSize(), 2);
    EXPECT_EQ(cartoon->Parts[1]->LeaderType, LEADER_BEADS);
    EXPECT_EQ(cartoon->Parts[1]->Text->Text, CString("Hello"));
    EXPECT_EQ(Store([&](CArchive& ar) { read.Serialize(ar); }), first);

    // The second part refers back to the class the first one named.
    const std::string bytes(first.begin(), first.end());
    EXPECT_EQ(bytes.find("CCartoonElement"), bytes.rfind("CCartoonElement"));
}

// Runs the page test with AlbumFixture's set-up under a suite name of its own.
class CCartoonImagePageTest : public AlbumFixture
{
};

// An error deep inside one part has to end the whole page load: an archive exception, LoadError
// set and exactly one message box.
TEST_F(CCartoonImagePageTest, DamagedPartRecordEndsThePageLoadWithItsMessage)
{
    CCanvasUndo page;
    auto comic = OnePartComic();
    // The odd width 123.25 makes the box's 16 bytes distinctive enough to be found in the stored
    // page.
    comic->Parts[0]->TextBox = RectF(0, 0, 123.25f, 60);
    page.Elements.Add(std::move(comic));
    page.ZOrder.Add(0);
    page.PageRect = RECT{0, 0, 300, 200};
    std::vector<std::uint8_t> bytes = StoreBytes(page);
    // The outline's type id follows the part's box, version word and leader width.
    const float marker[4] = {0, 0, 123.25f, 60};
    const auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(marker),
                                reinterpret_cast<const std::uint8_t*>(marker) + 16);
    ASSERT_NE(at, bytes.end());
    // 24 is the 16 bytes of the box plus 8 for the version word and the leader width.
    const size_t typeIdAt = size_t(at - bytes.begin()) + 24;
    // Two ids that the outline loader must reject. They are written over the same four bytes in
    // turn, so the page differs in nothing else.
    for (int damaged : {8, 99})
    {
        SCOPED_TRACE(damaged);
        std::memcpy(bytes.data() + typeIdAt, &damaged, 4);
        RecordingMessageBox boxes;
        // The error flag is global and would still be 1 from the previous round.
        theEnvParam.LoadError = 0;
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        CCanvasUndo read;
        EXPECT_THROW(read.Serialize(ar), CArchiveException);
        EXPECT_EQ(theEnvParam.LoadError, 1);
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"页面格式错误!"});
    }
    // Cut short inside the part: the same message.
    RecordingMessageBox boxes;
    // Two bytes past the start of the id cuts the four-byte value in half, so the read fails
    // before any id can be judged.
    CMemFile file(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(typeIdAt) + 2));
    CArchive ar(&file, CArchive::load);
    CCanvasUndo read;
    EXPECT_THROW(read.Serialize(ar), CArchiveException);
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"页面格式错误!"});
}

} // namespace
