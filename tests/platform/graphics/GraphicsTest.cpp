/*
 * Draws through Graphics onto small bitmaps and reads single pixels back, and asks Region and CRgn
 * which points they hold. Each drawing is done in a block of its own, so that the Graphics is gone
 * before the pixels, or the outside painter, are examined. Pixels the drawing must not touch are
 * expected as 0x00FFFFFF, transparent white, which is how a canvas made without a colour starts.
 */
#include "GraphicsTestSupport.h"

#include "platform/graphics/CRgn.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/ImageAttributes.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <vector>

using namespace Gdiplus;

namespace
{

constexpr ARGB Red = 0xFFFF0000, Blue = 0xFF0000FF, Black = 0xFF000000, White = 0xFFFFFFFF;

TEST(GraphicsTest, ExcludeClipsKeepTheOutside)
{
    Bitmap b = Canvas(100, 100);
    {
        Graphics g(&b);
        SolidBrush brush{Color(Red)};
        g.SetClip(RectF(0, 0, 100, 100));
        g.ExcludeClip(RectF(25, 25, 50, 50));
        // The clip stays where it was set when the transform changes afterwards.
        g.TranslateTransform(10, 0);
        // Starts at -10 to cancel the shift, so it covers 0 to 100 on the bitmap. Had the clip
        // moved with the transform, the hole would span 35 to 85 and (80, 50) would stay empty.
        g.FillRectangle(&brush, -10, 0, 100, 100);
    }
    EXPECT_EQ(b.Pixel(10, 10), Red);
    EXPECT_EQ(b.Pixel(50, 50), 0x00FFFFFFu);
    EXPECT_EQ(b.Pixel(80, 50), Red);

    // Exclude with a path, as a picture clipped to the outside of its outline.
    Bitmap c = Canvas(100, 100);
    {
        Graphics g(&c);
        GraphicsPath circle;
        circle.AddEllipse(RectF(20, 20, 60, 60));
        g.SetClip(&circle, CombineModeExclude);
        SolidBrush brush{Color(Blue)};
        g.FillRectangle(&brush, 0, 0, 100, 100);
        g.ResetClip();
        g.FillRectangle(&brush, 95, 95, 5, 5);
    }
    EXPECT_EQ(c.Pixel(50, 50), 0x00FFFFFFu);
    EXPECT_EQ(c.Pixel(22, 22), Blue); // inside the square, outside the circle
    EXPECT_EQ(c.Pixel(5, 50), Blue);
    EXPECT_EQ(c.Pixel(97, 97), Blue);
}

TEST(GraphicsTest, IntersectClipAndSaveRestore)
{
    Bitmap b = Canvas(50, 50);
    {
        Graphics g(&b);
        SolidBrush brush{Color(Red)};
        g.SetClip(RectF(0, 0, 30, 30));
        const GraphicsState state = g.Save();
        g.IntersectClip(RectF(20, 20, 30, 30));
        g.RotateTransform(45);
        g.Restore(state);
        Matrix m;
        g.GetTransform(&m);
        EXPECT_TRUE(m.IsIdentity());
        g.FillRectangle(&brush, 0, 0, 50, 50);
    }
    // Red here shows that Restore undid the intersection, which had left only 20 to 30. (40, 40)
    // stays empty because the clip set before Save is in force again.
    EXPECT_EQ(b.Pixel(5, 5), Red);
    EXPECT_EQ(b.Pixel(40, 40), 0x00FFFFFFu);
}

TEST(GraphicsTest, DrawsThroughAnOutsidePainterAndLeavesItAsItWas)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    painter.translate(10, 10);
    {
        // Coordinates here add to the painter's own shift: the fill covers 10 to 20 of the image
        // and the excluded part 10 to 15. The painter's composition mode, clip and transform have
        // to be back once this Graphics is destroyed, since its owner may go on drawing with it.
        Graphics g(&painter);
        g.SetCompositingMode(CompositingModeSourceCopy);
        g.SetClip(RectF(0, 0, 5, 5), CombineModeExclude);
        SolidBrush brush{Color(Red)};
        g.FillRectangle(&brush, 0, 0, 10, 10);
    }
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(10, 10));
    painter.end();
    EXPECT_EQ(image.pixel(17, 17), Red);
    EXPECT_EQ(image.pixel(12, 12), 0u); // excluded
    EXPECT_EQ(image.pixel(5, 5), 0u);
}

TEST(GraphicsTest, TransformsArePrepended)
{
    Bitmap b = Canvas(60, 60);
    {
        Graphics g(&b);
        SolidBrush brush{Color(Red)};
        g.TranslateTransform(10, 0);
        g.ScaleTransform(2, 2); // acts first
        g.FillRectangle(&brush, 5, 5, 2, 2);
    }
    // 5 * 2 + 10 = 20, so the square covers x 20 to 24 and y 10 to 14; shifting first would put it
    // at x 30.
    EXPECT_EQ(b.Pixel(21, 11), Red);
    EXPECT_EQ(b.Pixel(23, 13), Red);
    EXPECT_EQ(b.Pixel(16, 11), 0x00FFFFFFu);
}

TEST(GraphicsTest, SourceCopyReplacesPixels)
{
    Bitmap b = Canvas(10, 10, Red);
    {
        Graphics g(&b);
        SolidBrush half(Color(128, 0, 0, 255));
        g.FillRectangle(&half, 0, 0, 5, 10);
        g.SetCompositingMode(CompositingModeSourceCopy);
        g.FillRectangle(&half, 5, 0, 5, 10);
    }
    // Half-transparent blue over opaque red leaves 127 (7F) of the red and adds 128 (80) of blue,
    // still opaque. Copying stores the brush's own alpha and colour instead, so nothing of the red
    // remains.
    EXPECT_TRUE(Near(b.Pixel(2, 2), 0xFF7F0080, 2)); // blended
    EXPECT_TRUE(Near(b.Pixel(7, 2), 0x800000FF, 1)); // copied
}

// A 2 x 1 picture: red on the left, blue on the right.
Bitmap RedBlue()
{
    Bitmap p(2, 1);
    p.SetPixel(0, 0, Color(Red));
    p.SetPixel(1, 0, Color(Blue));
    return p;
}

TEST(GraphicsTest, DrawImageMirrorsOnNegativeSizes)
{
    const Bitmap picture = RedBlue();
    struct Case
    {
        // A negative size runs back from the given corner: x 20 with width -20 covers 0 to 20,
        // with the picture's left side at 20. The third case turns the picture upside down, which
        // swaps no colours in a picture one row high.
        RectF dst;
        ARGB left, right;
    } cases[] = {
        {RectF(0, 0, 20, 10), Red, Blue},
        {RectF(20, 0, -20, 10), Blue, Red},
        {RectF(0, 10, 20, -10), Red, Blue},
    };
    for (const Case& c : cases)
    {
        Bitmap b = Canvas(20, 10);
        {
            Graphics g(&b);
            g.SetInterpolationMode(InterpolationModeNearestNeighbor);
            g.DrawImage(&picture, c.dst);
        }
        EXPECT_EQ(b.Pixel(3, 5), c.left);
        EXPECT_EQ(b.Pixel(16, 5), c.right);
    }
}

TEST(GraphicsTest, DrawImageOntoThreePointsAndFromASourceRectangle)
{
    const Bitmap picture = RedBlue();
    Bitmap b = Canvas(20, 30);
    {
        Graphics g(&b);
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        // Turned a quarter clockwise: the top edge runs down the right side.
        const PointF pts[3] = {{20, 0}, {20, 20}, {0, 0}};
        // The points take the picture's top left, top right and bottom left corners. Its width
        // runs down from (20, 0) to (20, 20), so red fills the rows above 10 and blue those from
        // 10 to 20.
        g.DrawImage(&picture, pts, 3);
    }
    EXPECT_EQ(b.Pixel(10, 5), Red);
    EXPECT_EQ(b.Pixel(10, 15), Blue);
    EXPECT_EQ(b.Pixel(10, 25), 0x00FFFFFFu);

    Bitmap s = Canvas(10, 10);
    {
        Graphics g(&s);
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        g.DrawImage(&picture, RectF(0, 0, 10, 10), 1, 0, 1, 1, UnitPixel);
    }
    EXPECT_EQ(s.Pixel(1, 1), Blue);
    EXPECT_EQ(s.Pixel(8, 8), Blue);
}

TEST(GraphicsTest, HighQualityBicubicAveragesWhenShrinking)
{
    Bitmap checker(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            checker.SetPixel(x, y, Color((x + y) % 2 ? White : Black));
    for (InterpolationMode mode : {InterpolationModeHighQualityBicubic, InterpolationModeNearestNeighbor})
    {
        Bitmap b = Canvas(10, 10);
        {
            Graphics g(&b);
            g.SetInterpolationMode(mode);
            g.DrawImage(&checker, RectF(0, 0, 10, 10));
        }
        // The three colours are equal in a grey, so the lowest byte is enough. Each target pixel
        // covers 10 x 10 source pixels, half of them white, averaging about 127.5; nearest
        // neighbour picks a single one, so 0 or 255.
        const int grey = int(b.Pixel(5, 5) & 0xFF);
        if (mode == InterpolationModeHighQualityBicubic)
            EXPECT_NEAR(grey, 128, 12);
        else
            EXPECT_TRUE(grey == 0 || grey == 255);
    }
}

TEST(GraphicsTest, ColourMatrixScalesAlpha)
{
    Bitmap picture(4, 4);
    picture.ClearTo(Color(Red));
    Bitmap b = Canvas(4, 4);
    {
        Graphics g(&b);
        ImageAttributes attributes;
        // Rows are the inputs red, green, blue, alpha and a constant 1; columns are the outputs.
        // Opaque red gives red 1, green 0.2 from the last row (51, hex 33) and alpha 0.5 (hex 80).
        ColorMatrix m = {
            {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0.2f, 0, 0, 1}}};
        attributes.SetColorMatrix(&m);
        g.DrawImage(&picture, RectF(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel, &attributes);
    }
    EXPECT_TRUE(Near(b.Pixel(1, 1), 0x80FF3300, 2));
}

// Lengths of the runs of painted and unpainted pixels along one row, from the first painted one.
std::vector<int> Runs(const Bitmap& b, int y, int count)
{
    // The width is tested before each pixel is read, so a row with nothing painted gives an empty
    // list. Stopping after count runs keeps the rest of the line out of the comparison.
    std::vector<int> runs;
    int x = 0;
    while (x < int(b.GetWidth()) && (b.Pixel(x, y) >> 24) == 0)
        ++x;
    while (x < int(b.GetWidth()) && int(runs.size()) < count)
    {
        const bool painted = (b.Pixel(x, y) >> 24) != 0;
        int n = 0;
        while (x < int(b.GetWidth()) && ((b.Pixel(x, y) >> 24) != 0) == painted)
        {
            ++n;
            ++x;
        }
        runs.push_back(n);
    }
    return runs;
}

TEST(GraphicsTest, DashPatternsScaleWithTheWidth)
{
    struct Case
    {
        DashStyle style;
        REAL width;
        // The style's pattern times the pen's width: a dash is 3 widths, a dot and a gap 1 each,
        // so at width 3 a dash and its gap give 9 and 3.
        std::vector<int> runs;
    } cases[] = {
        {DashStyleDash, 1, {3, 1, 3, 1}},       {DashStyleDot, 1, {1, 1, 1, 1}},
        {DashStyleDashDot, 1, {3, 1, 1, 1, 3}}, {DashStyleDashDotDot, 1, {3, 1, 1, 1, 1, 1, 3}},
        {DashStyleDash, 3, {9, 3, 9, 3}},       {DashStyleDot, 3, {3, 3, 3, 3}},
        {DashStyleDashDot, 3, {9, 3, 3, 3, 9}},
    };
    for (const Case& c : cases)
    {
        Bitmap b = Canvas(100, 20);
        {
            Graphics g(&b);
            Pen pen(Color(Black), c.width);
            pen.SetDashStyle(c.style);
            g.DrawLine(&pen, 0, 10.5f, 100, 10.5f);
        }
        EXPECT_EQ(Runs(b, 10, int(c.runs.size())), c.runs) << c.style << " width " << c.width;
    }
    // Lines narrower than a pixel, also after the world transform, stay one full pixel wide.
    for (auto [width, scale] : {std::pair{0.3f, 1.0f}, std::pair{1.0f, 0.25f}, std::pair{0.0f, 1.0f}})
    {
        Bitmap thin = Canvas(20, 20);
        {
            Graphics g(&thin);
            g.ScaleTransform(scale, scale);
            Pen pen(Color(Black), width);
            // Dividing by the scale cancels the transform: with 0.25 the line is placed at 42 and
            // lands on 10.5, the middle of row 10, so only the pen's width on the bitmap differs
            // between the cases.
            g.DrawLine(&pen, 0, 10.5f / scale, 20 / scale, 10.5f / scale);
        }
        EXPECT_EQ(thin.Pixel(5, 10), Black) << width << " " << scale;
        EXPECT_EQ(thin.Pixel(5, 9), 0x00FFFFFFu) << width << " " << scale;
    }
    // Solid lines of width 3 cover three rows.
    Bitmap b = Canvas(20, 20);
    {
        Graphics g(&b);
        Pen pen(Color(Black), 3);
        g.DrawLine(&pen, 0, 10.5f, 20, 10.5f);
    }
    EXPECT_EQ(b.Pixel(5, 8), 0x00FFFFFFu);
    EXPECT_EQ(b.Pixel(5, 9), Black);
    EXPECT_EQ(b.Pixel(5, 11), Black);
    EXPECT_EQ(b.Pixel(5, 12), 0x00FFFFFFu);
}

TEST(GraphicsTest, RegionCombinations)
{
    Region r(RectF(0, 0, 10, 10));
    r.Union(RectF(20, 0, 10, 10));
    // Cuts the top half of both squares between x 5 and 25, so (7, 2) is out, while (7, 7) below
    // the cut and (27, 2) to its right remain.
    r.Exclude(RectF(5, 0, 20, 5));
    EXPECT_TRUE(r.IsVisible(2, 2));
    EXPECT_FALSE(r.IsVisible(7, 2));
    EXPECT_TRUE(r.IsVisible(7, 7));
    EXPECT_FALSE(r.IsVisible(15, 7));
    EXPECT_TRUE(r.IsVisible(27, 2));
    Region infinite;
    EXPECT_TRUE(infinite.IsInfinite());
    infinite.Exclude(RectF(0, 0, 10, 10));
    EXPECT_FALSE(infinite.IsVisible(5, 5));
    EXPECT_TRUE(infinite.IsVisible(-1000, 5));
}

TEST(CRgnTest, PolygonRegionsFollowTheGdiRule)
{
    // A diamond with vertices truncated from floats, as hit-region callers make them.
    const PointF corners[4] = {{10.9f, 0.2f}, {20.7f, 10.9f}, {10.1f, 20.99f}, {0.8f, 10.5f}};
    POINT pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = POINT{LONG(corners[i].X), LONG(corners[i].Y)};
    EXPECT_EQ(pts[1].x, 20);
    CRgn diamond;
    ASSERT_TRUE(diamond.CreatePolygonRgn(pts, 4, ALTERNATE));
    EXPECT_TRUE(diamond.PtInRegion(10, 10));
    EXPECT_FALSE(diamond.PtInRegion(1, 1));
    EXPECT_FALSE(diamond.PtInRegion(20, 10)); // the right vertex itself is outside
    EXPECT_TRUE(diamond.PtInRegion(1, 10));

    CRgn rect;
    rect.CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(rect.PtInRegion(0, 0));
    EXPECT_TRUE(rect.PtInRegion(9, 9));
    EXPECT_FALSE(rect.PtInRegion(10, 5)); // right and bottom edges are outside

    // Alternate fill: a star drawn in one stroke has an empty centre.
    const POINT star[5] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    CRgn alternate, winding;
    alternate.CreatePolygonRgn(star, 5, ALTERNATE);
    winding.CreatePolygonRgn(star, 5, WINDING);
    // The star's outline winds twice round its centre: an even count is empty under ALTERNATE,
    // while WINDING fills where the count is not 0. The tip at (50, 10) is wound once, so
    // ALTERNATE fills it.
    EXPECT_FALSE(alternate.PtInRegion(50, 50));
    EXPECT_TRUE(winding.PtInRegion(50, 50));
    EXPECT_TRUE(alternate.PtInRegion(50, 10));

    CRgn both;
    EXPECT_EQ(both.CombineRgn(&rect, &diamond, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(1, 1));
    EXPECT_TRUE(both.PtInRegion(12, 12));
    EXPECT_FALSE(both.PtInRegion(16, 16));
    CRgn empty;
    EXPECT_FALSE(empty.PtInRegion(0, 0));

    // A region left out of the drawing, in device units whatever the world transform.
    Bitmap b = Canvas(30, 30);
    {
        Graphics g(&b);
        g.ScaleTransform(3, 3);
        g.SetClip(&diamond, CombineModeExclude);
        SolidBrush brush{Color(Red)};
        // Scaled by 3, the fill covers the whole canvas. The diamond must not be scaled with it:
        // centred on (30, 30) and reaching 30 each way, it would swallow (25, 25) and leave (10,
        // 10) red.
        g.FillRectangle(&brush, 0, 0, 10, 10);
    }
    EXPECT_EQ(b.Pixel(10, 10), 0x00FFFFFFu);
    EXPECT_EQ(b.Pixel(1, 1), Red);
    EXPECT_EQ(b.Pixel(25, 25), Red);
}

} // namespace
