// Rendering of picture objects: pictures drawn by the tests go into the document storage or files, are
// rendered through GetBitmap and probed in the cached bitmap at page points.

#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/DocumentStreams.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/RecordingMessageBox.h"
#include "tests/Calendar/settings/DocumentFixture.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using Gdiplus::ARGB;

namespace
{

// Draws small pictures in flat colours, gives them to CRendImage objects and checks the colours
// that come out at chosen page points. StreamPicture encodes a picture, stores it and sets up an
// object around it; a test then changes the object, calls GetBitmap and reads the cached bitmap
// through PageProbe, with ColourNear allowing for scaling and rounding. Dirty links the steps: a
// test that changes an object already rendered sets it again, or the old cache would be probed.
// Decoded pictures and their budget are shared between objects, so the tests that depend on them
// release or restore that state themselves.
constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Yellow = 0xFFFFFF00;
constexpr QRgb Grey = 0xFF808080, Magenta = 0xFFFF00FF;

// A picture of four coloured quadrants.
QImage Quadrants(int w, int h, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // The halves are whole numbers and the middle pixel belongs to the right or lower side: for 40
    // x 20, columns 0 to 19 are left and 20 to 39 right, rows 0 to 9 top and 10 to 19 bottom.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(
                x, y, y < h / 2 ? (x < w / 2 ? topLeft : topRight) : (x < w / 2 ? bottomLeft : bottomRight));
    return image;
}

QImage Filled(int w, int h, QRgb colour)
{
    // The format has an alpha channel, which the tests need when they fill with 0x00000000 for a
    // transparent picture.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// PNG is lossless, so the decoded pixels have exactly the colours drawn and any deviation found
// later comes from rendering.
std::vector<std::uint8_t> PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

::testing::AssertionResult ColourNear(ARGB actual, QRgb expected, int tolerance = 12)
{
    // Alpha comes first, so that a pixel expected to be transparent is still checked for its alpha
    // before the loop stops at the colour channels.
    const int shifts[4] = {24, 16, 8, 0};
    for (int shift : shifts)
    {
        // A fully transparent pixel has no colour to compare.
        if (shift != 24 && (expected >> 24) == 0)
            break;
        // Each channel is judged alone: with a tolerance of 12, a red of 0xF5 passes for 0xFF (10
        // apart) and 0xF0 fails (15 apart).
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "pixel 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// The cache pixel that lands on the page point when the object is drawn as the canvas draws it: the
// cache fills RenderRect (mirrored by a negative size) turned by Angle about the frame centre.
ARGB PageProbe(const CRendImage& object, float scale, float x, float y)
{
    PointF p(x, y);
    // The cache holds the object unturned, so the page point is turned back by the angle, here in
    // radians, before it is compared with the upright rectangle.
    if (object.Angle != 0.0)
        p = RotatePointF(object.Frame.X + object.Frame.Width / 2, object.Frame.Y + object.Frame.Height / 2,
                         -object.Angle * OUTLINE_PI / 180.0, p);
    // A negative width means that X is the right edge and columns run leftwards. With a RenderRect
    // of (130, 20, -100, 80) at scale 1, page x 60 gives (60 - 130) * -1 = column 70.
    const float sx = object.RenderRect.Width < 0 ? -1.0f : 1.0f,
                sy = object.RenderRect.Height < 0 ? -1.0f : 1.0f;
    // Rounding down keeps a point just outside the rectangle outside: -0.5 becomes column -1,
    // where a plain cast would give 0 and probe the edge pixel.
    const int cx = int(std::floor((p.X - object.RenderRect.X) * scale * sx));
    const int cy = int(std::floor((p.Y - object.RenderRect.Y) * scale * sy));
    // Needs a cached bitmap, which is why the tests assert that GetBitmap gave one before they
    // probe.
    return object.CacheBitmap->Pixel(cx, cy);
}

// Common ground of the rendering tests: the document storage comes from DocumentFixture, and the
// helpers build objects with just the state that a test goes on to change.
class PictureRenderTest : public DocumentFixture
{
protected:
    // A picture object showing the whole image from a stream of the document storage.
    std::unique_ptr<CRendImage> StreamPicture(const QImage& image, RectF frame,
                                              const CString& name = "photo.png")
    {
        // Storing under a name already used replaces the content, so tests can call this for the
        // object and then put other bytes under the same name.
        PutStream(name, PngBytes(image));
        auto object = std::make_unique<CRendImage>();
        object->PictureName = name;
        object->PicStore = STORE_STREAM;
        object->Frame = frame;
        // Source size, crop and bitmap size all start as the pixel size, so one crop unit is one
        // source pixel until a render converts the crop to page units.
        object->SourceWidth = float(image.width());
        object->SourceHeight = float(image.height());
        object->CropRect = RectF(0.0f, 0.0f, float(image.width()), float(image.height()));
        object->CropBase = object->CropRect;
        object->BitmapWidth = float(image.width());
        object->BitmapHeight = float(image.height());
        // A new object has no cached picture that fits these values, so the first GetBitmap must
        // render.
        object->Dirty = TRUE;
        return object;
    }

    // Gives the object a style from which a test switches on only what it needs, such as
    // ShadowType 1, or FillType 1 with LineStyle 0. The object owns the style. Since the first
    // style is the one returned, this is for an object that has none yet.
    static CFontstyle* AddStyle(CRendImage& object)
    {
        object.Styles.Add(std::make_unique<CFontstyle>());
        CFontstyle* style = object.Styles[0];
        style->FillType = -1;
        style->LineStyle = 5;
        style->ShadowType = 0;
        return style;
    }

    // An opaque blue shadow without fade whose offsets of three shadow units move it by 0.3 of the
    // frame height, both ways.
    static void AddBlueShadow(CRendImage& object)
    {
        CFontstyle* style = AddStyle(object);
        style->ShadowType = 1;
        style->ShadowColor = RGB(0, 0, 255);
        style->ShadowTransparency = 0;
        style->ShadowFade = 0;
        // The offset is given in shadow units and not in page units, so the same style moves the
        // shadow by 30 on a frame 100 high and by 60 on one 200 high.
        style->ShadowOffsetX = style->ShadowOffsetY = 3.0f * GetShadowUnit();
    }

    // Records message boxes instead of showing them, so a test can assert that painting stayed
    // silent or that a load gave exactly one message.
    RecordingMessageBox m_boxes;
};

TEST_F(PictureRenderTest, CropShowsTheChosenPartAtEveryScale)
{
    auto object = StreamPicture(Quadrants(40, 20, Red, Green, Blue, Yellow), RectF(10, 10, 60, 60));
    // The crop is the right half of the photo, green over yellow. Its 20 pixels fill 60 page
    // units, so red or blue at a probe would mean that the crop had slipped to the left.
    object->CropRect = RectF(20, 0, 20, 20);
    object->CropBase = object->CropRect;
    for (float scale : {1.0f, 2.5f})
    {
        // The second pass starts from the crop that the first has already converted, so it also
        // shows that the conversion is not applied twice.
        object->Dirty = TRUE;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, scale, nullptr, 0), nullptr);
        // The cache is one pixel larger than the truncated size: 61 at scale 1, and 60 * 2.5 + 1 =
        // 151 at scale 2.5.
        EXPECT_EQ(object->CacheBitmap->GetWidth(), UINT(std::trunc(60 * scale)) + 1);
        EXPECT_TRUE(ColourNear(PageProbe(*object, scale, 25, 20), Green));
        EXPECT_TRUE(ColourNear(PageProbe(*object, scale, 60, 62), Yellow));
        // Page x 15 lies 5 units into the frame, about 1.7 source pixels right of the crop's left
        // edge, so this probe watches the border to the blue quadrant.
        EXPECT_TRUE(ColourNear(PageProbe(*object, scale, 15, 60), Yellow));
    }
    // The crop is kept in page units from the first render on: three units per source pixel.
    EXPECT_FLOAT_EQ(object->CropRect.X, 60.0f);
    EXPECT_FLOAT_EQ(object->CropRect.Width, 60.0f);
    EXPECT_FLOAT_EQ(object->SourceWidth, 120.0f);
    EXPECT_FLOAT_EQ(object->SourceHeight, 60.0f);
    EXPECT_FALSE(object->Dirty);
    EXPECT_FALSE(object->Rendering);
}

// The four quadrants after turning clockwise by quarters and mirroring (bit 0 horizontally, bit 1
// vertically), as a 2 x 2 grid [row][column].
using Grid = std::array<std::array<QRgb, 2>, 2>;
// Gives the expected colours without using the renderer. Turns come before mirrors, and the order
// matters: red, green / blue, yellow turned once and then mirrored horizontally is red, blue /
// green, yellow, while mirroring first gives yellow, green / blue, red.
Grid Oriented(Grid g, int quarters, int flips)
{
    // One clockwise turn brings the bottom left to the top left and the top left to the top right,
    // so red, green / blue, yellow becomes blue, red / yellow, green.
    for (int q = 0; q < quarters; ++q)
        g = Grid{{{g[1][0], g[0][0]}, {g[1][1], g[0][1]}}};
    if (flips & 1)
        g = Grid{{{g[0][1], g[0][0]}, {g[1][1], g[1][0]}}};
    if (flips & 2)
        g = Grid{{g[1], g[0]}};
    return g;
}

TEST_F(PictureRenderTest, QuarterTurnsAndMirrorsEveryOrientation)
{
    const Grid source{{{Red, Green}, {Blue, Yellow}}};
    for (int quarters = 0; quarters < 4; ++quarters)
        for (int flips = 0; flips < 4; ++flips)
        {
            SCOPED_TRACE(::testing::Message() << "turns " << quarters << " flips " << flips);
            // Each orientation starts from a new object, so no crop or cache is carried over from
            // the one before. Picture and frame are square, which keeps the whole picture visible
            // after odd turns.
            auto object = StreamPicture(Quadrants(20, 20, Red, Green, Blue, Yellow), RectF(0, 0, 40, 40));
            object->QuarterTurns = quarters;
            object->FlipFlags = flips;
            ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
            const Grid expected = Oriented(source, quarters, flips);
            // The probes are at 10 and 30 in a frame of 40, the centres of the quadrants, where
            // smoothing along the colour borders cannot reach.
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 2; ++column)
                    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 10.0f + 20 * column, 10.0f + 20 * row),
                                           expected[row][column]))
                        << "quadrant " << row << "," << column;
        }
}

TEST_F(PictureRenderTest, CropAnchorRoundTripsInEveryOrientation)
{
    CRendImage object;
    object.SourceWidth = 300;
    object.SourceHeight = 200;
    object.BitmapWidth = 150;
    object.BitmapHeight = 100;
    // Sixteen steps cover each turn with each pair of mirror bits. Steps 16 and 17 give FlipFlags
    // 4, where neither mirror bit is set, and the round trip must hold there too.
    for (int n = 0; n < 18; ++n)
    {
        object.QuarterTurns = n % 4;
        object.FlipFlags = n / 4;
        PointF point(70, 40);
        // Mode 0 stores the point as the object's anchor and mode 1 reads the anchor back into the
        // point, both under the current orientation.
        object.MapCropAnchor(0, point);
        PointF back;
        object.MapCropAnchor(1, back);
        EXPECT_NEAR(back.X, 70.0f, 1e-3) << n;
        EXPECT_NEAR(back.Y, 40.0f, 1e-3) << n;
    }
    // Unturned the anchor is the point in source pixels; one turn reads the anchor across.
    object.QuarterTurns = 0;
    object.FlipFlags = 0;
    PointF point(70, 40);
    object.MapCropAnchor(0, point);
    // The source is 300 units wide for 150 pixels, two units per pixel, so the point (70, 40) is
    // kept as the anchor (35, 20).
    EXPECT_FLOAT_EQ(object.CropAnchorX, 35.0f);
    EXPECT_FLOAT_EQ(object.CropAnchorY, 20.0f);
    object.QuarterTurns = 1;
    // The anchor (35, 20) stays while the orientation changes. Read after one turn, its y sets x,
    // counted from the right, 300 - 40 = 260, and its x sets y, 70.
    object.MapCropAnchor(1, point);
    EXPECT_FLOAT_EQ(point.X, 300.0f - 2.0f * 20.0f);
    EXPECT_FLOAT_EQ(point.Y, 2.0f * 35.0f);
}

TEST_F(PictureRenderTest, RecentredCropFollowsItsSubjectThroughTurnsAndMirrors)
{
    // A red spot at (45, 10) of a grey 60 x 40 photo; the crop shows 12 x 12 pixels around it.
    QImage photo = Filled(60, 40, Grey);
    for (int y = 7; y < 13; ++y)
        for (int x = 42; x < 48; ++x)
            photo.setPixel(x, y, Red);
    // Starts at 1 because orientation 0 would change nothing between the two renders.
    for (int n = 1; n < 16; ++n)
    {
        SCOPED_TRACE(::testing::Message() << "orientation " << n);
        auto object = StreamPicture(photo, RectF(0, 0, 48, 48));
        object->CropRect = RectF(39, 4, 12, 12);
        object->CropBase = object->CropRect;
        // The first render is made upright, so the crop is already in page units when the photo
        // turns. Twelve pixels fill 48 units, and the spot covers 12 to 36 on both axes.
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        ASSERT_TRUE(ColourNear(PageProbe(*object, 1.0f, 24, 24), Red));
        object->QuarterTurns = n % 4;
        object->FlipFlags = n / 4;
        // Asks the next render to move the crop so that its subject stays in the middle. The
        // request is used up by that render, which leaves -1, so later renders do not shift the
        // crop again.
        object->CropRecenter = 1;
        object->Dirty = TRUE;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 24, 24), Red));
        // Page point (3, 3) is less than one source pixel from the crop's corner, so grey there
        // shows that the crop still has its size and has not closed in on the spot.
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 3, 3), Grey));
        EXPECT_EQ(object->CropRecenter, -1);
        // Crop units per source pixel stay as they were (four page units) whichever way the photo turns.
        EXPECT_FLOAT_EQ(object->SourceWidth / object->BitmapWidth, 4.0f);
        EXPECT_FLOAT_EQ(object->SourceHeight / object->BitmapHeight, 4.0f);
    }
}

TEST_F(PictureRenderTest, LargePhotoRenderedSmallShowsTheSameCrop)
{
    // A JPEG photo needed at a fraction of its size is decoded reduced; the crop stays where it was.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    Quadrants(1600, 800, Red, Green, Blue, Yellow).save(&buffer, "JPG", 95);
    struct Case
    {
        RectF Crop;
        float Scale;
        QRgb Colour;
    };
    // Each of the first three crops lies wholly inside one quadrant, so a crop misplaced by the
    // reduced decoding would bring in another colour. The green one, 900 to 1500 by 50 to 350, is
    // rendered at scale 3 and so needs more pixels than the others.
    const Case cases[] = {{RectF(800, 400, 800, 400), 1.0f, Yellow},
                          {RectF(50, 20, 400, 200), 1.0f, Red},
                          {RectF(900, 50, 600, 300), 3.0f, Green},
                          {RectF(0, 0, 1600, 800), 1.0f, Blue}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "crop x " << c.Crop.X << " scale " << c.Scale);
        auto object = StreamPicture(Filled(1600, 800, Grey), RectF(0, 0, 40, 20), "photo.jpg");
        // Replaces the grey picture that StreamPicture stored under this name. The grey one only
        // supplied the size, and grey in a result would mean that the wrong bytes were decoded.
        PutStream("photo.jpg", {jpeg.begin(), jpeg.end()});
        object->CropRect = object->CropBase = c.Crop;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, c.Scale, nullptr, 0), nullptr);
        // The object keeps the full pixel width even when fewer pixels were decoded; crop units
        // per pixel are derived from it.
        EXPECT_EQ(object->BitmapWidth, 1600.0f);
        const bool whole = c.Crop.Width == 1600;
        for (const PointF& p : {PointF(3, 3), PointF(20, 10), PointF(36, 17)})
            if (!whole || (p.X < 20 && p.Y > 10))
            {
                // JPEG is lossy, so the tolerance is twice the usual one.
                EXPECT_TRUE(ColourNear(PageProbe(*object, c.Scale, p.X, p.Y), c.Colour, 24))
                    << p.X << "," << p.Y;
            }
    }
    auto object = StreamPicture(Filled(1600, 800, Grey), RectF(0, 0, 40, 20), "photo.jpg");
    PutStream("photo.jpg", {jpeg.begin(), jpeg.end()});
    // Mirrored vertically, the lower row comes to the top: blue at the top left and green at the
    // bottom right.
    object->FlipFlags = 2;
    std::unique_ptr<Gdiplus::Bitmap> whole = object->RenderSourceBitmap(80, 40);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(ColourNear(whole->Pixel(10, 10), Blue, 24));
    EXPECT_TRUE(ColourNear(whole->Pixel(70, 30), Green, 24));
}

TEST_F(PictureRenderTest, OutlineKeepsTheInsideOrTheOutside)
{
    struct Case
    {
        int ClipMode;
        QRgb Centre;
        QRgb Corner;
    };
    // The two modes are opposites on the same outline: mode 0 leaves the picture inside it and
    // clears the corners, mode 4 clears the middle and leaves the corners.
    for (const Case& c : {Case{0, Red, 0x00000000}, Case{4, 0x00000000, Red}})
    {
        auto object = StreamPicture(Filled(30, 30, Red), RectF(0, 0, 90, 90));
        object->OutlineElements.Add(CreateShapeByType(450, KIND_PICTURE));
        object->ClipMode = c.ClipMode;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 45, 45), c.Centre)) << c.ClipMode;
        // Two opposite corners are probed, so an outline that is shifted towards one of them is
        // noticed.
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 4, 86), c.Corner)) << c.ClipMode;
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 86, 4), c.Corner)) << c.ClipMode;
    }
}

TEST_F(PictureRenderTest, TransparencyScalesTheAlpha)
{
    for (const auto& [transparency, expected] :
         {std::pair{0, Red}, std::pair{50, 0x7FFF0000u}, std::pair{100, 0x00000000u}})
    {
        auto object = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 40, 40));
        // The value is a percentage: 50 leaves half of 255, about 0x7F. The tolerance of 2 accepts
        // either rounding, and the red channel must stay at 0xFF, since only the alpha is scaled.
        object->Transparency = transparency;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 20), expected, 2)) << transparency;
    }
}

TEST_F(PictureRenderTest, ShadowOffsetsGrowWithTheFrameHeight)
{
    // Only a square at [0.1, 0.3] of the photo is opaque: its shadow shows on the transparent rest.
    QImage photo = Filled(100, 100, 0x00000000);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            photo.setPixel(x, y, Red);
    // The 200 x 100 frame is the one that tells height from width: the shadow moves by 30 there in
    // both directions, not by 60 horizontally.
    for (const RectF& frame : {RectF(0, 0, 100, 100), RectF(0, 0, 200, 200), RectF(0, 0, 200, 100)})
    {
        SCOPED_TRACE(::testing::Message() << "frame " << frame.Width << " x " << frame.Height);
        auto object = StreamPicture(photo, frame);
        AddBlueShadow(*object);
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        const float w = frame.Width, h = frame.Height, d = 0.3f * h;
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 0.2f * w, 0.2f * h), Red));
        // Probes 3 units on either side of the shadow's right edge. For the 200 x 100 frame the
        // edge is at 60 + 30 = 90, so x 87 is blue and 93 is clear.
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 0.3f * w + d - 3, 0.2f * h + d), Blue));
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 0.3f * w + d + 3, 0.2f * h + d), 0x00000000));
        // The same for the lower edge, which in the 200 x 100 frame is at 30 + 30 = 60: y 57 is
        // blue and 63 is clear.
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 0.2f * w + d, 0.3f * h + d - 3), Blue));
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 0.2f * w + d, 0.3f * h + d + 3), 0x00000000));
    }
}

TEST_F(PictureRenderTest, ShadowBeyondTheFrameIsInsideTheRendering)
{
    auto object = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 100, 100));
    AddBlueShadow(*object);
    ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 50, 50), Red));
    // The shadow covers 30 to 130 on both axes, so this point lies outside the frame of 100. It
    // can be probed only if RenderRect has grown beyond the frame to hold the shadow.
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 110, 60), Blue));
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 60, 127), Blue));
    // Below the frame but left of the shadow, which starts at x 30, so the added area must be
    // transparent here.
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 110), 0x00000000));
}

TEST_F(PictureRenderTest, BorderTakesTheFillBrush)
{
    auto object = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 80, 80));
    CFontstyle* style = AddStyle(*object);
    style->FillType = 1;
    style->FillColor = RGB(0, 255, 0);
    style->FillTransparency = 0;
    style->LineStyle = 0;
    style->LineColor = RGB(0, 0, 255);
    // The line is centred on the edge: 8 wide, it covers -4 to 4 on the left side and 76 to 84 at
    // the bottom, so the probes at 1.5 and 78.5 are well inside it.
    style->LineWidth = 8.0f;
    for (float scale : {1.0f, 2.0f})
    {
        object->Dirty = TRUE;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, scale, nullptr, 0), nullptr);
        // The inner half of the line lies on the picture's edge, in the fill's colour, not the line's.
        EXPECT_TRUE(ColourNear(PageProbe(*object, scale, 1.5f, 40), Green));
        EXPECT_TRUE(ColourNear(PageProbe(*object, scale, 40, 78.5f), Green));
        EXPECT_TRUE(ColourNear(PageProbe(*object, scale, 40, 40), Red));
    }
}

TEST_F(PictureRenderTest, BackdropLinesUpWithThePageUnderTheObject)
{
    struct Case
    {
        RectF Frame;
        double Angle;
        float Scale;
    };
    // All four frames cover the page points probed below. The third is the first one mirrored,
    // with its X on the right edge, and the fourth is a square turned by a quarter, so it covers
    // the same area as unturned.
    const Case cases[] = {
        {RectF(30, 20, 100, 80), 0.0, 1.0f},
        {RectF(30, 20, 100, 80), 0.0, 2.0f},
        {RectF(130, 20, -100, 80), 0.0, 1.0f},
        {RectF(20, 20, 100, 100), 90.0, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "frame x " << c.Frame.X << " angle " << c.Angle << " scale " << c.Scale);
        // The page picture at the render's scale: transparent but for a magenta square at (50..70, 40..60).
        QImage page = Filled(int(200 * c.Scale), int(150 * c.Scale), 0x00000000);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the bitmap is made from the page.
        QPainter(&page).fillRect(QRectF(50 * c.Scale, 40 * c.Scale, 20 * c.Scale, 20 * c.Scale),
                                 QColor(Magenta));
        Gdiplus::Bitmap backdrop(page);
        auto object = StreamPicture(Filled(20, 20, Red), c.Frame);
        object->Angle = c.Angle;
        object->BackdropFlag = 1;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, c.Scale, &backdrop, 0), nullptr);
        EXPECT_TRUE(ColourNear(PageProbe(*object, c.Scale, 60, 50), Magenta));
        // Only 4 units from the square's right and upper edges, so a backdrop shifted by more than
        // that to the left or downwards fails here, though the centre might still pass.
        EXPECT_TRUE(ColourNear(PageProbe(*object, c.Scale, 66, 44), Magenta));
        EXPECT_TRUE(ColourNear(PageProbe(*object, c.Scale, 100, 80), Red));
        EXPECT_TRUE(ColourNear(PageProbe(*object, c.Scale, 45, 50), Red));
        // Drawn onto the page, the square lands where the page picture has it.
        Gdiplus::Bitmap drawn(page.width(), page.height());
        {
            // The graphics object lives in its own block and is gone before the bitmap's pixels
            // are read.
            Gdiplus::Graphics g(&drawn);
            object->Draw(&g, c.Scale, &backdrop, FALSE);
        }
        EXPECT_TRUE(ColourNear(drawn.Pixel(int(60 * c.Scale), int(50 * c.Scale)), Magenta));
        EXPECT_TRUE(ColourNear(drawn.Pixel(int(66 * c.Scale), int(44 * c.Scale)), Magenta));
        EXPECT_TRUE(ColourNear(drawn.Pixel(int(100 * c.Scale), int(80 * c.Scale)), Red));

        // Without the flag, or for a resource picture, the page picture takes no part.
        for (int kind : {KIND_PICTURE, KIND_RESPICTURE})
        {
            // Each pass takes away just one condition: an ordinary picture without the flag, then
            // a resource picture with it. Either alone must be enough to keep the backdrop out.
            object->BackdropFlag = kind == KIND_PICTURE ? 0 : 1;
            object->Kind = kind;
            object->Dirty = TRUE;
            ASSERT_NE(object->GetBitmap(0, 0, 0, 0, c.Scale, &backdrop, 0), nullptr);
            EXPECT_TRUE(ColourNear(PageProbe(*object, c.Scale, 60, 50), Red));
        }
    }
}

TEST_F(PictureRenderTest, CacheRendersAgainOnlyWhenDirtyOrRescaled)
{
    auto object = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 40, 40));
    Gdiplus::Bitmap* first = object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(first, nullptr);
    // The copy shares its pixels with the original until one of them is written to, so equal pixel
    // addresses later prove that nothing was drawn in between.
    const Gdiplus::Bitmap snapshot = *first;

    // The source turns blue while the object is not marked dirty. Red in the next probes therefore
    // means that the cache was used.
    PutStream("photo.png", PngBytes(Filled(20, 20, Blue)));
    // Unchanged and at the same scale: the same pixels, still shared with the snapshot, also when the
    // option that word art uses for its text editing is passed.
    for (int option : {0, 1})
    {
        ASSERT_EQ(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, option), first);
        EXPECT_EQ(first->Image().constBits(), snapshot.Image().constBits());
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 20), Red));
    }

    object->Dirty = TRUE;
    ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 20), Blue));
    // Rendering again must not paint into pixels that a copy still shares; the snapshot keeps the
    // old red.
    EXPECT_TRUE(ColourNear(snapshot.Pixel(20, 20), Red));

    PutStream("photo.png", PngBytes(Filled(20, 20, Green)));
    // Dirty stays unset here, so the changed scale alone has to bring about the new render. The
    // cache becomes 40 * 1.5 + 1 = 61 pixels wide.
    ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.5f, nullptr, 0), nullptr);
    EXPECT_EQ(object->CacheBitmap->GetWidth(), 61u);
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.5f, 20, 20), Green));

    // A clone or undo snapshot of the unchanged object shows the same pixels without rendering again.
    std::unique_ptr<CRendImage> clone = object->Clone();
    // The clone has a bitmap object of its own, but the pixels behind it are the same memory, so
    // copying an object costs no second picture.
    ASSERT_EQ(clone->GetBitmap(0, 0, 0, 0, 1.5f, nullptr, 0), clone->CacheBitmap.get());
    EXPECT_EQ(clone->CacheBitmap->Image().constBits(), object->CacheBitmap->Image().constBits());

    // A render that is already running gives nothing.
    object->Rendering = TRUE;
    object->Dirty = TRUE;
    EXPECT_EQ(object->GetBitmap(0, 0, 0, 0, 1.5f, nullptr, 0), nullptr);
    EXPECT_EQ(object->RenderSourceBitmap(10, 10), nullptr);
}

TEST_F(PictureRenderTest, DecodedPicturesFollowTheirSourceStayInTheBudgetAndGoWithTheAlbum)
{
    // A file rewritten under its name, to a picture of the same byte size, is decoded anew.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.png"));
    auto object = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 40, 40));
    object->PictureName = CString(FromQString(path));
    object->PicStore = STORE_FILE;
    for (const QRgb colour : {Red, Blue, Green})
    {
        const std::vector<std::uint8_t> bytes = PngBytes(Filled(20, 20, colour));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        // Closed before rendering, so that all bytes have reached the file when it is read under
        // its name.
        file.close();
        object->Dirty = TRUE;
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 20), colour));
    }

    // Five photos, room for three: the least recently used go, and every photo still renders.
    const size_t photoBytes = 64 * 64 * 4;
    SetDecodedPictureBudget(3 * photoBytes);
    const QRgb colours[5] = {Red, Green, Blue, Yellow, Magenta};
    std::vector<std::unique_ptr<CRendImage>> photos;
    // Going round five photos with room for three means that a photo has been pushed out by the
    // time its turn comes again, so the second round has to decode from the storage once more.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5; ++i)
        {
            if (round == 0)
            {
                CString name;
                name.Format("photo%d.png", i);
                photos.push_back(StreamPicture(Filled(64, 64, colours[i]), RectF(0, 0, 64, 64), name));
            }
            // Without this, the second round would be answered from the object's own cache and
            // never ask for the decoded picture.
            photos[size_t(i)]->Dirty = TRUE;
            ASSERT_NE(photos[size_t(i)]->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
            EXPECT_TRUE(ColourNear(PageProbe(*photos[size_t(i)], 1.0f, 32, 32), colours[i]));
            // More than zero shows that pictures really are kept; otherwise the upper limit would
            // hold trivially.
            EXPECT_GT(DecodedPictureBytes(), 0u);
            EXPECT_LE(DecodedPictureBytes(), 3 * photoBytes);
        }
    // The budget outlasts this test, so the default is put back for whatever runs next.
    SetDecodedPictureBudget(DefaultDecodedPictureBudget());

    // An album that closes gives the decoded pictures back.
    MakeAlbumData().reset();
    EXPECT_EQ(DecodedPictureBytes(), 0u);
}

// An uncompressed 64 x 64 BMP whose top half has the colour over a white bottom half. BMP rows run from
// the bottom up, so two of them agree in size and in their first 4 KB (header and white rows) and differ
// only further in.
std::vector<std::uint8_t> WhiteBottomBmp(QRgb top)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Even at three bytes per pixel, the 32 white rows take 32 * 64 * 3 = 6144 bytes, so the
    // coloured rows begin beyond the first 4096.
    QPainter(&image).fillRect(0, 0, 64, 32, QColor::fromRgb(top));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return {bytes.begin(), bytes.end()};
}

// Overwrites the file without truncating it, so the bytes must be as many as the file already has,
// or the old end would remain. A failed assertion leaves only this function and not the calling
// test.
void WriteFileInPlace(const QString& path, const std::vector<std::uint8_t>& bytes, long modifiedNanoseconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
              qint64(bytes.size()));
    // The time is set after closing, since a write flushed on closing would give the file the
    // current time again.
    file.close();
    // The same second each time, told apart only by its nanoseconds.
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, modifiedNanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A source replaced by a picture of the same byte size that agrees in its first 4 KB shows the new
// pixels, however it was replaced: a name of the document storage that is used again, or a file rewritten
// in the same second.
TEST_F(PictureRenderTest, APictureReplacedUnderItsNameShowsItsNewPixels)
{
    const std::vector<std::uint8_t> redBmp = WhiteBottomBmp(Red), blueBmp = WhiteBottomBmp(Blue);
    // The test means something only if size and first 4 KB really are equal, so both are checked
    // before they are relied on.
    ASSERT_EQ(redBmp.size(), blueBmp.size());
    ASSERT_TRUE(std::equal(redBmp.begin(), redBmp.begin() + 4096, blueBmp.begin()));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.bmp"));
    const CString name = "photo.bmp";
    // Put replaces the red picture with the given bytes in the case's own way; Store says whether
    // the object reads a stream or a file.
    struct Case
    {
        const char* What;
        int Store;
        std::function<void(const std::vector<std::uint8_t>&)> Put;
    };
    const Case cases[] = {
        {"stream replaced under its name", STORE_STREAM,
         [&](const std::vector<std::uint8_t>& bytes) { PutStream(name, bytes); }},
        {"stream removed and its free name used again", STORE_STREAM,
         [&](const std::vector<std::uint8_t>& bytes)
         {
             Storage()->DestroyElement(name);
             // Once the stream is gone its name counts as free, so the unique name must be the old
             // one; with any other name the case would not test reuse.
             const CString reused = MakeUniqueStreamName(Storage(), name);
             ASSERT_EQ(reused, name);
             PutStream(reused, bytes);
         }},
        {"stream renamed onto the name", STORE_STREAM,
         [&](const std::vector<std::uint8_t>& bytes)
         {
             PutStream("incoming.bmp", bytes);
             // The target is removed first so that the name is free for the renamed stream. The
             // new content was never written under the old name.
             Storage()->DestroyElement(name);
             ASSERT_TRUE(Storage()->RenameElement("incoming.bmp", name));
         }},
        {"stream rewritten past its first 4 KB", STORE_STREAM,
         [&](const std::vector<std::uint8_t>& bytes)
         {
             std::unique_ptr<StorageStream> stream = Storage()->OpenStream(name);
             ASSERT_TRUE(stream);
             // Only the part after the first 4096 bytes is written; the beginning and the length
             // of the stream stay as they were.
             ASSERT_TRUE(stream->Seek(4096, StorageStream::begin));
             ASSERT_TRUE(stream->Write(bytes.data() + 4096, ULONG(bytes.size() - 4096)));
         }},
        {"file rewritten in place in the same second", STORE_FILE,
         [&, stamp = 100L](const std::vector<std::uint8_t>& bytes) mutable
         { WriteFileInPlace(path, bytes, stamp += 100); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        // The cases share one name, so pictures decoded for the case before are dropped to give
        // each a fresh start.
        ReleaseDecodedPictures();
        auto object = StreamPicture(Filled(64, 64, Red), RectF(0, 0, 64, 64), name);
        object->PicStore = c.Store;
        if (c.Store == STORE_FILE)
        {
            object->PictureName = CString(FromQString(path));
            // The first write is stamped 100 nanoseconds and the case's replacements 200 and 300,
            // so the whole second never changes.
            WriteFileInPlace(path, redBmp, 100);
        }
        else
            PutStream(name, redBmp);
        // Probes the middle of the coloured half and the middle of the white half, and marks the
        // object dirty so that it has to ask for its source again.
        const auto showsPicture = [&](QRgb colour)
        {
            object->Dirty = TRUE;
            ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
            EXPECT_FALSE(object->SourceUnreadable);
            EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 32, 16), colour));
            EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 32, 48), 0xFFFFFFFF));
        };
        showsPicture(Red);
        // Red returns after blue, so going back to content that was shown before is covered as
        // well.
        for (const QRgb colour : {Blue, Red})
        {
            c.Put(colour == Red ? redBmp : blueBmp);
            showsPicture(colour);
        }
    }
}

TEST_F(PictureRenderTest, UnreadableSourceDrawsAnEmptyFrameAndStaysUnchanged)
{
    QTemporaryDir folder;
    // This stream exists but holds no picture that can be decoded, unlike missing.png, which has
    // no stream at all.
    PutStream("broken.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34});
    struct Case
    {
        CString Name;
        int Store;
    };
    const Case cases[] = {
        {CString(FromQString(folder.filePath(QStringLiteral(u"missing.jpg")))), STORE_FILE},
        {"missing.png", STORE_STREAM},
        // A device is never read as a picture: it would never end.
        {"/dev/zero", STORE_FILE},
        {"broken.jpg", STORE_STREAM},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name.GetString());
        auto object = StreamPicture(Filled(20, 20, Red), RectF(10, 10, 60, 40));
        object->PictureName = c.Name;
        object->PicStore = c.Store;
        // A crop that differs from the whole picture, so that one reset or refitted by the failed
        // render would be noticed.
        object->CropRect = RectF(2, 3, 10, 8);
        object->CropBase = object->CropRect;
        const RectF frame = object->Frame, crop = object->CropRect;
        // A bitmap is still returned: the empty frame is drawn and cached like a picture, and with
        // Dirty cleared the source is not tried again on each painting.
        ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        EXPECT_TRUE(object->SourceUnreadable);
        EXPECT_FALSE(object->Deleted);
        EXPECT_FALSE(object->Dirty);
        EXPECT_TRUE(object->IsEditable());
        // A fifth of a unit inside the left edge, so the probe falls on the thin outline; the wide
        // tolerance allows for its softened colour.
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 10.2f, 30), Grey, 40));
        EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 40, 30), 0x00000000));
        // Nothing that is saved changes: the picture comes back as it was once its source does.
        EXPECT_EQ(object->PictureName, c.Name);
        EXPECT_EQ(object->PicStore, c.Store);
        EXPECT_TRUE(object->Frame.Equals(frame));
        EXPECT_TRUE(object->CropRect.Equals(crop));
        EXPECT_EQ(object->SourceWidth, 20.0f);
        EXPECT_EQ(object->BitmapWidth, 20.0f);
        // Asked for the bare source there is no frame to draw, so the result is null.
        EXPECT_EQ(object->RenderSourceBitmap(10, 10), nullptr);
    }
    // Painting never shows the message.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PictureRenderTest, UnreadablePictureIsSavedAsItWas)
{
    auto object = StreamPicture(Filled(20, 20, Red), RectF(10, 10, 60, 40));
    object->PictureName = "gone.png";
    object->CropRect = object->CropBase = RectF(2, 3, 10, 8);
    // Stores the object and returns its bytes. The inner block ends the archive first, so its
    // buffer is written out before the file is read.
    const auto record = [](CRendImage& o)
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            o.Serialize(ar);
        }
        return file.Bytes();
    };
    // Taken before the render, since this is the state that painting must leave as it was.
    const auto before = record(*object);
    ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    // Painting the empty frame changes nothing that is saved.
    EXPECT_EQ(record(*object), before);
    CMemFile in(before);
    CArchive ar(&in, CArchive::load);
    CRendImage read;
    read.Serialize(ar);
    EXPECT_EQ(read.PictureName, CString("gone.png"));
    EXPECT_EQ(read.PicStore, STORE_STREAM);
    EXPECT_FALSE(read.Deleted);
    EXPECT_TRUE(read.CropRect.Equals(RectF(2, 3, 10, 8)));
    EXPECT_TRUE(read.Frame.Equals(RectF(10, 10, 60, 40)));
}

TEST_F(PictureRenderTest, LoadShowsOneMessageForAllUnreadablePictures)
{
    auto good = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 40, 40));
    auto missing = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 40, 40));
    missing->PictureName = "gone.png";
    auto missingFile = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 40, 40));
    missingFile->PictureName = "/nonexistent/velmo/photo.jpg";
    missingFile->PicStore = STORE_FILE;
    // A shape has no picture of its own, a deleted picture is not shown.
    CRendImage shape;
    shape.Kind = KIND_SHAPEIMAGE;
    CRendImage deleted;
    deleted.Deleted = TRUE;

    // The two missing sources count; the good picture, the shape, the deleted picture and the null
    // entry do not, which gives 2 out of six entries.
    CRendImage* all[] = {good.get(), missing.get(), &shape, missingFile.get(), &deleted, nullptr};
    EXPECT_EQ(ReportUnreadablePictures(all, 6), 2);
    // Two failures, one box: the message is shown for the whole list and not once per picture.
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0], CString("照片文件出现异常，本画册将有部分照片未载入"));
    EXPECT_TRUE(missing->SourceUnreadable);
    EXPECT_FALSE(good->SourceUnreadable);

    m_boxes.Clear();
    CRendImage* readable[] = {good.get(), &shape};
    EXPECT_EQ(ReportUnreadablePictures(readable, 2), 0);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PictureRenderTest, ZeroSizedCropOrFrameDrawsNothingAndChangesNothing)
{
    // Frames and crops are paired by index: frame without width, frame without height, crop
    // without width, crop without height.
    const RectF frames[] = {RectF(5, 5, 0, 40), RectF(5, 5, 40, 0), RectF(5, 5, 40, 40), RectF(5, 5, 40, 40)};
    const RectF crops[] = {RectF(0, 0, 20, 20), RectF(0, 0, 20, 20), RectF(0, 0, 0, 20), RectF(3, 0, 20, 0)};
    for (int i = 0; i < 4; ++i)
    {
        auto object = StreamPicture(Filled(20, 20, Red), frames[i]);
        object->CropRect = crops[i];
        object->CropBase = crops[i];
        // With a placement pending and a usable rectangle passed below, a render that got as far
        // as placing would change the frame. It must stop earlier and leave both marks for a later
        // try.
        object->PlacePending = TRUE;
        EXPECT_EQ(object->GetBitmap(0, 0, 100, 100, 1.0f, nullptr, 0), nullptr) << i;
        EXPECT_TRUE(object->Frame.Equals(frames[i])) << i;
        EXPECT_TRUE(object->CropRect.Equals(crops[i])) << i;
        EXPECT_TRUE(object->Dirty && object->PlacePending && !object->Rendering) << i;
        EXPECT_EQ(object->SourceWidth, 20.0f) << i;
    }

    CRendImage object;
    object.SourceWidth = 0;
    object.SourceHeight = 50;
    object.CropRect = object.CropBase = RectF(1, 2, 3, 4);
    // Three calls, each with one size of zero that would end up in a division: the source width,
    // then the frame width, then the frame height. None may touch the crop or mark the object
    // dirty.
    object.FitCropToFrame(TRUE, 0, 0, 40, 40);
    object.SourceWidth = 50;
    object.FitCropToFrame(TRUE, 0, 0, 0, 40);
    object.FitCropToFrame(FALSE, 0, 0, 40, 0);
    EXPECT_TRUE(object.CropRect.Equals(RectF(1, 2, 3, 4)));
    EXPECT_FALSE(object.Dirty);
    // A scale that is no size draws nothing either.
    auto picture = StreamPicture(Filled(20, 20, Red), RectF(0, 0, 40, 40));
    EXPECT_EQ(picture->GetBitmap(0, 0, 0, 0, 0.0f, nullptr, 0), nullptr);
    // NaN compares false with every number, so it needs a check that does not rely on finding it
    // below or equal to zero.
    EXPECT_EQ(picture->GetBitmap(0, 0, 0, 0, NAN, nullptr, 0), nullptr);
    // A frame from a damaged document far beyond any page allocates no bitmap of that size.
    picture->Frame = RectF(0, 0, 1.0e7f, 1.0e7f);
    EXPECT_EQ(picture->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    // Giving up early must also clear the rendering mark, or every later render of this object
    // would be refused.
    EXPECT_FALSE(picture->Rendering);
}

TEST_F(PictureRenderTest, PendingPlacementFitsTheGivenRectangle)
{
    auto object = StreamPicture(Filled(40, 40, Red), RectF(0, 0, 400, 400));
    object->CropRect = object->CropBase = RectF(0, 0, 400, 400);
    object->SourceWidth = object->SourceHeight = 400;
    object->PlacePending = TRUE;
    // An empty rectangle leaves the placement for a later render.
    ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_TRUE(object->PlacePending);
    object->Dirty = TRUE;
    // The square frame of 400 shrinks to the height of 100 and is centred in the width: x = (200 -
    // 100) / 2 = 50. Crop and source size shrink by the same quarter, from 400 to 100, so the same
    // part stays visible.
    ASSERT_NE(object->GetBitmap(0, 0, 200, 100, 1.0f, nullptr, 0), nullptr);
    EXPECT_FALSE(object->PlacePending);
    EXPECT_TRUE(object->Frame.Equals(RectF(50, 0, 100, 100)));
    EXPECT_TRUE(object->CropRect.Equals(RectF(0, 0, 100, 100)));
    EXPECT_EQ(object->SourceWidth, 100.0f);
    EXPECT_EQ(object->SourceHeight, 100.0f);
}

TEST_F(PictureRenderTest, CropIsFittedToTheFrameAndKeptInsideTheSource)
{
    CRendImage object;
    object.SourceWidth = 400;
    object.SourceHeight = 300;
    // The largest square within 400 x 300 is 300 wide, centred at x = (400 - 300) / 2 = 50. With
    // TRUE the crop is taken from the whole source and becomes the new base.
    object.FitCropToFrame(TRUE, 0, 0, 100, 100);
    EXPECT_TRUE(object.CropRect.Equals(RectF(50, 0, 300, 300)));
    EXPECT_TRUE(object.CropBase.Equals(object.CropRect));
    EXPECT_TRUE(object.Dirty);
    // A mirrored frame gives the same crop, sizes positive; without reset the old base is the container.
    object.FitCropToFrame(FALSE, 0, 0, -50, 100);
    EXPECT_TRUE(object.CropRect.Equals(RectF(125, 0, 150, 300)));

    // A crop wider than the source shrinks to it with its height in proportion; left of 0 starts at 0.
    auto picture = StreamPicture(Quadrants(40, 20, Red, Green, Blue, Yellow), RectF(0, 0, 80, 20));
    // The width of 80 is cut to the source's 40, so the height of 20 becomes 10, and the start
    // moves from -10 to 0.
    picture->CropRect = picture->CropBase = RectF(-10, 0, 80, 20);
    ASSERT_NE(picture->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_TRUE(picture->CropRect.Equals(RectF(0, 0, 40, 10)));
    EXPECT_TRUE(picture->CropBase.Equals(picture->CropRect));

    // A source replaced by one of another pixel size keeps its crop units per pixel.
    PutStream("photo.png", PngBytes(Quadrants(80, 40, Red, Green, Blue, Yellow)));
    picture->Dirty = TRUE;
    ASSERT_NE(picture->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_EQ(picture->BitmapWidth, 80.0f);
    EXPECT_EQ(picture->SourceWidth, 160.0f);
    EXPECT_EQ(picture->SourceHeight, 80.0f);
}

TEST_F(PictureRenderTest, ParallelogramTurnsAndTiltsTheRenderRectangle)
{
    struct Case
    {
        double Angle, SkewX, SkewY;
        // The corners come as upper left, upper right, lower left. A quarter turn sends the first
        // from (-100, -50) beside the centre to (50, -100), which is (150, -50). A tilt of 60
        // halves one direction, as cos 60 = 0.5: SkewX the height, from 100 to 50, and SkewY the
        // width, from 200 to 100.
        PointF Expected[3];
    };
    // RenderRect (0, 0, 100, 50) at scale 2: centre (100, 50).
    const Case cases[] = {
        {0, 0, 0, {{0, 0}, {200, 0}, {0, 100}}},          {90, 0, 0, {{150, -50}, {150, 150}, {50, -50}}},
        {450, 0, 0, {{150, -50}, {150, 150}, {50, -50}}}, {0, 60, 0, {{0, 25}, {200, 25}, {0, 75}}},
        {0, 0, 60, {{50, 0}, {150, 0}, {50, 100}}},
    };
    for (const Case& c : cases)
    {
        CRendImage object;
        object.Frame = object.RenderRect = RectF(0, 0, 100, 50);
        object.Angle = c.Angle;
        object.SkewX = c.SkewX;
        object.SkewY = c.SkewY;
        PointF out[3];
        object.GetDrawParallelogram(out, 2.0f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(out[i].X, c.Expected[i].X, 1e-3)
                << c.Angle << " " << c.SkewX << " " << c.SkewY << " " << i;
            EXPECT_NEAR(out[i].Y, c.Expected[i].Y, 1e-3)
                << c.Angle << " " << c.SkewX << " " << c.SkewY << " " << i;
        }
    }
}

TEST_F(PictureRenderTest, SourceBitmapShowsTheWholeTurnedPicture)
{
    auto object = StreamPicture(Quadrants(40, 20, Red, Green, Blue, Yellow), RectF(0, 0, 40, 20));
    object->QuarterTurns = 1;
    // Turned by a quarter, the 40 x 20 picture is upright, and 30 x 60 has the same proportions.
    // Blue comes to the top left, red to the top right and yellow to the bottom left.
    std::unique_ptr<Gdiplus::Bitmap> bitmap = object->RenderSourceBitmap(30, 60);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 30u);
    EXPECT_EQ(bitmap->GetHeight(), 60u);
    EXPECT_NEAR(bitmap->GetHorizontalResolution(), theEnvParam.ScreenDpiX, 0.1);
    EXPECT_TRUE(ColourNear(bitmap->Pixel(5, 5), Blue));
    EXPECT_TRUE(ColourNear(bitmap->Pixel(25, 5), Red));
    EXPECT_TRUE(ColourNear(bitmap->Pixel(5, 55), Yellow));
    // A width of zero gives null and not an empty bitmap.
    EXPECT_EQ(object->RenderSourceBitmap(0, 60), nullptr);
}

TEST_F(PictureRenderTest, OverlayAndMaskComeFromTheResourceReferences)
{
    auto object = StreamPicture(Filled(40, 40, Red), RectF(0, 0, 80, 80));
    // Overlay: green on the left half, transparent on the right. Mask: white above, black below.
    PutStream("overlay.png", PngBytes(Quadrants(10, 10, Green, 0x00000000, Green, 0x00000000)));
    PutStream("mask.png", PngBytes(Quadrants(10, 10, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000)));
    // ResImage2 lies over the picture and ResImage1 decides what stays visible. At (20, 60) the
    // overlay is green but the mask black, and the result is clear, so the mask applies to the
    // overlay too.
    object->ResImage2.Name = "overlay.png";
    object->ResImage2.StoreKind = STORE_STREAM;
    object->ResImage2.PathMode = 2;
    object->ResImage1.Name = "mask.png";
    object->ResImage1.StoreKind = STORE_STREAM;
    object->ResImage1.PathMode = 2;
    ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 20), Green));
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 60, 20), Red));
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 60), 0x00000000));
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 60, 60), 0x00000000));

    // References that open nothing are skipped.
    object->ResImage1.Name = "absent.png";
    object->ResImage2.Name = "absent.png";
    object->Dirty = TRUE;
    ASSERT_NE(object->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    // This point was hidden by the mask and lay under the green overlay, so plain red shows that
    // both were left out.
    EXPECT_TRUE(ColourNear(PageProbe(*object, 1.0f, 20, 60), Red));
}

} // namespace
