/*
 * Works out by hand what GraphicsPath should store for small figures and how Matrix composes and
 * inverts transforms, then compares. The path tests build a path, apply an operation and look at
 * its point types, points, bounds or hit tests. GetBounds and the hit tests leave the path as it
 * is, while Flatten, Widen, Outline and Reverse change it in place, so whatever is checked after
 * one of those describes the changed path.
 */
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Gdiplus;

namespace
{

// Widened to int so that the result compares directly with the literal lists below: 0 starts a
// figure, 1 ends a line, 3 is a Bezier point, and 0x80 is added on the last point of a closed
// figure, so 0x81 is a line point that closes.
std::vector<int> TypesOf(const GraphicsPath& path)
{
    std::vector<int> types;
    for (BYTE t : path.Types())
        types.push_back(t);
    return types;
}

TEST(GraphicsPathTest, FigureConnectionRules)
{
    struct Case
    {
        const char* name;
        std::function<void(GraphicsPath&)> build;
        std::vector<int> types;
    };
    const PointF triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    const Case cases[] = {
        {"line after line connects",
         [](GraphicsPath& p)
         {
             p.AddLine(0, 0, 10, 0);
             p.AddLine(20, 0, 30, 0);
         },
         {0, 1, 1, 1}},
        {"a line starting where the last ended adds no point",
         [](GraphicsPath& p)
         {
             p.AddLine(0, 0, 10, 0);
             // (10, 0) is already the last point, so only (20, 0) is stored: three points instead
             // of four.
             p.AddLine(10, 0, 20, 0);
         },
         {0, 1, 1}},
        {"line after polygon starts a figure",
         [&](GraphicsPath& p)
         {
             // The closing flag sits on the third corner, with no fourth point repeating the
             // first. A closed figure is not continued, so the next line begins with type 0.
             p.AddPolygon(triangle, 3);
             p.AddLine(20, 0, 30, 0);
         },
         {0, 1, 0x81, 0, 1}},
        {"AddPath does not connect",
         [](GraphicsPath& p)
         {
             p.AddLine(0, 0, 10, 0);
             GraphicsPath other;
             other.AddLine(20, 0, 30, 0);
             p.AddPath(&other, FALSE);
         },
         {0, 1, 0, 1}},
        {"AddPath with connect joins by a line",
         [](GraphicsPath& p)
         {
             p.AddLine(0, 0, 10, 0);
             GraphicsPath other;
             other.AddLine(20, 0, 30, 0);
             p.AddPath(&other, TRUE);
         },
         {0, 1, 1, 1}},
        {"Bezier after line connects",
         [](GraphicsPath& p)
         {
             p.AddLine(0, 0, 10, 0);
             p.AddBezier(20, 0, 25, 5, 30, 5, 40, 0);
         },
         {0, 1, 1, 3, 3, 3}},
        {"arc after line connects",
         [](GraphicsPath& p)
         {
             p.AddLine(0, 0, 10, 0);
             p.AddArc(20, 0, 20, 20, 180, 90);
         },
         {0, 1, 1, 3, 3, 3}},
        {"StartFigure separates",
         [](GraphicsPath& p)
         {
             p.AddLine(0, 0, 10, 0);
             p.StartFigure();
             p.AddLine(20, 0, 30, 0);
         },
         {0, 1, 0, 1}},
        {"CloseFigure closes and separates",
         [](GraphicsPath& p)
         {
             p.AddLines(std::vector<PointF>{{0, 0}, {10, 0}, {10, 10}}.data(), 3);
             p.CloseFigure();
             p.AddLine(20, 0, 30, 0);
         },
         {0, 1, 0x81, 0, 1}},
        {"rectangle is closed, line after it is a new figure",
         [](GraphicsPath& p)
         {
             p.AddRectangle(RectF(0, 0, 10, 10));
             p.AddLine(20, 0, 30, 0);
         },
         {0, 1, 1, 0x81, 0, 1}},
        {"ellipse is a closed figure of four Beziers",
         [](GraphicsPath& p) { p.AddEllipse(0, 0, 10, 20); },
         {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x83}},
    };
    for (const Case& c : cases)
    {
        GraphicsPath path;
        c.build(path);
        EXPECT_EQ(TypesOf(path), c.types) << c.name;
    }
}

// Each call gets a shape without extent or an unusable number of points, and must leave the path
// empty. A run of Beziers needs 1 + 3n points, so 4 or 7 would do and 5 does not; a polygon needs
// at least three; the pie must not leave even its centre behind.
TEST(GraphicsPathTest, DegenerateInputAddsNothing)
{
    const PointF two[2] = {{0, 0}, {10, 10}};
    const PointF five[5] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    const std::vector<std::function<void(GraphicsPath&)>> adds = {
        [](GraphicsPath& p) { p.AddRectangle(RectF(5, 5, 0, 10)); },
        [](GraphicsPath& p) { p.AddEllipse(RectF(5, 5, 10, 0)); },
        [](GraphicsPath& p) { p.AddArc(RectF(5, 5, 0, 10), 0, 90); },
        [](GraphicsPath& p) { p.AddArc(RectF(5, 5, 10, 10), 30, 0); },
        [&](GraphicsPath& p) { p.AddPolygon(two, 2); },
        [&](GraphicsPath& p) { p.AddBeziers(five, 5); },
        [&](GraphicsPath& p) { p.AddLines(two, 0); },
        [](GraphicsPath& p) { p.AddPie(RectF(0, 0, 0, 0), 0, 90); },
    };
    for (size_t i = 0; i < adds.size(); ++i)
    {
        GraphicsPath path;
        adds[i](path);
        EXPECT_EQ(path.GetPointCount(), 0) << "case " << i;
    }
}

TEST(GraphicsPathTest, ArcRunsClockwiseInDegreesOnTheEllipse)
{
    GraphicsPath path;
    path.AddArc(RectF(0, 0, 200, 100), 0, 90);
    PointF first = path.Points().front(), last = path.Points().back();
    EXPECT_NEAR(first.X, 200, 1e-3);
    EXPECT_NEAR(first.Y, 50, 1e-3);
    // 90 degrees clockwise on a page whose y axis points down is straight down.
    EXPECT_NEAR(last.X, 100, 1e-3);
    EXPECT_NEAR(last.Y, 100, 1e-3);

    // 45 degrees is the direction, not the parameter: the end lies on the diagonal from the centre.
    GraphicsPath diagonal;
    // The end is about (144.7, 94.7), 44.7 from the centre on both axes. Taking 45 degrees as the
    // ellipse's parameter would give (170.7, 85.4), where the two differences are 70.7 and 35.4.
    diagonal.AddArc(RectF(0, 0, 200, 100), 0, 45);
    last = diagonal.Points().back();
    EXPECT_NEAR(last.X - 100, last.Y - 50, 1e-3);
}

TEST(GraphicsPathTest, BoundsWithPenIncludeMiters)
{
    GraphicsPath rect;
    rect.AddRectangle(RectF(10, 10, 100, 50));
    RectF b;
    rect.GetBounds(&b);
    EXPECT_EQ(b, RectF(10, 10, 100, 50));
    Pen pen(Color(Color::Black), 10);
    rect.GetBounds(&b, nullptr, &pen);
    EXPECT_NEAR(b.X, 5, 1e-3);
    EXPECT_NEAR(b.GetRight(), 115, 1e-3);
    EXPECT_NEAR(b.Height, 60, 1e-3);

    // A join whose miter is 5 widths long stays mitred; one of 15 widths (beyond the limit of 10)
    // becomes a bevel.
    struct Case
    {
        double ratio;
        double right;
    } cases[] = {{5.0, 125.0}, {15.0, 100.4}};
    for (const Case& c : cases)
    {
        // The slope of both edges at a join of that ratio (miter length over pen width), its tip
        // at x = 100. The miter reaches half the width times the ratio past the tip: 5 * 5 = 25,
        // hence 125. For 15 it would reach 175, but the bevel adds only 5 / 15, about 0.33, within
        // the tolerance around 100.4.
        const double t = std::tan(std::asin(1.0 / c.ratio));
        const PointF pts[3] = {{0, 0}, {100, REAL(100 * t)}, {0, REAL(200 * t)}};
        GraphicsPath path;
        path.AddLines(pts, 3);
        path.GetBounds(&b, nullptr, &pen);
        EXPECT_NEAR(b.GetRight(), c.right, 0.5) << c.ratio;
    }
    // Bounds after a matrix.
    Matrix m;
    m.Scale(2, 3);
    rect.GetBounds(&b, &m);
    EXPECT_EQ(b, RectF(20, 30, 200, 150));
}

TEST(GraphicsPathTest, PointInPathFollowsFillMode)
{
    GraphicsPath path;
    path.AddRectangle(RectF(0, 0, 100, 100));
    path.AddRectangle(RectF(25, 25, 50, 50));
    EXPECT_TRUE(path.IsVisible(10, 10));
    // The default mode counts crossings: the centre lies in both rectangles, an even count, so it
    // is a hole. Both rectangles run the same way round, so under the winding rule set below the
    // count is 2, not 0, and the centre is filled.
    EXPECT_FALSE(path.IsVisible(50, 50));
    path.SetFillMode(FillModeWinding);
    EXPECT_TRUE(path.IsVisible(50, 50));
    EXPECT_FALSE(path.IsVisible(150, 50));
}

TEST(GraphicsPathTest, PointOnOutlineWithPen)
{
    GraphicsPath path;
    path.AddLine(0, 0, 100, 0);
    Pen pen(Color(Color::Black), 6);
    EXPECT_TRUE(path.IsOutlineVisible(50, 2.5f, &pen));
    EXPECT_FALSE(path.IsOutlineVisible(50, 3.5f, &pen));
    // Flat caps: nothing beyond the ends.
    EXPECT_FALSE(path.IsOutlineVisible(101, 0, &pen));
}

TEST(GraphicsPathTest, FlattenKeepsFiguresAndStaysNearTheCurve)
{
    GraphicsPath path;
    path.AddEllipse(RectF(0, 0, 100, 100));
    path.AddLine(200, 0, 300, 0);
    path.Flatten(nullptr, 0.25f);
    int figures = 0;
    for (size_t i = 0; i < path.Points().size(); ++i)
    {
        const BYTE type = path.Types()[i] & PathPointTypePathTypeMask;
        EXPECT_NE(type, PathPointTypeBezier);
        figures += type == PathPointTypeStart;
        // The last two points are the separate line. The others must lie on the circle of radius
        // 50, within slightly more than the flatness of 0.25.
        if (i < path.Points().size() - 2)
        {
            const PointF p = path.Points()[i];
            EXPECT_NEAR(std::hypot(p.X - 50, p.Y - 50), 50, 0.3);
        }
    }
    EXPECT_EQ(figures, 2);
    // Before flattening the path has 13 + 2 = 15 points, so more than 20 shows that the curves
    // were divided.
    EXPECT_GT(path.GetPointCount(), 20);
    // The ellipse stays closed, the line open.
    EXPECT_TRUE(path.Types()[size_t(path.GetPointCount()) - 3] & PathPointTypeCloseSubpath);
    EXPECT_FALSE(path.Types().back() & PathPointTypeCloseSubpath);
}

TEST(GraphicsPathTest, FlattenCutsFarOffOrNonFiniteCurvesIntoBoundedPieces)
{
    // Damaged documents bring curves whose control points lie anywhere, or nowhere.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        PointF control;
    } cases[] = {
        {"far off", PointF(1e30f, -1e30f)},
        {"infinite", PointF(inf, 0)},
        {"not a number", PointF(nan, nan)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GraphicsPath path;
        // The ends are finite and only the control points are wild, so the curve's size gives no
        // usable piece count. A thousand pieces and the start point make the bound of 1001.
        path.AddBezier(PointF(0, 0), c.control, c.control, PointF(10, 0));
        path.Flatten(nullptr, 0.25f);
        // A curve is cut into at most a thousand pieces.
        EXPECT_LE(path.GetPointCount(), 1001);
    }
}

TEST(GraphicsPathTest, WidenGivesTheStrokeArea)
{
    GraphicsPath path;
    path.AddLine(0, 0, 100, 0);
    Pen pen(Color(Color::Black), 10);
    // From here the path holds the stroke's outline, so bounds and hit tests need no pen: flat
    // caps keep x within 0 to 100, and half the width puts y between -5 and 5.
    path.Widen(&pen);
    RectF b;
    path.GetBounds(&b);
    EXPECT_NEAR(b.X, 0, 1e-3);
    EXPECT_NEAR(b.Y, -5, 1e-3);
    EXPECT_NEAR(b.Width, 100, 1e-3);
    EXPECT_NEAR(b.Height, 10, 1e-3);
    EXPECT_TRUE(path.IsVisible(50, 4));
    EXPECT_FALSE(path.IsVisible(50, 6));
}

TEST(GraphicsPathTest, OutlineIsTheUnionOfTheFilledArea)
{
    GraphicsPath path;
    path.AddRectangle(RectF(0, 0, 20, 20));
    path.AddRectangle(RectF(10, 10, 20, 20));
    EXPECT_FALSE(path.IsVisible(15, 15)); // alternate fill leaves the overlap empty
    path.Outline();
    EXPECT_TRUE(path.IsVisible(15, 15));
    // Set explicitly so that the check does not depend on the mode Outline leaves behind. An
    // overlap still held as two figures would turn into a hole here.
    path.SetFillMode(FillModeAlternate);
    EXPECT_TRUE(path.IsVisible(15, 15)); // no inner edges remain
    EXPECT_TRUE(path.IsVisible(5, 5));
    EXPECT_FALSE(path.IsVisible(25, 5));
    EXPECT_EQ(path.GetPointCount(), 8);
}

TEST(GraphicsPathTest, OutlineLeavesOutFiguresThatEncloseNothing)
{
    // A star of many points squeezed flat: its edges run back and forth over one line. A horizontal and
    // a vertical one beside a rectangle; the outline is the rectangle's.
    for (const bool horizontal : {true, false})
    {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        GraphicsPath path;
        path.AddRectangle(RectF(0, 0, 20, 20));
        std::vector<PointF> flat;
        for (int k = 0; k < 1536; ++k)
        {
            // Over the 1536 steps the angle makes one full turn. Even points swing between 0 and
            // 300 while odd ones stay within 0.15 of 150, so each edge runs to or from the middle
            // of the same line.
            const float along = 150 + 150 * std::cos(k * 3.14159265f / 768) * (k % 2 ? 0.001f : 1.0f);
            flat.push_back(horizontal ? PointF(along, 50) : PointF(50, along));
        }
        path.AddPolygon(flat.data(), int(flat.size()));
        path.Outline();
        RectF b;
        path.GetBounds(&b);
        EXPECT_EQ(b, RectF(0, 0, 20, 20));
        EXPECT_TRUE(path.IsVisible(10, 10));
    }
}

TEST(GraphicsPathTest, ReverseTurnsFiguresAndTheirOrder)
{
    GraphicsPath path;
    path.AddLine(0, 0, 10, 0);
    path.AddBezier(10, 0, 12, 5, 18, 5, 20, 0);
    path.AddRectangle(RectF(100, 100, 10, 10));
    path.Reverse();
    const std::vector<PointF> expected = {{100, 110}, {110, 110}, {110, 100}, {100, 100}, {20, 0},
                                          {18, 5},    {12, 5},    {10, 0},    {0, 0}};
    EXPECT_EQ(path.Points(), expected);
    // A type belongs to the segment ending at its point, so the types are dealt out anew: the
    // curve now comes before the line, and the closing flag moves to (100, 100), the rectangle's
    // new last corner.
    EXPECT_EQ(TypesOf(path), (std::vector<int>{0, 1, 1, 0x81, 0, 3, 3, 3, 1}));
}

TEST(MatrixTest, OrderRotateAtAndInvert)
{
    Matrix m;
    m.Translate(10, 0);
    m.Scale(2, 2); // prepended: scales first
    PointF p(5, 0);
    m.TransformPoints(&p);
    EXPECT_EQ(p, PointF(20, 0));

    Matrix a;
    a.Translate(10, 0);
    a.Scale(2, 2, MatrixOrderAppend); // appended: translates first
    p = PointF(5, 0);
    a.TransformPoints(&p);
    EXPECT_EQ(p, PointF(30, 0));

    Matrix r;
    r.RotateAt(90, PointF(10, 10));
    p = PointF(20, 10);
    r.TransformPoints(&p);
    EXPECT_NEAR(p.X, 10, 1e-4);
    EXPECT_NEAR(p.Y, 20, 1e-4);

    // Invert works in place, so a copy is inverted; r is needed again for the product.
    Matrix inv = r;
    ASSERT_EQ(inv.Invert(), Ok);
    inv.TransformPoints(&p);
    EXPECT_NEAR(p.X, 20, 1e-4);
    EXPECT_NEAR(p.Y, 10, 1e-4);

    Matrix singular(1, 2, 2, 4, 0, 0);
    EXPECT_FALSE(singular.IsInvertible());
    EXPECT_EQ(singular.Invert(), InvalidParameter);

    Matrix product(2, 0, 0, 2, 0, 0);
    product.Multiply(&r, MatrixOrderAppend); // scale, then turn about (10, 10)
    // (10, 5) doubles to (20, 10), which the quarter turn takes to (10, 20).
    p = PointF(10, 5);
    product.TransformPoints(&p);
    EXPECT_NEAR(p.X, 10, 1e-4);
    EXPECT_NEAR(p.Y, 20, 1e-4);
}

} // namespace
