// Word-art placement: text space into the frame with margins, along one path, between two paths, and glyph
// outlines mapped point by point.

#include "ArtfontTestSupport.h"

#include "Calendar/outlines/CFontPolyline.h"
#include "platform/graphics/GraphicsPath.h"

#include <cmath>

namespace
{

constexpr float Tolerance = 1e-3f;

void ExpectNear(PointF actual, PointF expected, float tolerance = Tolerance)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

// A straight path from a to b whose design rectangle is the frame, so that design units are page units.
std::unique_ptr<CFontPolyline> Line(PointF a, PointF b, const RectF& frame, int side = 2)
{
    const PointF points[] = {a, b};
    auto line = std::make_unique<CFontPolyline>(points, 2);
    line->DesignRect = frame;
    line->Side = side;
    return line;
}

TEST(CArtfontFrameTest, MarginsComeFromTheFrameHeight)
{
    CArtfont art;
    art.NaturalWidth = 100.0f;
    art.NaturalHeight = 50.0f;
    // MarginStart 100 in a frame 200 high: a margin of 10 on each side, whatever the frame width.
    for (float width : {400.0f, 1000.0f})
    {
        ExpectNear(art.TextPointToFrame(PointF(0, 0), 10, 20, width, 200), PointF(20, 30));
        ExpectNear(art.TextPointToFrame(PointF(100, 50), 10, 20, width, 200), PointF(width, 210));
        ExpectNear(art.TextPointToFrame(PointF(50, 25), 10, 20, width, 200), PointF(10 + width / 2, 120));
    }
    art.MarginStart = 0;
    art.MarginEnd = 500;
    ExpectNear(art.TextPointToFrame(PointF(100, 0), 0, 0, 300, 200), PointF(300, 50));
}

TEST(CArtfontFrameTest, FrameToTextInvertsTheMapping)
{
    CArtfont art;
    art.NaturalWidth = 120.0f;
    art.NaturalHeight = 40.0f;
    art.MarginStart = 150;
    art.MarginEnd = 60;
    for (BOOL fit : {TRUE, FALSE})
    {
        art.FitToFrame = fit;
        for (PointF p : {PointF(0, 0), PointF(33, 17), PointF(120, 40)})
            ExpectNear(art.FramePointToText(art.TextPointToFrame(p, 5, 7, 300, 90), 5, 7, 300, 90), p);
    }
    // Without fitting, text space is the frame's own size.
    // Margins 6.75 and 2.7 (both from the height 90).
    ExpectNear(art.TextPointToFrame(PointF(300, 90), 5, 7, 300, 90), PointF(298.25f, 94.3f));
}

TEST(CArtfontFrameTest, DegenerateNaturalSizes)
{
    CArtfont art;
    // Nothing measured yet: points stay as they are.
    ExpectNear(art.TextPointToFrame(PointF(3, 4), 10, 10, 100, 100), PointF(3, 4));
    RectF rect(1, 2, 3, 4);
    art.TextRectToFrame(rect);
    EXPECT_EQ(rect, RectF(1, 2, 3, 4));
    // One axis without extent: every point lies at the start of that axis, nothing is infinite.
    art.NaturalWidth = 0.0f;
    art.NaturalHeight = 50.0f;
    const PointF p = art.TextPointToFrame(PointF(7, 25), 0, 0, 100, 100);
    EXPECT_FLOAT_EQ(p.X, 5.0f);
    EXPECT_FLOAT_EQ(p.Y, 50.0f);
}

TEST(CArtfontFrameTest, RectanglesMapWithoutMargins)
{
    CArtfont art;
    art.Frame = RectF(10, 20, 200, 100);
    art.NaturalWidth = 100.0f;
    art.NaturalHeight = 50.0f;
    RectF rect(10, 5, 20, 10);
    art.TextRectToFrame(rect);
    EXPECT_EQ(rect, RectF(30, 30, 40, 20));
    art.FrameRectToText(rect);
    EXPECT_EQ(rect, RectF(10, 5, 20, 10));
    // A mirrored frame is not taken back.
    art.Frame.Width = -200;
    art.FrameRectToText(rect);
    EXPECT_EQ(rect, RectF(10, 5, 20, 10));
}

TEST(CArtfontPathTest, WithoutAPathOrFittingPointsGoIntoTheFrame)
{
    CArtfont art;
    art.Frame = RectF(0, 0, 200, 100);
    art.NaturalWidth = 100.0f;
    art.NaturalHeight = 50.0f;
    const PointF inFrame = art.TextPointToFrame(PointF(40, 20), 0, 0, 200, 100);
    ExpectNear(art.MapPointToPath(20, PointF(40, 20), PointF(30, 0)), inFrame);
    art.OutlineElements.Add(Line(PointF(0, 50), PointF(200, 50), art.Frame));
    art.OutlineLayout = 1;
    art.FitToFrame = FALSE;
    ExpectNear(art.MapPointToPath(20, PointF(40, 20), PointF(30, 0)),
               art.TextPointToFrame(PointF(40, 20), 0, 0, 200, 100));
}

TEST(CArtfontPathTest, OnePathPlacesEachCharacterAtItsCentre)
{
    CArtfont art;
    art.Frame = RectF(0, 0, 200, 100);
    art.NaturalWidth = 100.0f; // the path is 200 long: K = 2
    art.NaturalHeight = 50.0f;
    art.OutlineLayout = 1;
    art.OutlineElements.Add(Line(PointF(0, 80), PointF(200, 80), art.Frame));
    const float baseline = 1.07f * 50.0f;
    const PointF cell(0, 0);
    // The character at x 0 with advance 20 sits at distance 10 x K.
    ExpectNear(art.MapPointToPath(20, PointF(10, baseline), cell), PointF(20, 80));
    // 5 units right of the centre: 5 x K further along the path.
    ExpectNear(art.MapPointToPath(20, PointF(15, baseline), cell), PointF(30, 80));
    // 10 units above the baseline: 10 x K off the path along its normal.
    ExpectNear(art.MapPointToPath(20, PointF(10, baseline - 10), cell), PointF(20, 60));
    // Layout 3 (a freehand path) places the same way.
    art.OutlineLayout = 3;
    ExpectNear(art.MapPointToPath(20, PointF(15, baseline), cell), PointF(30, 80));
    // Any other layout value puts everything at the design origin.
    art.OutlineLayout = 0;
    ExpectNear(art.MapPointToPath(20, PointF(15, baseline), cell), PointF(0, 0));
}

TEST(CArtfontPathTest, OnePathTurnsCharactersWithThePath)
{
    CArtfont art;
    art.Frame = RectF(0, 0, 300, 400);
    art.NaturalWidth = 250.0f; // a 3-4-5 path of length 500: K = 2
    art.NaturalHeight = 40.0f;
    art.OutlineLayout = 1;
    art.OutlineElements.Add(Line(PointF(0, 0), PointF(300, 400), art.Frame));
    const float baseline = 1.07f * 40.0f;
    // Centre at distance 50 x 2 = 100 along the path: (60, 80); the normal there is (-0.8, 0.6).
    const PointF cell(40, 0);
    ExpectNear(art.MapPointToPath(20, PointF(50, baseline), cell), PointF(60, 80));
    // One unit right of the centre: 2 units along the path, (0.6, 0.8).
    ExpectNear(art.MapPointToPath(20, PointF(51, baseline), cell), PointF(61.2f, 81.6f));
    // One unit below the baseline: 2 units along the normal.
    ExpectNear(art.MapPointToPath(20, PointF(50, baseline + 1), cell), PointF(58.4f, 81.2f));
}

TEST(CArtfontPathTest, TwoPathsInterpolateBetweenThem)
{
    CArtfont art;
    art.Frame = RectF(0, 0, 200, 100);
    art.NaturalWidth = 100.0f;
    art.NaturalHeight = 50.0f;
    art.OutlineLayout = 2;
    art.OutlineElements.Add(Line(PointF(0, 0), PointF(200, 0), art.Frame));
    art.OutlineElements.Add(Line(PointF(0, 100), PointF(200, 100), art.Frame));
    // Start gap 100 per mille: 10 of the 200 at the start, 180 for the text; the gap between the paths
    // 100 per mille: 5 of the 100 at the top.
    struct Case
    {
        PointF text;
        PointF page;
    } cases[] = {
        {PointF(0, 0), PointF(10, 5)},
        {PointF(50, 25), PointF(100, 50)},
        {PointF(100, 50), PointF(190, 95)},
    };
    for (const Case& c : cases)
        ExpectNear(art.MapPointToPath(20, c.text, PointF(0, 0)), c.page);

    // The second path may differ in length and shape: each gives its own point at the same share.
    art.OutlineElements.SetAt(1, Line(PointF(100, 100), PointF(200, 100), art.Frame));
    ExpectNear(art.MapPointToPath(20, PointF(50, 25), PointF(0, 0)), PointF(125, 50));
}

TEST(CArtfontPathTest, PathPlacementWithoutAMeasuredBlockStaysAtTheCell)
{
    CArtfont art;
    art.Frame = RectF(0, 0, 200, 100);
    art.OutlineLayout = 1;
    art.OutlineElements.Add(Line(PointF(0, 50), PointF(200, 50), art.Frame));
    ExpectNear(art.MapPointToPath(20, PointF(15, 4), PointF(12, 3)), PointF(12, 3));
}

// Glyph points: identity text-to-page mapping (frame = natural size, no margins).
class GlyphPointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        art.NaturalWidth = 200.0f;
        art.NaturalHeight = 100.0f;
        art.Frame = RectF(0, 0, 200, 100);
        art.MarginStart = art.MarginEnd = 0;
        metrics.gmBlackBoxX = 10;
        metrics.gmBlackBoxY = 20;
        metrics.gmptGlyphOrigin = POINT{1, 18};
        metrics.gmCellIncX = 14;
    }
    static POINTFX Fixed(double x, double y) { return POINTFX{DoubleToFixed(x), DoubleToFixed(y)}; }

    CArtfont art;
    GLYPHMETRICS metrics;
};

TEST_F(GlyphPointTest, BaselineAtEightyFivePercentOfTheLine)
{
    ExpectNear(art.MapGlyphPointToPath(metrics, 30, FALSE, FALSE, Fixed(2.5, -12.25), 40, 50, 10),
               PointF(52.5f, 10 - 12.25f + 34));
}

TEST_F(GlyphPointTest, SameHeightScalesToTheReference)
{
    // B = 0.85 x 30 / 20 = 1.275
    const float b = 1.275f;
    ExpectNear(art.MapGlyphPointToPath(metrics, 30, FALSE, TRUE, Fixed(2, -10), 40, 50, 10),
               PointF(52, 10 + b * -10 + 34 - 18 * b));
}

TEST_F(GlyphPointTest, QuarterTurnOnlyInVerticalText)
{
    ExpectNear(art.MapGlyphPointToPath(metrics, 30, TRUE, FALSE, Fixed(3, -5), 40, 50, 10),
               PointF(53, 10 - 5 + 34));
    art.TextDirection = 2;
    ExpectNear(art.MapGlyphPointToPath(metrics, 30, TRUE, FALSE, Fixed(3, -5), 40, 50, 10),
               PointF(50 - 5 + 20, 10 - 3 + 40));
}

TEST_F(GlyphPointTest, UnmeasuredBlockGivesTheCellOrigin)
{
    art.NaturalWidth = art.NaturalHeight = 0.0f;
    ExpectNear(art.MapGlyphPointToPath(metrics, 30, FALSE, FALSE, Fixed(3, -5), 40, 50, 10), PointF(50, 10));
}

TEST(CArtfontGlyphOutlineTest, RealGlyphLandsOnItsBaseline)
{
    const FontFacts a = Facts(MakeFont("Arial", 60), "A");
    ASSERT_FALSE(a.Outline.empty());
    CArtfont art;
    art.NaturalWidth = 300.0f;
    art.NaturalHeight = 100.0f;
    art.Frame = RectF(0, 0, 300, 100);
    art.MarginStart = art.MarginEnd = 0;
    Gdiplus::GraphicsPath path;
    const float lineHeight = 80.0f;
    art.AddGlyphOutline(FALSE, a.Outline.data(), static_cast<DWORD>(a.Outline.size()), a.Glyph, &path,
                        static_cast<int>(LayoutHeightOf(a)), FALSE, 100.0f, lineHeight, 20.0f, 5.0f);
    ASSERT_GT(path.GetPointCount(), 3);
    RectF bounds;
    path.GetBounds(&bounds);
    const float baseline = 5.0f + 0.85f * lineHeight;
    EXPECT_NEAR(bounds.X, 20.0f + a.Glyph.gmptGlyphOrigin.x, 1.0f);
    EXPECT_NEAR(bounds.Width, static_cast<float>(a.Glyph.gmBlackBoxX), 1.0f);
    EXPECT_NEAR(bounds.Height, static_cast<float>(a.Glyph.gmBlackBoxY), 1.0f);
    EXPECT_NEAR(bounds.GetBottom(), baseline, 1.0f); // "A" stands on the baseline
    // A closed figure per contour: "A" has its outer outline and the counter.
    int closed = 0;
    for (BYTE type : path.Types())
        closed += (type & 0x80) != 0 ? 1 : 0;
    EXPECT_EQ(closed, 2);
}

TEST(CArtfontGlyphOutlineTest, DamagedBufferAddsOnlyWholePolygons)
{
    const FontFacts a = Facts(MakeFont("Arial", 60), "A");
    CArtfont art;
    art.NaturalWidth = 300.0f;
    art.NaturalHeight = 100.0f;
    art.Frame = RectF(0, 0, 300, 100);
    std::vector<BYTE> cut(a.Outline.begin(), a.Outline.end() - 5);
    Gdiplus::GraphicsPath path;
    art.AddGlyphOutline(FALSE, cut.data(), static_cast<DWORD>(cut.size()), a.Glyph, &path, 40, FALSE, 100, 80,
                        0, 0);
    int closed = 0;
    for (BYTE type : path.Types())
        closed += (type & 0x80) != 0 ? 1 : 0;
    EXPECT_EQ(closed, 1);
}

} // namespace
