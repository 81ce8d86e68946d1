// The preset polygons: vertices, handles for plain and mirrored targets, drag clamps, drawing limits
// and copies of the rounded rectangle, parallelogram family, pentagon, hexagon, octagon family and star.

#include "Calendar/outlines/CHexagon.h"
#include "Calendar/outlines/COctagon.h"
#include "Calendar/outlines/CParallelQuad.h"
#include "Calendar/outlines/CPentagon.h"
#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/outlines/CStar.h"

#include "OutlineTestSupport.h"

#include <cmath>
#include <memory>

using namespace OutlineTest;

namespace
{

// Each test builds a polygon element, gives it a 300 x 300 design rectangle where it needs one,
// and passes a target rectangle to the element's drawing, handle or drag calls. Parameters such as
// insets and radii are held in design x-units, so the expected values come from scaling between
// the design and the target, including targets with negative width or height. Drawing and dragging
// can both change a parameter: drawing lowers one that is too large, while a drag sets it from the
// cursor and clamps it. The tables create a fresh element per case, so no parameter carries over
// from one case to the next.
class PresetPolygonsTest : public OutlineFixture
{
};

template <typename T> T WithDesign(T element)
{
    // With a 300-unit design square, a 300-wide target has scale 1 and a 600-wide one scale 2, so
    // expected coordinates can be worked out by hand.
    element.DesignRect = RectF(0, 0, 300, 300);
    return element;
}

// The element is taken by non-const reference because AddToPath may write a limited radius or
// inset back into it. Some tests call this helper just for that effect and ignore the points.
std::vector<PointF> Drawn(CFontElement& element, RectF target)
{
    Gdiplus::GraphicsPath path;
    element.AddToPath(&path, target.X, target.Y, target.Width, target.Height);
    return Points(path);
}

// Looks for a point within the tolerance of Near, wherever it stands in the path. This suits
// rounded outlines, whose curve points make a fixed index awkward.
bool Contains(const std::vector<PointF>& points, PointF p)
{
    for (const PointF& q : points)
        if (Near(q, p))
            return true;
    return false;
}

TEST_F(PresetPolygonsTest, PolygonVerticesInDrawingOrder)
{
    // The target is twice as wide as the design square but equally high, so x scales by 2 and y by
    // 1. An element that mixed up the two scales would miss its vertices.
    const RectF target(0, 0, 600, 300);
    struct Case
    {
        const char* Name;
        std::function<std::unique_ptr<CFontElement>()> Make;
        // Expected vertices in design units, in the order drawn. The parallelogram family repeats
        // its first point at the end and the other figures do not, so the number of points is part
        // of the expectation.
        std::vector<PointF> Design;
    };
    auto quad = [](float inset, int variant)
    {
        auto e = std::make_unique<CParallelQuad>(inset);
        e->Variant = variant;
        return e;
    };
    auto octagon = [](float inset, int variant)
    {
        auto e = std::make_unique<COctagon>(inset);
        e->Variant = variant;
        return e;
    };
    // The inset means something different per variant. In the first three quads 60 shifts corners
    // along x; in the diamond 30 lowers the top vertex to y 30 and raises the bottom one to y 270.
    // The star's inner vertices lie at 0.4 x 150 = 60 units from the centre.
    const Case cases[] = {
        {"parallelogram", [&] { return quad(60, 1); }, {{60, 0}, {300, 0}, {240, 300}, {0, 300}, {60, 0}}},
        {"narrow top", [&] { return quad(60, 2); }, {{60, 0}, {240, 0}, {300, 300}, {0, 300}, {60, 0}}},
        {"narrow bottom", [&] { return quad(60, 3); }, {{0, 0}, {300, 0}, {240, 300}, {60, 300}, {0, 0}}},
        {"diamond", [&] { return quad(30, 4); }, {{150, 30}, {300, 150}, {150, 270}, {0, 150}, {150, 30}}},
        {"hexagon",
         [] { return std::make_unique<CHexagon>(75.0f); },
         {{75, 0}, {225, 0}, {300, 150}, {225, 300}, {75, 300}, {0, 150}}},
        // The vertical inset follows the target's aspect: 50 x 600 / 300 = 100 design units.
        {"octagon",
         [&] { return octagon(50, 1); },
         {{50, 0}, {250, 0}, {300, 100}, {300, 200}, {250, 300}, {50, 300}, {0, 200}, {0, 100}}},
        {"cross",
         [&] { return octagon(50, 2); },
         {{50, 0},
          {250, 0},
          {250, 100},
          {300, 100},
          {300, 200},
          {250, 200},
          {250, 300},
          {50, 300},
          {50, 200},
          {0, 200},
          {0, 100},
          {50, 100}}},
        {"four-point star",
         [] { return std::make_unique<CStar>(4, 0.4f); },
         {{300, 150},
          {150 + 60 * std::cos(0.785398f), 150 + 60 * std::sin(0.785398f)},
          {150, 300},
          {150 - 60 * std::cos(0.785398f), 150 + 60 * std::sin(0.785398f)},
          {0, 150},
          {150 - 60 * std::cos(0.785398f), 150 - 60 * std::sin(0.785398f)},
          {150, 0},
          {150 + 60 * std::cos(0.785398f), 150 - 60 * std::sin(0.785398f)}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto element = c.Make();
        element->DesignRect = RectF(0, 0, 300, 300);
        const std::vector<PointF> drawn = Drawn(*element, target);
        // A fatal check, because the loop below indexes the expected list by the drawn count and
        // would read past its end if more points were drawn.
        ASSERT_EQ(drawn.size(), c.Design.size());
        // Design coordinates are turned into target ones here: the hexagon's corner (225, 300) is
        // expected at (450, 300).
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_TRUE(Near(drawn[i], PointF(c.Design[i].X * 2, c.Design[i].Y))) << i;
    }
}

TEST_F(PresetPolygonsTest, PentagonAndFivePointStarStandWithOnePointUp)
{
    // No design rectangle is set because a new pentagon already has the 300 x 300 one, as the copy
    // test confirms.
    CPentagon pentagon;
    const std::vector<PointF> five = Drawn(pentagon, RectF(0, 0, 300, 300));
    ASSERT_EQ(five.size(), 5u);
    // The first vertex stands at -18 degrees and each next one 72 degrees further, so index 4 is
    // at 270 degrees. With y growing downwards that is the top, (150, 0).
    EXPECT_TRUE(Near(five[4], PointF(150, 0)));
    EXPECT_TRUE(Near(five[0], PointF(150 + 150 * std::cos(-0.314159f), 150 + 150 * std::sin(-0.314159f))));

    CStar star = WithDesign(CStar(5, 0.39f));
    const std::vector<PointF> points = Drawn(star, RectF(0, 0, 300, 300));
    ASSERT_EQ(points.size(), 10u);
    EXPECT_TRUE(Contains(points, PointF(150, 0)));
    // Outer and inner vertices alternate 36 degrees apart. Index 1 is the inner one at -18 + 36 =
    // 18 degrees, at a distance of 0.39 x 150 = 58.5 from the centre.
    EXPECT_TRUE(Near(
        points[1], PointF(150 + 0.39f * 150 * std::cos(0.314159f), 150 + 0.39f * 150 * std::sin(0.314159f))));

    // A star without points must leave the path empty.
    CStar none = WithDesign(CStar(0, 0.5f));
    EXPECT_TRUE(Drawn(none, RectF(0, 0, 300, 300)).empty());
}

TEST_F(PresetPolygonsTest, RoundedRectangleCornersAndTheirLimit)
{
    // Radius 0: a plain rectangle, the empty corner arcs add nothing.
    CRoundRectangle square = WithDesign(CRoundRectangle(0));
    const std::vector<PointF> corners = Drawn(square, RectF(0, 0, 300, 300));
    for (PointF corner : {PointF(0, 0), PointF(300, 0), PointF(300, 300), PointF(0, 300)})
        EXPECT_TRUE(Contains(corners, corner));
    // Each point must have at least one coordinate exactly on a side, so a degenerate arc may
    // repeat a corner but not add a point inside.
    for (const PointF& p : corners)
        EXPECT_TRUE((p.X == 0 || p.X == 300) || (p.Y == 0 || p.Y == 300));

    // On a 300 x 600 target the corners stay circular: 30 across in x and in y.
    CRoundRectangle rounded = WithDesign(CRoundRectangle(30));
    const std::vector<PointF> drawn = Drawn(rounded, RectF(0, 0, 300, 600));
    EXPECT_TRUE(Contains(drawn, PointF(30, 0)));
    EXPECT_TRUE(Contains(drawn, PointF(0, 30)));
    // (0, 60) is where the corner would end if the radius were stretched by the vertical scale of
    // 2. Its absence shows that the radius is corrected for the target's aspect.
    EXPECT_FALSE(Contains(drawn, PointF(0, 60)));
    EXPECT_TRUE(Contains(drawn, PointF(270, 600)));

    // A radius beyond half the smaller target side is lowered for good, in design x-units.
    CRoundRectangle large = WithDesign(CRoundRectangle(200));
    Drawn(large, RectF(0, 0, 600, 300));
    // Half the smaller side is 150 target units; divided by the x scale of 600 / 300 = 2 this
    // gives 75.
    EXPECT_FLOAT_EQ(large.CornerRadius, 75);
    CRoundRectangle flat = WithDesign(CRoundRectangle(20));
    // A target without width draws nothing and must leave the radius at 20. Limiting it to half of
    // a zero side would lose the value for later drawings.
    EXPECT_TRUE(Drawn(flat, RectF(0, 0, 0, 300)).empty());
    EXPECT_FLOAT_EQ(flat.CornerRadius, 20);
}

TEST_F(PresetPolygonsTest, OctagonInsetIsLimitedWhenDrawn)
{
    COctagon octagon = WithDesign(COctagon(200));
    Drawn(octagon, RectF(0, 0, 300, 600));
    // The smaller side is the width of 300 at scale 1, so the inset of 200 comes down to 150 and
    // stays there after the drawing.
    EXPECT_FLOAT_EQ(octagon.Inset, 150);
    COctagon concave = WithDesign(COctagon(50));
    concave.Variant = 3;
    const std::vector<PointF> drawn = Drawn(concave, RectF(0, 0, 300, 300));
    EXPECT_TRUE(Near(drawn.front(), PointF(50, 0)));
    EXPECT_TRUE(Contains(drawn, PointF(300, 50)));
    EXPECT_TRUE(Contains(drawn, PointF(250, 300)));
    // A variant number with no figure behind it gives an empty path.
    COctagon unknown = WithDesign(COctagon(50));
    unknown.Variant = 9;
    EXPECT_TRUE(Drawn(unknown, RectF(0, 0, 300, 300)).empty());
}

TEST_F(PresetPolygonsTest, HandleAndTrackForPlainAndMirroredTargets)
{
    struct Case
    {
        const char* Name;
        std::function<std::unique_ptr<CFontElement>()> Make;
        RectF Target;
        PointF Handle, Start, End;
    };
    auto quad = [](int variant)
    {
        auto e = std::make_unique<CParallelQuad>(60.0f);
        e->Variant = variant;
        return e;
    };
    const RectF plain(0, 0, 300, 300);
    // A mirrored target starts at the far edge and has a negative size. Design y 0 maps to 300 and
    // y 300 to 0; in flipX, design x 60 maps to 300 - 60 = 240.
    const RectF flipY(0, 300, 300, -300);
    const RectF flipX(300, 0, -300, 300);
    // The handle stands outside the edge it belongs to, 8 units below or 14 above, whichever way
    // the target is mirrored. The diamond's sits at its bottom vertex (150, 240) plus (14, 8), the
    // star's at its inner radius, 150 - 60 + 8 = 98. Start and End are the track's ends in target
    // coordinates.
    const Case cases[] = {
        {"round",
         [] { return std::make_unique<CRoundRectangle>(30.0f); },
         plain,
         {30, 308},
         {0, 150},
         {150, 300}},
        {"round flipped",
         [] { return std::make_unique<CRoundRectangle>(30.0f); },
         flipY,
         {30, -14},
         {0, 150},
         {150, 0}},
        {"parallelogram", [&] { return quad(1); }, plain, {60, -14}, {0, 0}, {300, 0}},
        {"parallelogram flipped", [&] { return quad(1); }, flipY, {60, 308}, {0, 300}, {300, 300}},
        {"narrow top", [&] { return quad(2); }, plain, {60, -14}, {0, 0}, {150, 0}},
        {"narrow bottom", [&] { return quad(3); }, plain, {60, 308}, {0, 0}, {150, 0}},
        {"narrow bottom flipped", [&] { return quad(3); }, flipY, {60, -14}, {0, 300}, {150, 300}},
        {"diamond", [&] { return quad(4); }, plain, {164, 248}, {150, 150}, {150, 300}},
        {"hexagon", [] { return std::make_unique<CHexagon>(60.0f); }, plain, {60, -14}, {0, 0}, {150, 0}},
        {"hexagon flipped",
         [] { return std::make_unique<CHexagon>(60.0f); },
         flipY,
         {60, 308},
         {0, 300},
         {150, 300}},
        {"octagon mirrored in x",
         [] { return std::make_unique<COctagon>(60.0f); },
         flipX,
         {240, -14},
         {300, 0},
         {150, 0}},
        {"star", [] { return std::make_unique<CStar>(5, 0.4f); }, plain, {98, 150}, {0, 0}, {150, 0}},
        {"star mirrored",
         [] { return std::make_unique<CStar>(5, 0.4f); },
         flipX,
         {202, 150},
         {300, 0},
         {150, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto element = c.Make();
        element->DesignRect = RectF(0, 0, 300, 300);
        // Each array starts with a dummy point to show that GetAdjustHandles appends to what is
        // there. The element's own handle is therefore at index 1.
        CPointFArray handles{{-1, -1}}, starts{{-1, -1}}, ends{{-1, -1}};
        EXPECT_TRUE(element->GetAdjustHandles(handles, starts, ends, c.Target.X, c.Target.Y, c.Target.Width,
                                              c.Target.Height));
        ASSERT_EQ(handles.GetSize(), 2);
        EXPECT_TRUE(Near(handles[1], c.Handle));
        EXPECT_TRUE(Near(starts[1], c.Start));
        EXPECT_TRUE(Near(ends[1], c.End));

        // With handles switched off the call returns false and must append nothing, so the arrays
        // keep their two entries.
        element->HandlesEnabled = FALSE;
        EXPECT_FALSE(element->GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
        EXPECT_EQ(handles.GetSize(), 2);
    }
    // The pentagon has no adjustable parameter and so reports no handle.
    CPentagon pentagon;
    CPointFArray handles, starts, ends;
    EXPECT_FALSE(pentagon.GetAdjustHandles(handles, starts, ends, 0, 0, 300, 300));
}

TEST_F(PresetPolygonsTest, DragSetsTheClampedParameter)
{
    struct Case
    {
        const char* Name;
        std::function<std::unique_ptr<CFontElement>()> Make;
        RectF Target;
        PointF Cursor;
        std::function<float(const CFontElement&)> Value;
        float Expected;
    };
    auto quad = [](int variant)
    {
        auto e = std::make_unique<CParallelQuad>(60.0f);
        e->Variant = variant;
        return e;
    };
    // The pointer casts give null for another class, so the chain tries one after the other. The
    // last cast is to a reference and throws if the element is none of the three.
    auto inset = [](const CFontElement& e)
    {
        if (auto* q = dynamic_cast<const CParallelQuad*>(&e))
            return q->Inset;
        if (auto* h = dynamic_cast<const CHexagon*>(&e))
            return h->Inset;
        return dynamic_cast<const COctagon&>(e).Inset;
    };
    auto radius = [](const CFontElement& e) { return dynamic_cast<const CRoundRectangle&>(e).CornerRadius; };
    auto ratio = [](const CFontElement& e) { return dynamic_cast<const CStar&>(e).InnerRatio; };
    auto round = [] { return std::make_unique<CRoundRectangle>(30.0f); };
    auto hexagon = [] { return std::make_unique<CHexagon>(60.0f); };
    auto octagon = [] { return std::make_unique<COctagon>(60.0f); };
    auto star = [] { return std::make_unique<CStar>(5, 0.5f); };
    const RectF wide(100, 0, 600, 300);
    // In the wide target a cursor x maps to (x - 100) / 2 design units: 140 gives a radius of 20,
    // and 400 gives 150, which the height limits to 75. The diamond reads y from the bottom, 300 -
    // 240 = 60. The star measures from the centre: 160 is design x 30, so the ratio is (150 - 30)
    // / 150 = 0.8, and its lower bound is 0.02.
    const Case cases[] = {
        {"round", round, wide, {140, 0}, radius, 20},
        {"round beyond half the smaller side", round, wide, {400, 0}, radius, 75},
        {"round left of the edge", round, wide, {50, 0}, radius, 0},
        {"parallelogram left of the edge", [&] { return quad(1); }, wide, {50, 0}, inset, 0},
        {"parallelogram past the right edge", [&] { return quad(1); }, wide, {900, 0}, inset, 300},
        {"narrow top past the right edge", [&] { return quad(2); }, wide, {900, 0}, inset, 150},
        {"narrow bottom inside", [&] { return quad(3); }, wide, {160, 0}, inset, 30},
        {"diamond", [&] { return quad(4); }, wide, {0, 240}, inset, 60},
        {"diamond above the middle", [&] { return quad(4); }, wide, {0, 10}, inset, 150},
        {"diamond in a flipped target",
         [&] { return quad(4); },
         RectF(0, 300, 300, -300),
         {0, 60},
         inset,
         60},
        {"hexagon", hexagon, wide, {1000, 0}, inset, 150},
        {"octagon limited by the height", octagon, wide, {400, 0}, inset, 75},
        {"parallelogram in a mirrored target",
         [&] { return quad(1); },
         RectF(300, 0, -300, 300),
         {250, 0},
         inset,
         50},
        {"star at the left edge", star, wide, {100, 0}, ratio, 1},
        {"star past the middle", star, wide, {600, 0}, ratio, 0.02f},
        {"star inside", star, wide, {160, 0}, ratio, 0.8f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto element = c.Make();
        element->DesignRect = RectF(0, 0, 300, 300);
        // The preview draws the dragged shape and leaves the element alone.
        auto untouched = element->Clone();
        Gdiplus::GraphicsPath preview;
        element->AddAdjustedPath(&preview, c.Target.X, c.Target.Y, c.Target.Width, c.Target.Height,
                                 c.Cursor.X, c.Cursor.Y, 0, 0, 0);
        EXPECT_GT(preview.GetPointCount(), 0);
        EXPECT_FLOAT_EQ(c.Value(*element), c.Value(*untouched));

        // The same cursor as in the preview, now committed. It comes last because it changes the
        // element.
        element->ApplyAdjust(c.Target.X, c.Target.Y, c.Target.Width, c.Target.Height, c.Cursor.X, c.Cursor.Y,
                             0, 0, 0);
        EXPECT_NEAR(c.Value(*element), c.Expected, 1e-4f);
    }
}

TEST_F(PresetPolygonsTest, ZeroSizedTargetsKeepTheParametersFinite)
{
    CStar star = WithDesign(CStar(5, 0.5f));
    // The cursor is converted by dividing by the target's size, so a zero side could give an
    // infinite or undefined ratio that would then stay in the element.
    star.ApplyAdjust(0, 0, 0, 300, 10, 10, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(star.InnerRatio));
    COctagon octagon = WithDesign(COctagon(20));
    octagon.ApplyAdjust(0, 0, 0, 0, 10, 10, 0, 0, 0);
    // Drawing applies its own limit with the target's aspect, so the inset must stay finite
    // through a zero height here too, after the drag in an empty target.
    Drawn(octagon, RectF(0, 0, 300, 0));
    EXPECT_TRUE(std::isfinite(octagon.Inset));
    CRoundRectangle round = WithDesign(CRoundRectangle(20));
    round.ApplyAdjust(0, 0, 0, 0, 10, 10, 0, 0, 0);
    // A drag in an empty target gives a radius of exactly 0, unlike drawing at zero width, which
    // keeps the old one.
    EXPECT_EQ(round.CornerRadius, 0);
    CParallelQuad diamond = WithDesign(CParallelQuad(20));
    // Variant 4 takes its inset from the cursor's y, so here the zero height is the critical side.
    diamond.Variant = 4;
    diamond.ApplyAdjust(0, 0, 300, 0, 10, 10, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(diamond.Inset));
}

TEST_F(PresetPolygonsTest, CopiesCarryTheirParametersAndOnlyTheStarKeepsTheFigureMode)
{
    CStar star(8, 0.765f);
    star.FigureMode = 15;
    star.Side = 2;
    star.HandlesEnabled = FALSE;
    const auto starCopy = star.Clone();
    EXPECT_EQ(starCopy->FigureMode, 15);
    // Side is not carried over: the copy has 1 although the source was set to 2.
    EXPECT_EQ(starCopy->Side, 1);
    EXPECT_EQ(starCopy->HandlesEnabled, 0);
    EXPECT_EQ(static_cast<CStar*>(starCopy.get())->PointCount, 8);

    CHexagon hexagon(75);
    hexagon.FigureMode = 15;
    hexagon.TrackEnd = PointF(3, 4);
    const auto hexagonCopy = hexagon.Clone();
    // The source had 15, but the copy of a hexagon comes out with 10. Code that clones such an
    // element and needs its mode has to set it again.
    EXPECT_EQ(hexagonCopy->FigureMode, 10);
    EXPECT_EQ(hexagonCopy->TrackEnd, PointF(3, 4));
    EXPECT_FLOAT_EQ(static_cast<CHexagon*>(hexagonCopy.get())->Inset, 75);

    COctagon octagon(50);
    octagon.Variant = 3;
    // The copy returned by Clone lives until the end of the full expression, long enough to read
    // its Variant in place.
    EXPECT_EQ(static_cast<COctagon*>(octagon.Clone().get())->Variant, 3);
    CParallelQuad quad(10);
    quad.Variant = 4;
    EXPECT_EQ(dynamic_cast<CParallelQuad&>(*quad.Clone()).Variant, 4);
    EXPECT_EQ(CPentagon().Clone()->DesignRect, RectF(0, 0, 300, 300));
}

} // namespace
