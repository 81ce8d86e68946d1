#include "Calendar/settings/GeometryHelpers.h"

#include <gtest/gtest.h>

namespace
{

constexpr double Pi = 3.14159265359;

TEST(GeometryHelpersTest, DirectionAngles)
{
    struct Case
    {
        float x2, y2;
        double expected;
    };
    const Case cases[] = {
        {0, 5, Pi / 2}, {0, -5, 3 * Pi / 2}, {5, 0, 2 * Pi},       {-5, 0, Pi},         {0, 0, 3 * Pi / 2},
        {5, 5, Pi / 4}, {-5, 5, 3 * Pi / 4}, {-5, -5, 5 * Pi / 4}, {5, -5, 7 * Pi / 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(VectorAngle(0, 0, c.x2, c.y2), c.expected, 1e-9) << c.x2 << "," << c.y2;
        EXPECT_NEAR(VectorAngleF(0, 0, c.x2, c.y2), c.expected, 1e-6) << c.x2 << "," << c.y2;
    }
}

TEST(GeometryHelpersTest, Rotation)
{
    const PointF whole = RotatePoint(0, 0, 10, 0, Pi / 4);
    EXPECT_EQ(whole, PointF(7, 7));
    const PointF exact = RotatePointF(0, 0, Pi / 4, PointF(10, 0));
    EXPECT_NEAR(exact.X, 7.0710678f, 1e-5);
    EXPECT_NEAR(exact.Y, 7.0710678f, 1e-5);
    EXPECT_EQ(RotatePointF(3, 4, 1.0, PointF(3, 4)), PointF(3, 4));
    EXPECT_EQ(RotatePoint(3, 4, 3, 4, 1.0), PointF(3, 4));
    // A quarter turn about an off-origin centre: down the page is +y.
    const PointF turned = RotatePointF(10, 10, Pi / 2, PointF(20, 10));
    EXPECT_NEAR(turned.X, 10, 1e-4);
    EXPECT_NEAR(turned.Y, 20, 1e-4);
}

TEST(GeometryHelpersTest, Bounds)
{
    const PointF single(4, 5);
    EXPECT_EQ(BoundsOfPoints(&single, 1), RectF(4, 5, 6, 6));
    EXPECT_EQ(BoundsOf4Points({0, 0}, {10, 2}, {3, 20}, {-1, 1}), RectF(-1, 0, 11, 20));
    const RectF turned = RotatedRectBounds(0, 0, 20, 10, Pi / 2);
    EXPECT_NEAR(turned.X, 5, 1e-4);
    EXPECT_NEAR(turned.Y, -5, 1e-4);
    EXPECT_NEAR(turned.Width, 10, 1e-4);
    EXPECT_NEAR(turned.Height, 20, 1e-4);
    RectF reversed(10, 10, -4, -6);
    NormalizeRectF(reversed);
    EXPECT_EQ(reversed, RectF(6, 4, 4, 6));
}

TEST(GeometryHelpersTest, AspectFits)
{
    EXPECT_EQ(FitRectFKeepAspect(0, 0, 200, 100, 0, 0, 400, 400), RectF(50, 0, 100, 100));
    EXPECT_EQ(FitRectFKeepAspect(0, 0, -200, 100, 0, 0, 400, 400), RectF(-50, 0, -100, 100));
    EXPECT_EQ(FitRectFKeepAspect(1, 2, 30, 40, 0, 0, 0, 5), RectF(1, 2, 30, 40));
    EXPECT_EQ(FitRectKeepAspect(RECT{0, 0, 200, 100}, RECT{0, 0, 400, 400}), (RECT{50, 0, 150, 100}));
    EXPECT_EQ(FitRectKeepAspect(RECT{200, 100, 0, 0}, RECT{0, 0, 30, 10}), (RECT{0, 17, 200, 83}));
    EXPECT_EQ(FitRectKeepAspect(RECT{0, 0, 50, 60}, RECT{5, 5, 5, 9}), (RECT{0, 0, 50, 60}));
}

TEST(GeometryHelpersTest, TextLines)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"one\r\ntwo", {"one", "two"}},
        {"end\r\n", {"end", ""}},
        {"\r\n\r\n", {"", "", ""}},
        {"a\rb\nc", {"a\rb\nc"}},
        {"日历\r\n宋体", {"日历", "宋体"}},
    };
    for (const Case& c : cases)
    {
        CStringArray lines;
        lines.Add("stale");
        SplitTextLines(c.text, 0, lines);
        ASSERT_EQ(lines.GetSize(), static_cast<int>(c.lines.size())) << c.text;
        for (int i = 0; i < lines.GetSize(); ++i)
            EXPECT_EQ(lines[i], c.lines[static_cast<size_t>(i)]);
        EXPECT_EQ(JoinTextLines(lines), c.text);
    }
    EXPECT_EQ(JoinTextLines(CStringArray()), "");
}

TEST(GeometryHelpersTest, CharacterEnds)
{
    const CString text = "宋a体"; // lead, trail, 'a', lead, trail
    const BOOL expected[] = {FALSE, TRUE, TRUE, FALSE, TRUE, FALSE};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(IsCharEnd(text, i), expected[i]) << i;
}

} // namespace
