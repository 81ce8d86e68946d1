#include "GraphicsTestSupport.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/HatchBrush.h"
#include "platform/graphics/LinearGradientBrush.h"
#include "platform/graphics/PathGradientBrush.h"
#include "platform/graphics/SolidBrush.h"
#include "platform/graphics/TextureBrush.h"

#include <cstring>
#include <vector>

using namespace Gdiplus;

namespace
{

constexpr ARGB Red = 0xFFFF0000, Blue = 0xFF0000FF, Lime = 0xFF00FF00, White = 0xFFFFFFFF, Black = 0xFF000000;

TEST(BrushTest, SolidKeepsAlphaOverTransparentWhite)
{
    Bitmap b = Canvas(10, 10);
    {
        Graphics g(&b);
        SolidBrush brush(Color(178, 10, 200, 30));
        g.FillRectangle(&brush, 0, 0, 5, 10);
    }
    EXPECT_TRUE(Near(b.Pixel(2, 5), Color::MakeARGB(178, 10, 200, 30), 1));
    EXPECT_EQ(b.Pixel(7, 5), 0x00FFFFFFu);
}

TEST(BrushTest, HatchPatternsSitOnTheDeviceGrid)
{
    struct Case
    {
        HatchStyle style;
        int foreCount; // foreground pixels of the 8 x 8 tile
        std::vector<std::pair<int, int>> fore;
        std::vector<std::pair<int, int>> back;
    };
    const Case cases[] = {
        {HatchStyleHorizontal, 8, {{0, 0}, {7, 0}}, {{0, 1}}},
        {HatchStyleVertical, 8, {{0, 0}, {0, 7}}, {{1, 0}}},
        {HatchStyleForwardDiagonal, 8, {{0, 0}, {3, 3}, {7, 7}}, {{1, 0}, {7, 0}}},
        {HatchStyleBackwardDiagonal, 8, {{7, 0}, {0, 7}, {4, 3}}, {{0, 0}}},
        {HatchStyleDiagonalCross, 16, {{0, 0}, {7, 0}, {3, 4}}, {{1, 0}}},
        {HatchStyle05Percent, 3, {{0, 0}}, {{1, 1}, {2, 2}}},
        {HatchStyle50Percent, 32, {{0, 0}, {1, 1}}, {{1, 0}, {0, 1}}},
        {HatchStyleLargeCheckerBoard, 32, {{0, 0}, {3, 3}, {4, 4}}, {{4, 0}, {0, 4}}},
    };
    for (const Case& c : cases)
    {
        Bitmap b = Canvas(16, 16);
        {
            Graphics g(&b);
            // The pattern ignores the world transform: it stays anchored at device pixel (0, 0).
            g.TranslateTransform(3, 5);
            g.ScaleTransform(2, 2);
            HatchBrush brush(c.style, Color(Black), Color(White));
            g.FillRectangle(&brush, -2, -3, 10, 10);
        }
        int count = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                count += b.Pixel(x, y) == Black;
                // The next tile repeats it.
                EXPECT_EQ(b.Pixel(x, y), b.Pixel(x + 8, y + 8)) << c.style;
            }
        EXPECT_EQ(count, c.foreCount) << c.style;
        for (auto [x, y] : c.fore)
            EXPECT_EQ(b.Pixel(x, y), Black) << c.style << " at " << x << "," << y;
        for (auto [x, y] : c.back)
            EXPECT_EQ(b.Pixel(x, y), White) << c.style << " at " << x << "," << y;
    }
    // Every style has a pattern of its own.
    for (int s = HatchStyleMin; s <= HatchStyleMax; ++s)
        for (int t = s + 1; t <= HatchStyleMax; ++t)
            EXPECT_NE(std::memcmp(HatchBrush::Pattern(s), HatchBrush::Pattern(t), 8), 0) << s << " " << t;
}

TEST(BrushTest, TextureTilesFromTheWorldOriginWithItsOwnTransform)
{
    Bitmap tile(2, 2);
    tile.SetPixel(0, 0, Color(Red));
    tile.SetPixel(1, 0, Color(Lime));
    tile.SetPixel(0, 1, Color(Blue));
    tile.SetPixel(1, 1, Color(White));
    Bitmap b = Canvas(12, 12);
    {
        Graphics g(&b);
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        g.TranslateTransform(1, 1);
        TextureBrush brush(&tile);
        brush.ScaleTransform(2, 2);
        g.FillRectangle(&brush, -1, -1, 12, 12);
    }
    // World origin is device (1, 1); each texel covers 2 x 2 pixels; the tile repeats every 4.
    EXPECT_EQ(b.Pixel(1, 1), Red);
    EXPECT_EQ(b.Pixel(2, 2), Red);
    EXPECT_EQ(b.Pixel(3, 1), Lime);
    EXPECT_EQ(b.Pixel(1, 3), Blue);
    EXPECT_EQ(b.Pixel(4, 4), White);
    EXPECT_EQ(b.Pixel(5, 5), Red);
    EXPECT_EQ(b.Pixel(0, 0), White); // the tile before the origin
}

// A horizontal gradient over a 200 x 4 bitmap, probed along the middle row.
Bitmap LinearStrip(LinearGradientBrush& brush)
{
    Bitmap b = Canvas(200, 4);
    Graphics g(&b);
    g.FillRectangle(&brush, 0, 0, 200, 4);
    return b;
}

TEST(BrushTest, LinearTwoColourBlendTilesBeyondTheEnds)
{
    LinearGradientBrush brush(PointF(0, 0), PointF(100, 0), Color(Red), Color(Blue));
    const Bitmap b = LinearStrip(brush);
    EXPECT_TRUE(Near(b.Pixel(0, 2), Red, 3));
    EXPECT_TRUE(Near(b.Pixel(50, 2), 0xFF7F0080, 3));
    EXPECT_TRUE(Near(b.Pixel(99, 2), Blue, 4));
    // Wrap mode tile: the ramp starts again at the end point.
    EXPECT_TRUE(Near(b.Pixel(100, 2), Red, 4));
    EXPECT_TRUE(Near(b.Pixel(150, 2), 0xFF7F0080, 3));
    EXPECT_TRUE(Near(brush.ColorAt(PointF(50.5f, 0)), b.Pixel(50, 2), 3));
}

TEST(BrushTest, LinearInterpolatesWithoutPremultiplying)
{
    LinearGradientBrush brush(PointF(0, 0), PointF(100, 0), Color(0, 255, 0, 0), Color(Blue));
    const Bitmap b = LinearStrip(brush);
    // Halfway: half alpha, and red and blue in equal shares (premultiplying would give pure blue).
    EXPECT_TRUE(Near(b.Pixel(50, 2), 0x80800080, 4));
    EXPECT_LE(b.Pixel(0, 2) >> 24, 2u);
}

TEST(BrushTest, LinearBlendFactorsBellAndInterpolationColours)
{
    {
        LinearGradientBrush brush(PointF(0, 0), PointF(100, 0), Color(Black), Color(White));
        const REAL factors[] = {0.0f, 0.3f, 1.0f}, positions[] = {0.0f, 0.5f, 1.0f};
        ASSERT_EQ(brush.SetBlend(factors, positions, 3), Ok);
        const Bitmap b = LinearStrip(brush);
        EXPECT_TRUE(Near(b.Pixel(50, 2), 0xFF4D4D4D, 3)); // 30 % of white
        EXPECT_TRUE(Near(b.Pixel(75, 2), 0xFFA6A6A6, 4)); // 65 %
    }
    {
        LinearGradientBrush brush(PointF(0, 0), PointF(100, 0), Color(Black), Color(White));
        ASSERT_EQ(brush.SetBlendBellShape(0.5f, 1.0f), Ok);
        const Bitmap b = LinearStrip(brush);
        EXPECT_TRUE(Near(b.Pixel(50, 2), White, 3)); // the peak is the second colour
        EXPECT_TRUE(Near(b.Pixel(0, 2), Black, 3));
        EXPECT_TRUE(Near(b.Pixel(99, 2), Black, 6));
        // Rising in between, symmetric about the focus.
        const int left = b.Pixel(25, 2) & 0xFF, right = b.Pixel(74, 2) & 0xFF;
        EXPECT_GT(left, 40);
        EXPECT_LT(left, 215);
        EXPECT_NEAR(left, right, 4);
    }
    {
        LinearGradientBrush brush(PointF(0, 0), PointF(100, 0), Color(Black), Color(Black));
        const Color colors[] = {Color(Red), Color(Lime), Color(Blue)};
        const REAL positions[] = {0.0f, 0.5f, 1.0f};
        ASSERT_EQ(brush.SetInterpolationColors(colors, positions, 3), Ok);
        const Bitmap b = LinearStrip(brush);
        EXPECT_TRUE(Near(b.Pixel(0, 2), Red, 3));
        EXPECT_TRUE(Near(b.Pixel(25, 2), 0xFF808000, 4));
        EXPECT_TRUE(Near(b.Pixel(50, 2), Lime, 4));
        EXPECT_TRUE(Near(b.Pixel(75, 2), 0xFF008080, 4));
    }
    {
        // At most 50 interpolation colours.
        LinearGradientBrush brush(PointF(0, 0), PointF(100, 0), Color(Black), Color(White));
        std::vector<Color> colors(51, Color(Red));
        std::vector<REAL> positions(51);
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = REAL(i) / 50;
        EXPECT_EQ(brush.SetInterpolationColors(colors.data(), positions.data(), 51), InvalidParameter);
        EXPECT_EQ(brush.SetInterpolationColors(colors.data(), positions.data(), 50),
                  InvalidParameter); // ends at 0.98
        positions[49] = 1.0f;
        EXPECT_EQ(brush.SetInterpolationColors(colors.data(), positions.data(), 50), Ok);
    }
}

// A path gradient over the square (0, 0)..(100, 100), filled over a larger area.
Bitmap PathGradientFill(const PathGradientBrush& brush, int size = 120)
{
    Bitmap b = Canvas(size, size);
    Graphics g(&b);
    g.FillRectangle(&brush, 0, 0, REAL(size), REAL(size));
    return b;
}

const PointF Square[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

TEST(BrushTest, PathGradientCentreEdgesAndCorner)
{
    PathGradientBrush brush(Square, 4);
    brush.SetCenterColor(Color(White));
    const Color surround[4] = {Color(Red), Color(Lime), Color(Blue), Color(Black)};
    int count = 4;
    ASSERT_EQ(brush.SetSurroundColors(surround, &count), Ok);
    PointF centre;
    brush.GetCenterPoint(&centre);
    EXPECT_EQ(centre, PointF(50, 50));
    const Bitmap b = PathGradientFill(brush);
    EXPECT_TRUE(Near(b.Pixel(50, 50), White, 6));
    // Edge midpoints: the mean of the edge's two vertex colours (a pixel's centre lies half a pixel
    // inside, so a little of the centre colour shows).
    EXPECT_TRUE(Near(b.Pixel(0, 49), 0xFF808000, 6));  // red to lime, left edge
    EXPECT_TRUE(Near(b.Pixel(49, 99), 0xFF008080, 6)); // lime to blue, bottom edge
    EXPECT_TRUE(Near(b.Pixel(49, 0), 0xFF800000, 6));  // black to red, top edge
    // Halfway from the centre to a vertex.
    EXPECT_TRUE(Near(b.Pixel(75, 75), 0xFF8080FF, 6));
    // Nothing outside the polygon.
    EXPECT_EQ(b.Pixel(110, 50), 0x00FFFFFFu);
    EXPECT_EQ(b.Pixel(50, 110), 0x00FFFFFFu);
}

TEST(BrushTest, PathGradientMovedCentreBlendAndPresetColours)
{
    {
        // From a corner: the centre moved onto P0 with its colour, the others in the second colour.
        PathGradientBrush brush(Square, 4);
        brush.SetCenterColor(Color(Red));
        brush.SetCenterPoint(PointF(0, 0));
        const Color surround[4] = {Color(Red), Color(Blue), Color(Blue), Color(Blue)};
        int count = 4;
        brush.SetSurroundColors(surround, &count);
        const REAL factors[] = {0.0f, 0.3f, 1.0f}, positions[] = {0.0f, 0.5f, 1.0f};
        brush.SetBlend(factors, positions, 3);
        const Bitmap b = PathGradientFill(brush);
        EXPECT_TRUE(Near(b.Pixel(0, 0), Red, 6));
        EXPECT_TRUE(Near(b.Pixel(99, 99), Blue, 6));
        // Halfway to the far corner the blend gives 30 % of the centre colour.
        EXPECT_TRUE(Near(b.Pixel(49, 49), 0xFF4D00B2, 6));
    }
    {
        // Interpolation colours run from the boundary (0) to the centre (1).
        PathGradientBrush brush(Square, 4);
        const Color colors[] = {Color(Black), Color(Red), Color(White)};
        const REAL positions[] = {0.0f, 0.5f, 1.0f};
        brush.SetInterpolationColors(colors, positions, 3);
        const Bitmap b = PathGradientFill(brush);
        EXPECT_TRUE(Near(b.Pixel(50, 50), White, 6));
        EXPECT_TRUE(Near(b.Pixel(24, 50), Red, 8));
        EXPECT_TRUE(Near(b.Pixel(0, 50), Black, 8));
    }
    {
        // Transparency: a transparent centre over transparent white.
        PathGradientBrush brush(Square, 4);
        brush.SetCenterColor(Color(0, 0, 0, 255));
        const Color surround[1] = {Color(Blue)};
        int count = 1;
        brush.SetSurroundColors(surround, &count);
        const Bitmap b = PathGradientFill(brush);
        EXPECT_LE(b.Pixel(50, 50) >> 24, 3u);
        EXPECT_TRUE(Near(b.Pixel(75, 50), 0x800000FF, 6));
        EXPECT_TRUE(Near(b.Pixel(1, 50), Blue, 8));
    }
}

TEST(BrushTest, PathGradientFromATrianglePaintsOnlyInsideAndFollowsTheTransform)
{
    GraphicsPath triangle;
    const PointF pts[3] = {{10, 10}, {90, 10}, {10, 90}};
    triangle.AddPolygon(pts, 3);
    PathGradientBrush brush(&triangle);
    brush.SetCenterColor(Color(Red));
    Bitmap b = Canvas(100, 100);
    {
        Graphics g(&b);
        g.ScaleTransform(0.5f, 0.5f);
        g.FillRectangle(&brush, 0, 0, 200, 200);
    }
    // Scaled by a half: the triangle covers (5, 5), (45, 5), (5, 45).
    EXPECT_TRUE(Near(b.Pixel(5, 5), White, 20));
    EXPECT_EQ(b.Pixel(40, 40), 0x00FFFFFFu); // beyond the hypotenuse
    EXPECT_EQ(b.Pixel(60, 10), 0x00FFFFFFu);
    // The centroid (36.7, 36.7) in world units lands on device (18.3, 18.3).
    EXPECT_TRUE(Near(b.Pixel(18, 18), Red, 30));
}

} // namespace

namespace
{

// Opaque brushes skip keeping the pixels below; a brush that can paint transparent texels keeps them.
TEST(BrushTest, OpaqueBrushesAndTransparentTexels)
{
    Bitmap opaqueTile = Canvas(2, 2, Red);
    Bitmap holedTile = Canvas(2, 2, Red);
    holedTile.SetPixel(1, 1, Color(0x00000000));
    EXPECT_TRUE(TextureBrush(&opaqueTile).Opaque());
    EXPECT_FALSE(TextureBrush(&holedTile).Opaque());
    EXPECT_TRUE(HatchBrush(HatchStyleCross, Color(Red), Color(Blue)).Opaque());
    EXPECT_FALSE(HatchBrush(HatchStyleCross, Color(Red), Color(0x80FFFFFF)).Opaque());
    LinearGradientBrush linear(PointF(0, 0), PointF(10, 0), Color(Red), Color(Blue));
    EXPECT_TRUE(linear.Opaque());
    const Color stops[3] = {Color(Red), Color(0x00FFFFFF), Color(Blue)};
    const REAL positions[3] = {0.0f, 0.5f, 1.0f};
    linear.SetInterpolationColors(stops, positions, 3);
    EXPECT_FALSE(linear.Opaque());
    EXPECT_FALSE(LinearGradientBrush(PointF(0, 0), PointF(10, 0), Color(Red), Color(0x80000000)).Opaque());

    for (const Bitmap* tile : {&opaqueTile, &holedTile})
    {
        Bitmap b = Canvas(8, 8);
        {
            Graphics g(&b);
            g.SetInterpolationMode(InterpolationModeNearestNeighbor);
            TextureBrush brush(tile);
            g.FillRectangle(&brush, 0, 0, 6, 6);
        }
        EXPECT_EQ(b.Pixel(0, 0), Red);
        // Under a transparent texel the transparent white stays white.
        EXPECT_EQ(b.Pixel(3, 3), tile == &opaqueTile ? Red : 0x00FFFFFFu);
        EXPECT_EQ(b.Pixel(7, 7), 0x00FFFFFFu);
    }
}

} // namespace
