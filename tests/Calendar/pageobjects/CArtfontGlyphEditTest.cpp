// Word art edited on the page: the caret search through the object's rotation and outline matrix, the
// text-path handle drags and the freehand path, and the control points of characters drawn from their
// stored glyph (picked, dragged, drawn, and kept through a save and a load).

#include "ArtfontTestSupport.h"

#include "Calendar/outlines/CBSpline.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Matrix.h"

#include <cmath>

namespace
{

// Each test builds a CArtfont by hand, calls one editing method and compares the fields it leaves
// behind. The caret tests pass a CaretInfo in and read the answer from the same record. In the
// drag tests AdjustElement and AdjustHandle say what is held and FreehandPoints holds the mouse,
// newest position first; ApplyAdjustDrag then reshapes a path, or MoveCharByDrag a stored glyph.
// PtOnText sets those same two fields when it picks a glyph, so a pick has to come before the drag
// or the drawing that relies on it. Positions are given in page units and converted back through
// the outline matrix and the frame.
const LOGFONT Song20 = MakeFont("宋体", 20);
const char* const UserFace = "VelmoTessaro用户字体";

// The advance leaves out character spacing, so sums of it match caret positions only for text
// styled with spacing 0, as Prepare does.
float Advance(const char* character)
{
    return static_cast<float>(Facts(Song20, character).Glyph.gmCellIncX);
}

// Page y grows downward, so a positive angle turns clockwise on screen: at 90 degrees a point 10
// to the right of the centre lands 10 below it.
PointF Rotated(PointF p, PointF centre, double degrees)
{
    const double a = degrees * 3.14159265359 / 180.0;
    const double dx = p.X - centre.X, dy = p.Y - centre.Y;
    return PointF(static_cast<float>(centre.X + dx * std::cos(a) - dy * std::sin(a)),
                  static_cast<float>(centre.Y + dx * std::sin(a) + dy * std::cos(a)));
}

// Word art of Song 20 without spacing or margins whose text space is its frame moved to (100, 50).
class CaretOnPageTest : public ::testing::Test
{
protected:
    // The order matters: the styles and zero margins must be set before MeasureText, whose result
    // becomes both the natural size and the frame size. With the two equal the scale is 1, and a
    // text position x lies at page x 100 + x.
    void Prepare(const CString& text)
    {
        SetStyledText(art, text, Song20, 0);
        art.MarginStart = art.MarginEnd = 0;
        const SizeF size = art.MeasureText(&dc);
        art.NaturalWidth = size.Width;
        art.NaturalHeight = size.Height;
        art.Frame = RectF(100, 50, size.Width, size.Height);
    }
    // The object turns about the middle of its frame, so the expected page points must be turned
    // about the same point.
    PointF Centre() const
    {
        return PointF(art.Frame.X + art.Frame.Width / 2, art.Frame.Y + art.Frame.Height / 2);
    }
    CArtfont art;
    MeasuringContext dc;
};

TEST_F(CaretOnPageTest, ByPointUndoesTheRotation)
{
    Prepare("AB");
    art.Angle = 90.0;
    const float a = Advance("A"), b = Advance("B");
    // The caret goes to the nearer edge of the character hit. A quarter of the way into A gives
    // column 0 and three quarters gives column 1; the same fractions of B give 1 and 2.
    struct Case
    {
        float textX;
        int column;
    } cases[] = {{a * 0.25f, 0}, {a * 0.75f, 1}, {a + b * 0.25f, 1}, {a + b * 0.75f, 2}};
    for (const Case& c : cases)
    {
        // The point is first placed in the unrotated frame, at half the line's height so that it
        // is well inside the line, and then turned with the object. HitTestCaret has to turn it
        // back to find the column.
        const PointF onPage = Rotated(PointF(100 + c.textX, 50 + art.NaturalHeight / 2), Centre(), 90.0);
        CaretInfo caret;
        // Mode 1 searches by HitX and HitY and answers in Found, Line and Column.
        caret.Mode = 1;
        caret.HitX = onPage.X;
        caret.HitY = onPage.Y;
        caret.TopX = 777.0f; // the ends of a search by point are left alone
        caret.Spare = 42;
        art.HitTestCaret(&caret, &dc);
        EXPECT_EQ(caret.Found, 1) << c.textX;
        EXPECT_EQ(caret.Line, 0) << c.textX;
        EXPECT_EQ(caret.Column, c.column) << c.textX;
        EXPECT_EQ(caret.TopX, 777.0f);
        EXPECT_EQ(caret.Spare, 42);
        EXPECT_EQ(caret.HitX, onPage.X); // the record keeps the point it was given
    }

    CaretInfo missed;
    missed.Mode = 1;
    missed.HitX = 400.0f; // far from every line, turned or not
    missed.HitY = 400.0f;
    art.HitTestCaret(&missed, &dc);
    EXPECT_EQ(missed.Found, 0);
    // A null record has to be tolerated; there is nothing to compare, so the test only requires
    // the call to return.
    art.HitTestCaret(nullptr, &dc);
}

TEST_F(CaretOnPageTest, ByColumnGivesTheEndsOnThePage)
{
    // Columns count bytes: 中 takes 0 and 1, 文 takes 2 and 3, a is 4 and b is 5. Column 2 is
    // therefore the edge after 中, while column 1 falls inside it and is moved back to 0.
    Prepare("中文ab");
    const float zhong = Advance("中");
    struct Case
    {
        const char* what;
        int column, expectedColumn;
        float expectedX;
        bool translated;
    } cases[] = {
        {"before the text", 0, 0, 100.0f, false},
        {"after the first character", 2, 2, 100.0f + zhong, false},
        {"a trailing byte stands for its character", 1, 0, 100.0f, false},
        {"through the outline matrix", 2, 2, 107.0f + zhong, true},
    };
    for (const Case& c : cases)
    {
        // The same word art serves all the cases, so a matrix from an earlier case must not carry
        // over.
        art.OutlineMatrix.reset();
        // The last two arguments are the translation, here (7, 3). That is why the translated case
        // expects x at 107 plus the advance and both y values 3 lower.
        if (c.translated)
            art.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(1.0f, 0.0f, 0.0f, 1.0f, 7.0f, 3.0f);
        CaretInfo caret;
        // Mode 2 goes the other way: Line and Column are the input, and the top and bottom ends of
        // the caret come back in page units.
        caret.Mode = 2;
        caret.Line = 0;
        caret.Column = c.column;
        art.HitTestCaret(&caret, &dc);
        const float dy = c.translated ? 3.0f : 0.0f;
        EXPECT_EQ(caret.Found, 1) << c.what;
        EXPECT_EQ(caret.Column, c.expectedColumn) << c.what;
        EXPECT_NEAR(caret.TopX, c.expectedX, 0.01) << c.what;
        EXPECT_NEAR(caret.BottomX, c.expectedX, 0.01) << c.what;
        EXPECT_NEAR(caret.TopY, 50.0f + dy, 0.01) << c.what;
        EXPECT_NEAR(caret.BottomY, 50.0f + dy + art.NaturalHeight, 0.01) << c.what;
    }
}

TEST_F(CaretOnPageTest, EmptyTextPlacesTheCaretByTheAlignment)
{
    // The probe is given no font, like the word art in the cases below, so both are measured with
    // the same defaults. A separate object keeps the measured "A" out of the word art under test.
    const float heightOfA = [&]
    {
        CArtfont probe;
        return probe.LayoutLine(0, &dc, "A").Height;
    }();
    // The cell is placed within the 200 x 60 frame. Alignment 1 puts it at half the width, 100,
    // and at the top; 5 at the full width, 200, with the spare height halved; 6 at x 0 with all
    // the spare height above. In the last case x 5 is left of the frame's edge at 10, so nothing
    // is found and the cell stays at (0, 0).
    struct Case
    {
        const char* what;
        UINT align;
        PointF hit;
        int found;
        float cellX, cellY;
    } cases[] = {
        {"centred", 1, {50, 40}, 1, 100.0f, 0.0f},
        {"right, in the middle", 5, {50, 40}, 1, 200.0f, (60.0f - heightOfA) / 2},
        {"bottom left", 6, {50, 40}, 1, 0.0f, 60.0f - heightOfA},
        {"outside the frame", 1, {5, 40}, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        CArtfont empty;
        // Without fitting, text space is not stretched to the frame, so the cell offsets are page
        // distances from its corner at (10, 20).
        empty.FitToFrame = FALSE;
        empty.MarginStart = empty.MarginEnd = 0;
        empty.LineAligns.Add(c.align);
        empty.Frame = RectF(10, 20, 200, 60);
        CaretInfo caret;
        caret.Mode = 2;
        caret.Line = 3;
        caret.Column = 4;
        caret.HitX = c.hit.X;
        caret.HitY = c.hit.Y;
        empty.HitTestCaret(&caret, &dc);
        // The caret height is that of an "A", but no such letter may be left in the text
        // afterwards.
        EXPECT_STREQ(empty.Text, "") << c.what;
        EXPECT_EQ(caret.Found, c.found) << c.what;
        EXPECT_EQ(caret.Line, 0) << c.what;
        EXPECT_EQ(caret.Column, 0) << c.what;
        EXPECT_NEAR(empty.NaturalHeight, heightOfA, 0.01) << c.what;
        EXPECT_NEAR(caret.CellX, c.cellX, 0.01) << c.what;
        EXPECT_NEAR(caret.CellY, c.cellY, 0.01) << c.what;
        // The ends are filled in for the miss too: with a cell of (0, 0) they start at the frame's
        // corner, (10, 20).
        EXPECT_NEAR(caret.TopX, 10 + c.cellX, 0.01) << c.what;
        EXPECT_NEAR(caret.TopY, 20 + c.cellY, 0.01) << c.what;
        EXPECT_NEAR(caret.BottomY, 20 + c.cellY + heightOfA, 0.01) << c.what;
    }
}

// Word art on a B-spline path whose design rectangle is its frame, so that design and page units agree.
std::unique_ptr<CBSpline> PathThrough(std::initializer_list<PointF> points)
{
    const std::vector<PointF> list(points);
    auto spline = std::make_unique<CBSpline>(list.data(), static_cast<int>(list.size()), CBSpline::OPEN);
    // Through points are stored in design coordinates and mapped from this rectangle to the frame.
    // With a frame of (0, 0, 100, 100) the mapping changes nothing, so expected page values can be
    // compared with ThroughPoints directly.
    spline->DesignRect = RectF(0, 0, 100, 100);
    return spline;
}

TEST(CArtfontPathHandleTest, LinkedDragMovesEveryElementAlongTheTrack)
{
    // The track runs level from (0, 50) to (100, 50), so only the mouse's x counts and it is held
    // between 0 and 100: 140 becomes 100 and -5 becomes 0. With the matrix moving by 10, page x 40
    // is 30 on the path, but only while the text is fitted to the frame.
    struct Case
    {
        const char* what;
        PointF mouse;
        bool translated; // outline matrix moving by (10, 0)
        BOOL fitToFrame;
        PointF expected;
    } cases[] = {
        {"along the track; y is frozen", {40, 80}, false, TRUE, {40, 50}},
        {"beyond the end stops there", {140, 10}, false, TRUE, {100, 50}},
        {"before the start stops there", {-5, 0}, false, TRUE, {0, 50}},
        {"the outline matrix is undone", {40, 80}, true, TRUE, {30, 50}},
        {"not when the text keeps its size", {40, 80}, true, FALSE, {40, 50}},
    };
    for (const Case& c : cases)
    {
        CArtfont art;
        art.Frame = RectF(0, 0, 100, 100);
        art.FitToFrame = c.fitToFrame;
        const auto line = {PointF(0, 50), PointF(25, 50), PointF(50, 50), PointF(75, 50), PointF(100, 50)};
        art.OutlineElements.Add(PathThrough(line));
        art.OutlineElements.Add(PathThrough(line));
        art.OutlineElements[0]->Linked = TRUE; // the second stays unlinked and follows all the same
        if (c.translated)
            art.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(1.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f);
        // These fields stand in for a pick: handle 1 of element 0, where it was grabbed, and the
        // two ends of its track. ApplyAdjustDrag reads them together with the first entry of
        // FreehandPoints.
        art.AdjustElement = 0;
        art.AdjustHandle = 1;
        art.AdjustPos = PointF(25, 50);
        art.AdjustTrackStart = PointF(0, 50);
        art.AdjustTrackEnd = PointF(100, 50);
        art.FreehandPoints.Add(c.mouse);
        art.ApplyAdjustDrag();
        for (int e = 0; e < 2; ++e)
        {
            const auto* spline = static_cast<CBSpline*>(art.OutlineElements[e]);
            EXPECT_NEAR(spline->ThroughPoints[1].X, c.expected.X, 1e-3) << c.what << " element " << e;
            EXPECT_NEAR(spline->ThroughPoints[1].Y, c.expected.Y, 1e-3) << c.what << " element " << e;
        }
        // A linked drag reshapes the path inside the frame; the frame itself must not be refitted.
        EXPECT_EQ(art.Frame, RectF(0, 0, 100, 100)) << c.what;
    }
}

TEST(CArtfontPathHandleTest, DragsThatCannotApplyChangeNothing)
{
    // Each case takes away one thing the drag needs and leaves the others in place. There is only
    // element 0, so element 3 does not exist.
    struct Case
    {
        const char* what;
        int element;
        bool withPoint;
        bool singular;
    } cases[] = {
        {"no such element", 3, true, false},
        {"no mouse point", 0, false, false},
        {"an outline matrix without inverse", 0, true, true},
    };
    for (const Case& c : cases)
    {
        CArtfont art;
        art.Frame = RectF(0, 0, 100, 100);
        art.OutlineElements.Add(PathThrough({PointF(0, 0), PointF(25, 100), PointF(50, 0), PointF(75, 100)}));
        art.OutlineElements[0]->Linked = TRUE;
        // With all entries zero the determinant is 0, so the mouse point cannot be taken back to
        // path space.
        if (c.singular)
            art.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        art.AdjustElement = c.element;
        art.AdjustHandle = 0;
        art.AdjustTrackEnd = PointF(100, 100);
        if (c.withPoint)
            art.FreehandPoints.Add(PointF(30, 30));
        art.ApplyAdjustDrag();
        const auto* spline = static_cast<CBSpline*>(art.OutlineElements[0]);
        EXPECT_EQ(spline->ThroughPoints[0], PointF(0, 0)) << c.what;
    }
}

TEST(CArtfontPathHandleTest, FreeFormDragRefitsTheFrame)
{
    CArtfont art;
    art.Frame = RectF(0, 0, 100, 100);
    // With layout 3 the frame follows the points after a drag; the linked drags above leave this
    // field unset and keep their frame.
    art.OutlineLayout = 3;
    art.OutlineElements.Add(
        PathThrough({PointF(0, 0), PointF(25, 100), PointF(50, 0), PointF(75, 100), PointF(100, 0)}));
    art.AdjustElement = 0;
    art.AdjustHandle = 0;
    art.AdjustPos = PointF(0, 0);
    art.FreehandPoints.Add(PointF(-20, -10)); // off the track: a free-form point goes where it is dragged
    art.ApplyAdjustDrag();
    // The new frame encloses the moved points: x runs from -20 to 100, giving width 120, and y
    // from -10 to 100, giving height 110.
    EXPECT_NEAR(art.Frame.X, -20, 1e-3);
    EXPECT_NEAR(art.Frame.Y, -10, 1e-3);
    EXPECT_NEAR(art.Frame.Width, 120, 1e-3);
    EXPECT_NEAR(art.Frame.Height, 110, 1e-3);
    CPointFArray handles, starts, ends;
    // Handles are asked for in the new frame to show that the refit moved nothing else: the
    // dragged one is at (-20, -10) and the last one is still at x 100.
    art.OutlineElements[0]->GetAdjustHandles(handles, starts, ends, art.Frame.X, art.Frame.Y, art.Frame.Width,
                                             art.Frame.Height);
    ASSERT_EQ(handles.GetSize(), 5);
    EXPECT_NEAR(handles[0].X, -20, 1e-3);
    EXPECT_NEAR(handles[0].Y, -10, 1e-3);
    EXPECT_NEAR(handles[4].X, 100, 1e-3);
    EXPECT_EQ(art.FlipFlags, 0);

    // The frame has a negative width, so the path is drawn mirrored. Layout 3 refits the frame and
    // must keep the mirroring as flip flag 1; layout 2 leaves the flag at 0.
    struct Mirror
    {
        int layout;
        int expectedFlip;
    } mirrors[] = {{3, 1}, {2, 0}};
    for (const Mirror& m : mirrors)
    {
        CArtfont mirrored;
        mirrored.Frame = RectF(100, 0, -100, 100);
        mirrored.OutlineLayout = m.layout;
        mirrored.OutlineElements.Add(
            PathThrough({PointF(0, 0), PointF(25, 100), PointF(50, 0), PointF(75, 100), PointF(100, 0)}));
        mirrored.AdjustElement = 0;
        // Handle 2 sits at x 50, the middle, which is the same page x with or without the
        // mirroring.
        mirrored.AdjustHandle = 2;
        mirrored.FreehandPoints.Add(PointF(50, 20));
        mirrored.ApplyAdjustDrag();
        EXPECT_EQ(mirrored.FlipFlags, m.expectedFlip) << m.layout;
    }
}

TEST(CArtfontPathHandleTest, FreehandPathTurnsTheTextUpright)
{
    CArtfont art;
    SetStyledText(art, "AB", Song20);
    art.Angle = 30.0;
    for (const PointF p : {PointF(0, 0), PointF(10, 5), PointF(20, 0)})
        art.FreehandPoints.Add(p);
    // The first four arguments are the first and last points drawn. Three points are refused, and
    // the word art must keep its angle and gain no outline element.
    art.FinishFreehandShape(0, 0, 20, 0, 1.0f, 1);
    EXPECT_EQ(art.Angle, 30.0); // three points make no path
    EXPECT_FALSE(art.RefitPending);

    EXPECT_TRUE(art.OutlineElements.IsEmpty());

    // The three earlier points are expected to be still in the list, so this one makes four,
    // enough for a path.
    art.FreehandPoints.Add(PointF(30, 5));
    art.FinishFreehandShape(0, 0, 30, 5, 1.0f, 2);
    // The path now gives the text its direction, so the object's own rotation of 30 degrees is
    // dropped.
    EXPECT_EQ(art.Angle, 0.0);
    ASSERT_EQ(art.OutlineElements.GetSize(), 1);
    EXPECT_EQ(art.OutlineElements[0]->TypeId, FE_BSPLINE);
    // The last argument was 2 in this call, and the spline that results is closed.
    EXPECT_EQ(static_cast<CBSpline*>(art.OutlineElements[0])->ClosedMode, CBSpline::CLOSED);
    EXPECT_EQ(art.OutlineLayout, 3);
    EXPECT_EQ(art.ShapeId, -1);
}

// A stored glyph: one square polygon, its start (0, 0) and lines to (10, 0), (10, 10), (0, 10), placed at
// (20, 30) in text space.
void GiveSquareGlyph(CFontstyle& style)
{
    // The buffer is put together byte by byte in the layout of a native TrueType outline: a
    // polygon header followed by one curve record.
    std::vector<BYTE> bytes;
    // Values are written low byte first, as the outline structures hold them in memory on Windows.
    auto dword = [&](DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    auto word = [&](WORD v)
    {
        bytes.push_back(static_cast<BYTE>(v));
        bytes.push_back(static_cast<BYTE>(v >> 8));
    };
    // Coordinates are 16.16 fixed point with the whole part in the high word, so 10 is written as
    // 0x000A0000.
    auto point = [&](int x, int y)
    {
        dword(static_cast<DWORD>(x) << 16);
        dword(static_cast<DWORD>(y) << 16);
    };
    // The size covers the whole polygon: 16 bytes of header including the start point, 4 of curve
    // header and three points of 8 bytes, 44 in all. It must agree with what is written below.
    dword(16 + 4 + 3 * 8);
    dword(TT_POLYGON_TYPE);
    point(0, 0);
    word(TT_PRIM_LINE);
    // Only three points follow, because the start point is in the header and the polygon closes
    // itself back to it.
    word(3);
    point(10, 0);
    point(10, 10);
    point(0, 10);
    style.SetFaceName(UserFace);
    style.GlyphBuffer = std::make_unique<BYTE[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), style.GlyphBuffer.get());
    style.GlyphBufferSize = static_cast<int>(bytes.size());
    // The offset is added to the outline when points are asked for, so in text space the corners
    // are (20, 30), (30, 30), (30, 40) and (20, 40).
    style.GlyphOffsetX = 20.0f;
    style.GlyphOffsetY = 30.0f;
}

// "x中" where 中 is a user-font character; text space is the frame scaled by 2 (200 x 200 for 100 x 100),
// optionally moved by an outline matrix.
class GlyphEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStyledText(art, "x中", Song20);
        // In "x中" byte 0 is x, and bytes 1 and 2 are 中. A double-byte character's glyph belongs to
        // the style of its second byte, hence index 2 here and AdjustHandle 2 in the tests.
        GiveSquareGlyph(*art.Styles[2]);
        art.FitToFrame = TRUE;
        art.MarginStart = art.MarginEnd = 0;
        // A natural size of 100 in a frame of 200 gives a scale of 2, so the glyph's corners are
        // on the page at (40, 60), (60, 60), (60, 80) and (40, 80).
        art.NaturalWidth = art.NaturalHeight = 100.0f;
        art.Frame = RectF(0, 0, 200, 200);
    }
    CArray<PointF> TextPoints()
    {
        CArray<PointF> points;
        // The points include the glyph's offset in text space, so they are half of their page
        // positions.
        art.Styles[2]->GlyphOutlineToPoints(points);
        return points;
    }
    CArtfont art;
};

TEST_F(GlyphEditTest, PtOnTextFindsPointsAndGlyphs)
{
    // The result is 1 for a control point, 2 for the inside of a glyph and 0 for a miss. Point 2
    // is at (60, 80) on the page: x 61.5 still reaches it, x 62 does not and is also outside the
    // square. When both pick flags are FALSE a hit is reported but nothing is recorded.
    struct Case
    {
        const char* what;
        float x, y;
        BOOL pickCharacter, pickPoint;
        int expected, element, handle, point, picked;
    } cases[] = {
        {"1.5 from a control point", 61.5f, 80.0f, TRUE, TRUE, 1, 0, 2, 2, 1},
        {"the first point without recording", 40.5f, 60.5f, FALSE, FALSE, 1, -1, -1, -1, 1},
        {"inside the glyph", 50.0f, 70.0f, TRUE, TRUE, 2, 0, 2, -1, 0},
        {"away from it", 120.0f, 120.0f, TRUE, TRUE, 0, -1, -1, -1, 0},
        {"2 to the right of a point is out of its reach", 62.0f, 80.0f, TRUE, TRUE, 0, -1, -1, -1, 0},
    };
    for (const Case& c : cases)
    {
        art.AdjustElement = art.AdjustHandle = -1;
        art.Styles[2]->SelectedGlyphPoint = -1;
        // Starting from 1 makes the clearing visible: a glyph hit or a miss must set it to 0,
        // while the call that records nothing leaves it at 1.
        art.Styles[2]->GlyphPointPicked = 1;
        EXPECT_EQ(art.PtOnText(c.pickCharacter, c.pickPoint, c.x, c.y), c.expected) << c.what;
        EXPECT_EQ(art.AdjustElement, c.element) << c.what;
        EXPECT_EQ(art.AdjustHandle, c.handle) << c.what;
        EXPECT_EQ(art.Styles[2]->SelectedGlyphPoint, c.point) << c.what;
        EXPECT_EQ(art.Styles[2]->GlyphPointPicked, c.picked) << c.what;
    }

    // Only selected characters are edited.
    art.SelStartCol = 0;
    // The end column is exclusive and counts bytes: 0 to 1 covers only x, while 0 to 3 also takes
    // in both bytes of 中.
    art.SelEndCol = 1;
    EXPECT_EQ(art.PtOnText(TRUE, TRUE, 61.5f, 80.0f), 0);
    art.SelEndCol = 3;
    EXPECT_EQ(art.PtOnText(TRUE, TRUE, 61.5f, 80.0f), 1);
}

TEST_F(GlyphEditTest, DraggedPointsAreKeptThroughSaveAndLoad)
{
    for (bool translated : {false, true})
    {
        // Each round needs the untouched square again, as the drags rewrite the glyph's outline.
        // SetUp does not clear FreehandPoints, so that is done separately.
        SetUp();
        art.FreehandPoints.RemoveAll();
        const float dx = translated ? 10.0f : 0.0f;
        if (translated)
            art.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(1.0f, 0.0f, 0.0f, 1.0f, dx, 0.0f);
        // The pick must come first: it records character 2 and control point 2, which the drags
        // below act on. The matrix moves the glyph on the page, so the point asked for moves by dx
        // as well.
        ASSERT_EQ(art.PtOnText(TRUE, TRUE, 60.5f + dx, 80.5f), 1);

        art.FreehandPoints.Add(PointF(70 + dx, 90)); // current
        art.FreehandPoints.Add(PointF(60 + dx, 80)); // previous
        // FALSE moves only the picked point. The mouse went 10 each way on the page, which is 5 in
        // text space, so (30, 40) becomes (35, 45) and its neighbour stays.
        art.MoveCharByDrag(FALSE);
        CArray<PointF> points = TextPoints();
        EXPECT_EQ(points[2], PointF(35, 45)) << translated;
        EXPECT_EQ(points[1], PointF(30, 30)) << translated;
        EXPECT_TRUE(art.Dirty) << translated;

        art.FreehandPoints.RemoveAll();
        art.FreehandPoints.Add(PointF(64 + dx, 84));
        art.FreehandPoints.Add(PointF(60 + dx, 80));
        // TRUE moves the whole character. A page step of 4 is 2 in text space and is added to each
        // point, so the corner already dragged goes from (35, 45) to (37, 47).
        art.MoveCharByDrag(TRUE);
        points = TextPoints();
        EXPECT_EQ(points[0], PointF(22, 32)) << translated;
        EXPECT_EQ(points[2], PointF(37, 47)) << translated;
    }

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&art);
        ar.Close();
    }
    const std::vector<std::uint8_t> bytes = file.Bytes();
    CMemFile input(bytes.data(), bytes.size());
    CArchive ar(&input, CArchive::load);
    const std::unique_ptr<CArtfont> loaded = ar.ReadObjectOf<CArtfont>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_GE(loaded->Styles.GetSize(), 3);
    CFontstyle& style = *loaded->Styles[2];
    EXPECT_STREQ(style.LogFont.lfFaceName, UserFace);
    CArray<PointF> stored;
    style.GlyphOutlineToPoints(stored); // the stored values, without a render's placement
    ASSERT_EQ(stored.GetSize(), 4);
    // The whole-character move went into the outline itself: the start (0, 0) is stored as (2, 2).
    // The picked corner (10, 10) carries both drags, 5 and then 2, and is stored as (17, 17).
    EXPECT_EQ(stored[0], PointF(2, 2));
    EXPECT_EQ(stored[1], PointF(12, 2));
    EXPECT_EQ(stored[2], PointF(17, 17));
    EXPECT_EQ(stored[3], PointF(2, 12));
}

TEST_F(GlyphEditTest, DragsThatCannotApplyMoveNothing)
{
    // The pick is written by hand, so each call below fails for the one reason being tested and
    // not for want of a picked point.
    art.AdjustElement = 0;
    art.AdjustHandle = 2;
    art.Styles[2]->SelectedGlyphPoint = 2;
    art.FreehandPoints.Add(PointF(90, 90));
    art.MoveCharByDrag(TRUE); // one point only
    // There are now two points 80 apart, so a drag that was wrongly applied would show clearly.
    art.FreehandPoints.Add(PointF(10, 10));
    art.OutlineMatrix = std::make_unique<Gdiplus::Matrix>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    art.MoveCharByDrag(TRUE); // singular matrix
    // The matrix is removed so that the missing character is the only obstacle left; the text has
    // just three bytes, and 7 is past them.
    art.OutlineMatrix.reset();
    art.AdjustHandle = 7; // no such character
    art.MoveCharByDrag(FALSE);
    EXPECT_EQ(TextPoints()[2], PointF(30, 40));
    EXPECT_FALSE(art.Dirty);
}

TEST_F(GlyphEditTest, DrawPathHandlesMarksThePickedPoint)
{
    // Drawing marks the point recorded by PtOnText, so without this pick no corner would have the
    // colour of a picked one.
    ASSERT_EQ(art.PtOnText(TRUE, TRUE, 60.5f, 80.5f), 1);
    for (BOOL fit : {TRUE, FALSE})
    {
        // Fitted, the glyph's page points are twice its text points and the frame is drawn at half size;
        // without fitting, text space is the frame itself, drawn at full size.
        art.FitToFrame = fit;
        // Both rounds put the marks on the same pixels. Fitted, point 2 is at page (60, 80), drawn
        // at half size; unfitted it is at (30, 40), drawn at full size. Either way it lands on
        // pixel (30, 40).
        const float view = fit ? 100.0f : 200.0f;
        const float k = 0.5f;
        Gdiplus::Bitmap bitmap(200, 200);
        Gdiplus::Graphics graphics(&bitmap);
        // The background is white with alpha 0, so a pixel that was not drawn on can be told by
        // its alpha.
        graphics.Clear(Gdiplus::Color(0x00FFFFFF));
        art.DrawPathHandles(&graphics, 0, 0, view, view);
        auto at = [&](float x, float y)
        {
            Gdiplus::Color color;
            bitmap.GetPixel(static_cast<int>(x * k), static_cast<int>(y * k), &color);
            return color.GetValue();
        };
        // The picked corner is opaque blue and the other corners are opaque yellow.
        EXPECT_EQ(at(60, 80), 0xFF0000FFu) << fit;
        EXPECT_EQ(at(40, 60), 0xFFFFFF00u) << fit;
        EXPECT_EQ(at(60, 60), 0xFFFFFF00u) << fit;
        EXPECT_EQ(at(50, 70) >> 24, 0u) << fit; // inside the glyph, away from its points
    }
}

} // namespace
