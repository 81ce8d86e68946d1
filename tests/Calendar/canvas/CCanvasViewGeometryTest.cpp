// Page geometry, zoom and scrolling of the canvas core, through fake hosts.

#include "CanvasTestSupport.h"

#include "Calendar/pageobjects/CArtfont.h"

#include <cmath>

namespace
{
// Drives the canvas core through fixture-supplied fakes and checks the numbers it leaves behind.
// Tests set the client rectangle, album and zoom level in shared state, then run Layout, which
// fits the page and places the window. Object frames are in pixels of the page at zoom level 1, so
// refitting that page rescales them, while zoom acts only in the coordinate transforms and scroll
// range. Layout has to come before zooming, since the scroll arithmetic starts from the fitted
// page.
class CanvasGeometryTest : public CanvasFixture
{
};

TEST_F(CanvasGeometryTest, TransformsTruncateTowardZeroOneWayAndKeepFractionsTheOther)
{
    // Client position is the canvas coordinate times the zoom factor, cut to an integer, plus the
    // page origin, minus the scroll position. For the last row, 7 * 0.4 = 2.8 becomes 2, and 2 +
    // 20 - 5 = 17. The negative row tells truncation from flooring: -3 * 1.5 = -4.5 must give -4,
    // not -5.
    struct Case
    {
        int level;
        RECT page;
        int scrollX, scrollY;
        float x, y;
        POINT client;
    };
    // Level 2 is 1.5; level 6 the free factor, set to 0.4 below.
    const Case cases[] = {
        {1, {0, 0, 400, 200}, 0, 0, 10.6f, 20.2f, {10, 20}},
        {1, {20, 20, 400, 210}, 0, 0, 10.6f, 20.2f, {30, 40}},
        {2, {0, 0, 400, 200}, 0, 0, 10.5f, 3.0f, {15, 4}},
        {2, {0, 0, 400, 200}, 100, 7, 100.0f, 10.0f, {50, 8}},
        {2, {0, 0, 400, 200}, 0, 0, -3.0f, -1.0f, {-4, -1}},
        {6, {20, 20, 400, 210}, 5, 0, 7.0f, -60.0f, {17, -4}},
    };
    theEnvParam.ZoomFactors[6] = 0.4f;
    for (const Case& c : cases)
    {
        Canvas->ZoomLevel = c.level;
        Canvas->PageParams.PageRect = c.page;
        Canvas->ScrollPosX = c.scrollX;
        Canvas->ScrollPosY = c.scrollY;
        const POINT client = Canvas->CanvasToClient(c.x, c.y);
        EXPECT_EQ(client, c.client) << "level " << c.level << " at " << c.x << "," << c.y;

        const float z = theEnvParam.ZoomFactors[c.level];
        // The way back starts from the already truncated pixel, so it does not return c.x and c.y.
        // It must equal the exact quotient for that pixel, without a second rounding.
        const PointF back = Canvas->ClientToCanvas(client.x, client.y);
        EXPECT_FLOAT_EQ(back.X, static_cast<float>(client.x + c.scrollX - c.page.left) / z);
        EXPECT_FLOAT_EQ(back.Y, static_cast<float>(client.y + c.scrollY - c.page.top) / z);
    }
    Canvas->ZoomLevel = 2;
    Canvas->PageParams.PageRect = RECT{0, 0, 400, 200};
    Canvas->ScrollPosX = 1;
    Canvas->ScrollPosY = 0;
    // With one pixel of scroll, (2 + 1 - 0) / 1.5 is exactly 2, while 1 / 1.5 leaves a fraction
    // that integer arithmetic would lose.
    const PointF fraction = Canvas->ClientToCanvas(2, 1);
    EXPECT_FLOAT_EQ(fraction.X, 2.0f);
    EXPECT_FLOAT_EQ(fraction.Y, 1.0f / 1.5f);
}

TEST_F(CanvasGeometryTest, ZoomOneFitsThePageIntoTheClientAreaWithAndWithoutRulers)
{
    // 200 x 100 mm into 400 x 300: twice the millimetres, centred vertically.
    EXPECT_EQ(Layout(), (RECT{0, 50, 400, 250}));
    EXPECT_EQ(Canvas->PageParams.PageRect, (RECT{0, 0, 400, 200}));
    // The page scale is millimetres per pixel at zoom level 1: 200 mm over 400 pixels.
    EXPECT_FLOAT_EQ(Canvas->PageParams.GetPageScale(), 0.5f);

    theEnvParam.ShowRulers = 1;
    // The page fits into (20, 20, 400, 300): 380 x 190, centred in what is left.
    EXPECT_EQ(Layout(), (RECT{0, 45, 400, 255}));
    // PageRect is relative to the placed window, not to the client area. The window includes the
    // 20 pixel ruler strip, so it is 210 high for a 190 high page, and its top is (280 - 190) / 2
    // = 45.
    EXPECT_EQ(Canvas->PageParams.PageRect, (RECT{20, 20, 400, 210}));

    // An empty client area changes nothing.
    theEnvParam.ViewClientRect = RECT{};
    // A page fitted into an empty area would have zero size, and later ratios between old and new
    // page would be lost. The previous rectangle has to survive.
    Canvas->RescalePage(TRUE);
    EXPECT_EQ(Canvas->PageParams.PageRect, (RECT{20, 20, 400, 210}));
}

TEST_F(CanvasGeometryTest, ResizeRescalesEveryObjectAndKeepsItsLook)
{
    Layout();
    CRendImage* picture = AddObject("picture");
    picture->PictureScale = 2.0f;
    picture->Styles[0]->LineWidth = 80.0f;
    picture->Styles[0]->ShadowOffsetX = 5.0f;
    picture->Styles[0]->ShadowOffsetY = -4.0f;
    auto art = std::make_unique<CArtfont>();
    art->Frame = RectF(100.0f, 50.0f, 60.0f, 30.0f);
    art->PictureScale = 1.5f;
    // Emptied first so that indices 0 and 1 below are the two styles added by the loop, whatever
    // the constructor put there.
    art->Styles.RemoveAll();
    for (float width : {2.0f, 6.0f})
    {
        auto style = std::make_unique<CFontstyle>();
        style->LineWidth = width;
        art->Styles.Add(std::move(style));
    }
    // The raw pointer is taken before the move because the canvas owns the object afterwards; it
    // stays usable as long as the element remains in the canvas.
    CArtfont* artRaw = art.get();
    Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(art))));
    auto templateObject = std::make_unique<CRendImage>();
    templateObject->Frame = RectF(0.0f, 0.0f, 400.0f, 200.0f);
    CRendImage* templateRaw = templateObject.get();
    // Template objects are held apart from Elements and ZOrder, so rescaling has to reach them
    // separately.
    Canvas->TemplateObjects.SetAt(1, std::move(templateObject));
    Canvas->GridLineX = 40.0f;
    Canvas->GridLineY = 20.0f;

    // The client area grows by half: 600 x 450 fits the page at 600 x 300.
    theEnvParam.ViewClientRect = RECT{0, 0, 600, 450};
    Layout();
    ASSERT_EQ(Canvas->PageParams.PageRect, (RECT{0, 0, 600, 300}));
    // Lengths grow by 600 / 400 = 1.5, so the frame 10, 10, 40, 20 becomes 15, 15, 60, 30. Shadow
    // offsets stay as they were.
    EXPECT_EQ(picture->Frame, RectF(15.0f, 15.0f, 60.0f, 30.0f));
    EXPECT_FLOAT_EQ(picture->Styles[0]->LineWidth, 120.0f); // not capped
    EXPECT_FLOAT_EQ(picture->Styles[0]->ShadowOffsetX, 5.0f);
    EXPECT_FLOAT_EQ(picture->Styles[0]->ShadowOffsetY, -4.0f);
    EXPECT_FLOAT_EQ(picture->PictureScale, 3.0f);
    EXPECT_TRUE(picture->Dirty);
    EXPECT_EQ(artRaw->Frame, RectF(150.0f, 75.0f, 90.0f, 45.0f));
    EXPECT_FLOAT_EQ(artRaw->Styles[0]->LineWidth, 3.0f);
    EXPECT_FLOAT_EQ(artRaw->Styles[1]->LineWidth, 9.0f);
    // An image multiplies its PictureScale by the ratio, 2 to 3, but art text keeps its own and
    // scales the line width of each style instead.
    EXPECT_FLOAT_EQ(artRaw->PictureScale, 1.5f);
    EXPECT_EQ(templateRaw->Frame, RectF(0.0f, 0.0f, 600.0f, 300.0f));
    EXPECT_FLOAT_EQ(Canvas->GridLineX, 60.0f);
    EXPECT_FLOAT_EQ(Canvas->GridLineY, 30.0f);
    // Refitting to a new window size is not an edit: the document stays unmodified and the parent
    // hears nothing, so no undo step is announced.
    EXPECT_FALSE(Doc.Modified);
    EXPECT_EQ(theEnvParam.DocumentEdited, 0);
    EXPECT_TRUE(Parent.Messages.empty());

    // Back to the old size: everything as it was.
    theEnvParam.ViewClientRect = RECT{0, 0, 400, 300};
    Layout();
    const RectF& frame = picture->Frame;
    // Tolerances replace exact comparison because the return ratio 400 / 600 has no exact float
    // value, so a round trip may leave a tiny rounding error.
    EXPECT_NEAR(frame.X, 10.0f, 1e-4f);
    EXPECT_NEAR(frame.Width, 40.0f, 1e-4f);
    EXPECT_NEAR(picture->Styles[0]->LineWidth, 80.0f, 1e-3f);
    EXPECT_NEAR(artRaw->Styles[1]->LineWidth, 6.0f, 1e-4f);
    EXPECT_NEAR(picture->PictureScale, 2.0f, 1e-5f);
    EXPECT_NEAR(Canvas->GridLineX, 40.0f, 1e-4f);
}

TEST_F(CanvasGeometryTest, RulerToggleAtZoomOneRescalesTheObjectsWithThePage)
{
    Layout();
    CRendImage* object = AddObject("a", RectF(10.0f, 10.0f, 40.0f, 20.0f));
    // The toggle does the new layout itself; no Layout call follows before the page and window are
    // checked.
    Canvas->OnToggleRulers();
    EXPECT_EQ(theEnvParam.ShowRulers, 1);
    EXPECT_EQ(Canvas->PageParams.PageRect, (RECT{20, 20, 400, 210}));
    EXPECT_EQ(Window.Placed, (RECT{0, 45, 400, 255}));
    // 380 / 400 of every length.
    EXPECT_FLOAT_EQ(object->Frame.X, 9.5f);
    EXPECT_FLOAT_EQ(object->Frame.Width, 38.0f);
    EXPECT_GT(Window.Invalidations, 0);

    Canvas->OnToggleRulers();
    EXPECT_EQ(theEnvParam.ShowRulers, 0);
    EXPECT_EQ(Canvas->PageParams.PageRect, (RECT{0, 0, 400, 200}));
    EXPECT_NEAR(object->Frame.Width, 40.0f, 1e-4f);
}

TEST_F(CanvasGeometryTest, RulerToggleAtOtherZoomsMovesThePageOnly)
{
    Layout();
    CRendImage* object = AddObject("a");
    Canvas->SetZoom(3);
    // Cleared so that a set flag afterwards could come only from the toggle.
    object->Dirty = FALSE;
    Canvas->OnToggleRulers();
    // Away from level 1 the page keeps its 400 x 200 size and just shifts by the 20 pixel rulers.
    // With the size unchanged there is no ratio to apply, so objects stay untouched.
    EXPECT_EQ(Canvas->PageParams.PageRect, (RECT{20, 20, 420, 220}));
    EXPECT_EQ(object->Frame, RectF(10.0f, 10.0f, 40.0f, 20.0f));
    EXPECT_FALSE(object->Dirty);
}

TEST_F(CanvasGeometryTest, PagesOfSingleAndSpreadAlbumsLayOutWithTheirKinds)
{
    // SinglePage wins over the layout mode: in mode 3, slots 1 and 4 change kind with that flag
    // alone. Mode 1 gives kind 1 even when the flag is off. Where the last slot has kind 2, its
    // number is 1000 instead of the slot index.
    struct Case
    {
        BOOL single;
        int layoutMode;
        int page;
        int kind;
        int number;
    };
    // Six pages in spreads: slot 4 (6 / 2 + 1) is the last page.
    const Case cases[] = {
        {TRUE, 3, 0, 1, 0},  {TRUE, 3, 1, 1, 1},     {TRUE, 3, 4, 1, 4},     {FALSE, 3, 0, 1, 0},
        {FALSE, 3, 1, 3, 1}, {FALSE, 3, 2, 1, 2},    {FALSE, 3, 4, 2, 1000}, {FALSE, 1, 1, 1, 1},
        {FALSE, 1, 4, 1, 4}, {FALSE, 6, 4, 2, 1000},
    };
    Album().PageCount = 6;
    for (const Case& c : cases)
    {
        Album().SinglePage = c.single;
        Album().LayoutMode = c.layoutMode;
        Layout(c.page);
        EXPECT_EQ(Canvas->PageParams.PageKind, c.kind) << "page " << c.page << " single " << c.single;
        EXPECT_EQ(Canvas->PageParams.PageNumber, c.number) << "page " << c.page << " single " << c.single;
    }
}

TEST_F(CanvasGeometryTest, TheCoverTakesTheLargerMarginAndTheSpine)
{
    struct Case
    {
        int layoutMode;
        int margin, alternate;
        int expected;
    };
    // Modes 1 and 2 take the larger of the two margins, max(5, 8) = 8 and max(5, 3) = 5. Mode 3
    // ignores the alternate, so it stays at 5 although 8 is larger.
    const Case cases[] = {{2, 5, 8, 8}, {1, 5, 3, 5}, {3, 5, 8, 5}};
    Album().SinglePage = FALSE;
    Album().SpineWidth = 12;
    for (const Case& c : cases)
    {
        Album().LayoutMode = c.layoutMode;
        Album().CoverMargin = c.margin;
        Album().CoverMarginAlt = c.alternate;
        Layout(0);
        EXPECT_EQ(Canvas->PageParams.CoverMargin, c.expected) << "layout mode " << c.layoutMode;
        EXPECT_EQ(Canvas->PageParams.SpineWidth, 12);
        // Two page widths, the spine and the margins the album's own rule gives.
        const int sideMargin = c.layoutMode == 1 || c.layoutMode == 2 ? c.alternate : c.margin;
        EXPECT_FLOAT_EQ(Canvas->PageParams.PageSizeX, 400.0f + 12.0f + 2.0f * static_cast<float>(sideMargin));
        EXPECT_FLOAT_EQ(Canvas->PageParams.PageSizeY, 100.0f + 2.0f * static_cast<float>(sideMargin));
    }
}

TEST_F(CanvasGeometryTest, ASmallerCanvasAtHigherZoomIsCentredAndElevenPixelsLow)
{
    struct Case
    {
        float pageWidth, pageHeight;
        RECT expected;
    };
    // The free factor 1.2. A wide page: 400 x 200 at zoom 1 becomes 480 x 240; the horizontal bar
    // (15 pixels) is shared above and below. A tall page: 150 x 300 becomes 180 x 360; the vertical bar
    // (17 pixels) is shared left and right.
    const Case cases[] = {
        {200.0f, 100.0f, {0, 30 - 7 + 11, 400, 270 + 7 + 11}},
        {100.0f, 200.0f, {110 - 8, 0, 290 + 8, 300}},
    };
    theEnvParam.ZoomFactors[6] = 1.2f;
    for (const Case& c : cases)
    {
        // Each case is laid out at level 1 first, so that the fitted page for the new album size
        // exists before the free factor enlarges it.
        Canvas->ZoomLevel = 1;
        Album().PageWidth = c.pageWidth;
        Album().PageHeight = c.pageHeight;
        Layout();
        Canvas->ZoomLevel = 6;
        EXPECT_EQ(Layout(), c.expected) << c.pageWidth << " x " << c.pageHeight;
    }
}

TEST_F(CanvasGeometryTest, ZoomKeepsTheCentrePointAsFarAsTheScrollRangeAllows)
{
    Layout();
    Canvas->UpdateScrollSizes();
    // At zoom level 1 the bars have nothing to scroll and the centre is the page centre.
    EXPECT_EQ(Window.Total, (SIZE{100, 100}));
    EXPECT_EQ(Canvas->ScrollPosX, 0);
    EXPECT_FLOAT_EQ(Canvas->ScrollX, 100.0f);
    EXPECT_FLOAT_EQ(Canvas->ScrollY, 50.0f);

    // Zoom 2.5: the page is 1000 x 500 view pixels in a 400 x 300 window.
    Canvas->SetZoom(3);
    EXPECT_EQ(Window.Placed, (RECT{0, 0, 400, 300}));
    EXPECT_EQ(Window.Total, (SIZE{1000, 500}));
    // The centre in millimetres becomes a position through page scale and zoom, less half the
    // window: 100 / 0.5 * 2.5 - 200 = 300. Vertically it is 50 / 0.5 * 2.5 - 150 = 100.
    EXPECT_EQ(Canvas->ScrollPosX, 300);
    EXPECT_EQ(Canvas->ScrollPosY, 100);
    EXPECT_FLOAT_EQ(Canvas->ScrollX, 100.0f);
    EXPECT_FLOAT_EQ(Canvas->ScrollY, 50.0f);

    struct Case
    {
        float centreX;
        int position;
        float keptX;
    };
    // Near the left edge the position would be negative; near the right edge it runs out of range
    // (1000 - 400 = 600).
    const Case cases[] = {{60.0f, 100, 60.0f}, {10.0f, 0, 40.0f}, {199.0f, 600, 160.0f}};
    for (const Case& c : cases)
    {
        // ScrollX is both input and result. A centre of 10 asks for 50 - 200 = -150, which is
        // clamped to 0, and the centre is then rewritten as (0 + 200) / 2.5 * 0.5 = 40.
        Canvas->ScrollX = c.centreX;
        Canvas->UpdateScrollSizes();
        EXPECT_EQ(Canvas->ScrollPosX, c.position) << c.centreX;
        EXPECT_EQ(Window.Position[SB_HORZ], c.position);
        EXPECT_FLOAT_EQ(Canvas->ScrollX, c.keptX) << c.centreX;
    }
}

TEST_F(CanvasGeometryTest, ScrollRequestsMoveTheBarAndTheCentre)
{
    Layout();
    Canvas->SetZoom(3);
    // A centre this close to the corner clamps both positions to 0, the known start the table
    // needs.
    Canvas->ScrollX = 10.0f;
    Canvas->ScrollY = 10.0f;
    Canvas->UpdateScrollSizes();
    ASSERT_EQ(Canvas->ScrollPosX, 0);
    ASSERT_EQ(Canvas->ScrollPosY, 0);
    struct Case
    {
        bool horizontal;
        UINT code;
        UINT thumb;
        int position;
    };
    // Page steps are half the zoom-1 page: 200 across, 100 down.
    const Case cases[] = {
        {true, SB_LINERIGHT, 0, 10},     {true, SB_PAGERIGHT, 0, 210}, {true, SB_LINELEFT, 0, 200},
        {true, SB_THUMBTRACK, 550, 550}, {true, SB_PAGERIGHT, 0, 600}, {true, SB_PAGELEFT, 0, 400},
        {true, SB_ENDSCROLL, 0, 400},    {false, SB_LINEDOWN, 0, 10},  {false, SB_PAGEDOWN, 0, 110},
        {false, SB_THUMBPOSITION, 3, 3}, {false, SB_LINEUP, 0, 0},
    };
    for (const Case& c : cases)
    {
        const int before = Window.Invalidations;
        if (c.horizontal)
            Canvas->OnHScroll(c.code, c.thumb);
        else
            Canvas->OnVScroll(c.code, c.thumb);
        const int position = c.horizontal ? Canvas->ScrollPosX : Canvas->ScrollPosY;
        EXPECT_EQ(position, c.position) << "code " << c.code;
        EXPECT_EQ(Canvas->LastScrollAxis, c.horizontal ? 0 : 1);
        // Ending a scroll moves nothing and must not cause a repaint; the other requests repaint
        // exactly once.
        EXPECT_EQ(Window.Invalidations - before, c.code == SB_ENDSCROLL ? 0 : 1);
        const float centre = c.horizontal ? Canvas->ScrollX : Canvas->ScrollY;
        const float half = c.horizontal ? 200.0f : 150.0f;
        // The centre follows the bar. At position 10 across it is (200 + 10) / 2.5 * 0.5 = 42
        // millimetres.
        EXPECT_FLOAT_EQ(centre, (half + static_cast<float>(position)) / 2.5f * 0.5f);
    }
}

TEST_F(CanvasGeometryTest, SetZoomIgnoresTheCurrentLevelAndLevelsAboveSix)
{
    Layout();
    Canvas->ToolMode = TOOL_ZOOMRECT;
    // Level 1 is already current and the other two are out of range. A refused request must leave
    // tool, undo ring and parent alone, hence the tool set beforehand.
    for (unsigned level : {1u, 7u, 100u})
        Canvas->SetZoom(level);
    EXPECT_EQ(Canvas->ZoomLevel, 1);
    EXPECT_EQ(Canvas->UndoIndex, 0);
    EXPECT_TRUE(Parent.Messages.empty());
    EXPECT_EQ(Canvas->ToolMode, TOOL_ZOOMRECT);

    // A zoom change is undoable but does not mark the document modified.
    Canvas->SetZoom(2);
    EXPECT_EQ(Canvas->ZoomLevel, 2);
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(Canvas->UndoIndex, 1);
    // The undo entry holds the level from before the change, which is what undo has to restore.
    EXPECT_EQ(Canvas->UndoRing[0]->ZoomLevel, 1);
    EXPECT_FALSE(Canvas->PageEdited);
    EXPECT_FALSE(Doc.Modified);
    ASSERT_EQ(Parent.UndoSteps().size(), 1u);
    EXPECT_EQ(theEnvParam.LastPageIndex, 0);
}

TEST_F(CanvasGeometryTest, ZoomFitIsSentOnToTheParent)
{
    EXPECT_TRUE(Canvas->OnCommand(IDC_ZOOM_FIT));
    // The command is sent, not posted, and the canvas adds no message of its own. An unknown
    // identifier returns false as unhandled.
    EXPECT_EQ(Parent.Messages, (std::vector<ParentMessage>{{false, WM_COMMAND, IDC_ZOOM_FIT, 0}}));
    EXPECT_FALSE(Canvas->OnCommand(9999));
}

TEST_F(CanvasGeometryTest, OnlyOneDocumentLoadedNoticePerLoadAndNothingSentFromAPaint)
{
    Layout();
    Doc.Origin = 2;
    // Drawing twice with the same origin checks that repeated paints do not repeat the notice. The
    // resolution passed to the draw is also stored in the shared settings.
    Canvas->OnDraw(120.0f, 96.0f);
    Canvas->OnDraw(120.0f, 96.0f);
    EXPECT_EQ(Parent.Messages, (std::vector<ParentMessage>{{true, WM_DOCUMENTLOADED, 0, 0}}));
    EXPECT_FLOAT_EQ(theEnvParam.ScreenDpiX, 120.0f);

    // The main view has taken over; the next New hands over again.
    Doc.Origin = -1;
    // This draw with origin -1 adds no notice but lets the next load announce itself. The total of
    // two is one for origin 2 and one for origin 1.
    Canvas->OnDraw(96.0f, 96.0f);
    Doc.Origin = 1;
    Canvas->OnDraw(96.0f, 96.0f);
    EXPECT_EQ(Parent.Of(WM_DOCUMENTLOADED).size(), 2u);
    // A posted message waits in the queue until painting is over, whereas a sent one would run the
    // parent's handler in the middle of the paint.
    for (const ParentMessage& message : Parent.Messages)
        EXPECT_TRUE(message.Posted);
}
} // namespace
