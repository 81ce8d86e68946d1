// Word-art rendering with real fonts: the cached bitmap, its scale tolerance, the styles and line codes a
// render fills in, the frame following the text while it is edited, and colours in the bitmap.

#include "ArtfontTestSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include <cmath>

namespace
{

const LOGFONT Song40 = MakeFont("宋体", 40);

// How many pixels of the bitmap are close to the colour.
int CountColour(const Gdiplus::Bitmap& bitmap, QRgb colour)
{
    int count = 0;
    for (UINT y = 0; y < bitmap.GetHeight(); ++y)
        for (UINT x = 0; x < bitmap.GetWidth(); ++x)
        {
            const QRgb p = bitmap.Pixel(int(x), int(y));
            if (qAlpha(p) > 200 && std::abs(qRed(p) - qRed(colour)) < 40 &&
                std::abs(qGreen(p) - qGreen(colour)) < 40 && std::abs(qBlue(p) - qBlue(colour)) < 40)
                ++count;
        }
    return count;
}

std::unique_ptr<CArtfont> StyledArt(const CString& text)
{
    auto art = std::make_unique<CArtfont>();
    SetStyledText(*art, text, Song40);
    art->Frame = RectF(10, 10, 120, 60);
    art->Dirty = TRUE;
    return art;
}

TEST(CArtfontRenderTest, RenderPadsTheStylesAndDrawsTheTextInItsFill)
{
    auto art = StyledArt("ab");
    for (int i = 0; i < 2; ++i)
        art->Styles[i]->FillColor = RGB(255, 0, 0);
    Gdiplus::Bitmap* bitmap = art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(art->Styles.GetSize(), 6);
    for (int i = 2; i < 6; ++i)
    {
        EXPECT_EQ(art->Styles[i]->FillColor, 0u);
        EXPECT_EQ(art->Styles[i]->LineStyle, 5);
    }
    EXPECT_GT(CountColour(*bitmap, qRgb(255, 0, 0)), 50);
    EXPECT_FALSE(art->Dirty);
    EXPECT_FALSE(art->Rendering);
    // The glyph outlines are stored with the styles.
    EXPECT_GT(art->Styles[0]->GlyphBufferSize, 0);
    // The frame on the page is where it was; the cache covers it.
    EXPECT_NEAR(art->Frame.X, 10.0f, 1.0f);
    EXPECT_GE(bitmap->GetWidth(), UINT(art->Frame.Width) - 1);
}

TEST(CArtfontRenderTest, TextBoxIsFilledBehindTheText)
{
    auto art = StyledArt("ab");
    art->BackgroundStyle.FillType = 1;
    art->BackgroundStyle.FillColor = RGB(0, 255, 0);
    art->BackgroundStyle.FillTransparency = 0;
    art->BackgroundStyle.LineStyle = 5;
    art->BackgroundStyle.ShadowType = 0;
    Gdiplus::Bitmap* bitmap = art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_GT(CountColour(*bitmap, qRgb(0, 255, 0)), int(bitmap->GetWidth() * bitmap->GetHeight()) / 3);
    EXPECT_GT(CountColour(*bitmap, qRgb(0, 0, 0)), 50);
}

TEST(CArtfontRenderTest, CacheSurvivesSmallScaleChanges)
{
    auto art = StyledArt("ab");
    Gdiplus::Bitmap* first = art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(first, nullptr);
    // A copy keeps the first pixels alive, so a new render cannot reuse their memory.
    const Gdiplus::Bitmap kept = *first;
    const uchar* pixels = first->Image().constBits();
    ASSERT_EQ(art->GetBitmap(0, 0, 0, 0, 1.005f, nullptr, 0), first);
    EXPECT_EQ(first->Image().constBits(), pixels);
    Gdiplus::Bitmap* again = art->GetBitmap(0, 0, 0, 0, 1.02f, nullptr, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Image().constBits(), pixels);
    // A render that is already running gives nothing.
    art->Rendering = TRUE;
    EXPECT_EQ(art->GetBitmap(0, 0, 0, 0, 2.0f, nullptr, 0), nullptr);
}

// A mirrored frame (negative width, height or both) renders the upright text into the same bitmap: the
// mirror comes from placing the bitmap into the render rectangle, which is the upright one mirrored about
// the frame's centre. A shadow makes the margins one-sided, so the sides must be taken the right way round.
TEST(CArtfontRenderTest, AMirroredFrameRendersTheUprightBitmapIntoTheMirroredRenderRectangle)
{
    auto upright = StyledArt("Fg");
    upright->Styles[0]->ShadowType = 1;
    upright->Styles[1]->ShadowType = 1;
    ASSERT_NE(upright->GetBitmap(0, 0, 0, 0, 1.5f, nullptr, 0), nullptr);
    const RectF f = upright->Frame;
    const RectF r = upright->RenderRect;
    ASSERT_GT(std::fabs((r.X + r.Width - (f.X + f.Width)) - (f.X - r.X)), 1.0f) << "one-sided margins";

    for (const auto& [mirrorX, mirrorY] : {std::pair{true, false}, {false, true}, {true, true}})
    {
        auto mirrored = StyledArt("Fg");
        mirrored->Styles[0]->ShadowType = 1;
        mirrored->Styles[1]->ShadowType = 1;
        mirrored->Frame = RectF(mirrorX ? f.X + f.Width : f.X, mirrorY ? f.Y + f.Height : f.Y,
                                mirrorX ? -f.Width : f.Width, mirrorY ? -f.Height : f.Height);
        const Gdiplus::Bitmap* bitmap = mirrored->GetBitmap(0, 0, 0, 0, 1.5f, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Image(), upright->CacheBitmap->Image()) << mirrorX << mirrorY;
        const RectF m = mirrored->RenderRect;
        const float cx = f.X + f.Width / 2, cy = f.Y + f.Height / 2;
        EXPECT_NEAR(m.X, mirrorX ? 2 * cx - r.X : r.X, 1e-3f);
        EXPECT_NEAR(m.Width, mirrorX ? -r.Width : r.Width, 1e-3f);
        EXPECT_NEAR(m.Y, mirrorY ? 2 * cy - r.Y : r.Y, 1e-3f);
        EXPECT_NEAR(m.Height, mirrorY ? -r.Height : r.Height, 1e-3f);
    }
}

// The frame that takes the text's bounds after outline editing keeps the mirror of a mirrored frame: it is
// the upright word art's new frame mirrored about the old frame's centre.
TEST(CArtfontRenderTest, ARefitKeepsAMirroredFrameMirrored)
{
    // Text of its natural size in a frame too small for it.
    const RectF f(10, 10, 30, 20);
    auto upright = StyledArt("Fg");
    upright->Frame = f;
    auto mirrored = StyledArt("Fg");
    mirrored->Frame = RectF(f.X + f.Width, f.Y + f.Height, -f.Width, -f.Height);
    for (CArtfont* art : {upright.get(), mirrored.get()})
    {
        art->FitToFrame = FALSE;
        art->RefitPending = TRUE;
        ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
        EXPECT_FALSE(art->RefitPending);
    }
    const RectF u = upright->Frame;
    ASSERT_NE(u, f) << "the refit changes the frame";
    const RectF m = mirrored->Frame;
    const float cx = f.X + f.Width / 2, cy = f.Y + f.Height / 2;
    EXPECT_NEAR(m.X, 2 * cx - u.X, 0.01f);
    EXPECT_NEAR(m.Y, 2 * cy - u.Y, 0.01f);
    EXPECT_NEAR(m.Width, -u.Width, 0.01f);
    EXPECT_NEAR(m.Height, -u.Height, 0.01f);
}

TEST(CArtfontRenderTest, LastAlignmentCodeIsRecordedForEveryLine)
{
    auto art = StyledArt("ab\r\ncd\r\nef");
    art->LineAligns.Add(1);
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    ASSERT_EQ(art->LineAligns.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(art->LineAligns[i], 1u);
}

TEST(CArtfontRenderTest, FrameFollowsTheTextWhileItIsEdited)
{
    auto art = StyledArt("a");
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1), nullptr);
    const float width = art->Frame.Width, natural = art->NaturalWidth;
    ASSERT_GT(natural, 0.0f);
    SetStyledText(*art, "aaaaaaaaaa", Song40);
    art->Dirty = TRUE;
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1), nullptr);
    EXPECT_TRUE(art->LayoutPending);
    EXPECT_NEAR(art->Frame.Width / width, art->NaturalWidth / natural, 0.05);
    EXPECT_GT(art->Frame.Width, width * 2);
    // The next render outside editing ends the following.
    art->Dirty = TRUE;
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_FALSE(art->LayoutPending);
    const float settled = art->Frame.Width;
    art->Dirty = TRUE;
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0), nullptr);
    EXPECT_FLOAT_EQ(art->Frame.Width, settled);
}

// Drawing word art again (at another zoom, after an undo, directly rotated) leaves its frame exactly where
// it was, turned or not; a frame that the text resized is still kept in place about its old centre.
TEST(CArtfontRenderTest, RendersAgainWithoutMovingTheFrame)
{
    for (double angle : {0.0, 30.0, 75.0, 200.0})
    {
        auto art = StyledArt("ab");
        art->Frame = RectF(13.1f, 27.3f, 121.7f, 63.9f);
        art->Angle = angle;
        const RectF frame = art->Frame;
        for (float scale : {1.0f, 3.0f, 2.0f, 1.0f, 3.0f})
        {
            art->Dirty = TRUE;
            ASSERT_NE(art->GetBitmap(0, 0, 0, 0, scale, nullptr, 0), nullptr);
            EXPECT_EQ(art->Frame, frame) << angle << " at " << scale;
        }
        Gdiplus::Bitmap target(300, 300, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&target);
        art->DrawRotated(&g, 2.0f, 0);
        EXPECT_EQ(art->Frame, frame) << angle << " drawn rotated";
    }

    // Editing makes the frame follow the text: the wider frame keeps the old centre.
    auto art = StyledArt("a");
    art->Angle = 30.0;
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1), nullptr);
    const PointF centre(art->Frame.X + art->Frame.Width / 2, art->Frame.Y + art->Frame.Height / 2);
    const float width = art->Frame.Width;
    SetStyledText(*art, "aaaa", Song40);
    art->Dirty = TRUE;
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1), nullptr);
    ASSERT_GT(art->Frame.Width, width + 10.0f);
    // The left edge stays where it was on the page: the centre moves along the turned baseline.
    const double grown = (art->Frame.Width - width) / 2.0;
    const double radians = 30.0 * 3.14159265359 / 180.0;
    EXPECT_NEAR(art->Frame.X + art->Frame.Width / 2, centre.X + grown * std::cos(radians), 0.01);
    EXPECT_NEAR(art->Frame.Y + art->Frame.Height / 2, centre.Y + grown * std::sin(radians), 0.01);
}

TEST(CArtfontRenderTest, WideOutlineGrowsOnlyOutward)
{
    // Red glyphs; a blue outline two pixels wide covers part of them, a wider one stays outside them.
    const auto redPixels = [](int lineStyle, float lineWidth)
    {
        auto art = StyledArt("HM");
        for (int i = 0; i < 2; ++i)
        {
            art->Styles[i]->FillColor = RGB(255, 0, 0);
            art->Styles[i]->LineStyle = lineStyle;
            art->Styles[i]->LineColor = RGB(0, 0, 255);
            art->Styles[i]->LineWidth = lineWidth;
        }
        Gdiplus::Bitmap* bitmap = art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        return bitmap ? CountColour(*bitmap, qRgb(255, 0, 0)) : -1;
    };
    const int bare = redPixels(5, 0.0f);
    ASSERT_GT(bare, 100);
    EXPECT_LT(redPixels(0, 2.0f), bare * 9 / 10);
    EXPECT_GT(redPixels(0, 3.0f), bare * 9 / 10);
}

TEST(CArtfontRenderTest, CalendarItemKeepsItsFrame)
{
    auto art = StyledArt("a");
    // Only the link's presence matters to the render; it is never followed here.
    alignas(8) static char calendar[8];
    art->ParentCalendar = reinterpret_cast<CCalendarImage*>(calendar);
    const RectF frame = art->Frame;
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1), nullptr);
    SetStyledText(*art, "aaaaaaaa", Song40);
    art->Dirty = TRUE;
    ASSERT_NE(art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1), nullptr);
    EXPECT_NEAR(art->Frame.Width, frame.Width, 0.01);
    EXPECT_NEAR(art->Frame.Height, frame.Height, 0.01);
    art->ParentCalendar = nullptr;
}

TEST(CArtfontRenderTest, EffectMarginsFollowOutlinesAndShadows)
{
    auto art = StyledArt("ab");
    for (int i = 0; i < 2; ++i)
        art->Styles[i]->LineStyle = 5;
    RectF margins;
    art->GetEffectBounds(&margins, 0, 0, 0, 0);
    EXPECT_EQ(margins.X, 0.0f);
    EXPECT_EQ(margins.Y, 0.0f);
    for (int i = 0; i < 2; ++i)
    {
        art->Styles[i]->LineStyle = 0;
        art->Styles[i]->LineWidth = 3.0f;
    }
    art->BackgroundStyle.ShadowType = 1;
    art->BackgroundStyle.ShadowOffsetX = -10.0f;
    art->BackgroundStyle.ShadowOffsetY = 10.0f;
    art->GetEffectBounds(&margins, 0, 0, 0, 0);
    EXPECT_LT(margins.X, -3.0f);
    EXPECT_LE(margins.Y, -3.0f);
    EXPECT_GT(margins.Height, 3.0f);
}

} // namespace
