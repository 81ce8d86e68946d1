/*
 * Renders comics into bitmaps and checks single pixels, sizes and the values handed to the text
 * objects. Comic builds a one-part comic at the page origin, where local and page coordinates
 * agree, and RecordText swaps a part's word art for a recorder that notes each draw call.
 * GetBitmap is the main entry: it scales the parts to the frame, draws figure, shadow and text,
 * and may answer from a cache unless Dirty is set. DrawOutline is tested separately on a canvas of
 * its own.
 */
#include "Calendar/pageobjects/CCartoonImage.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "CartoonTestSupport.h"
#include "ShapeTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using CartoonTest::Part;
using ShapeTest::Pixel;

// COLORREF keeps red in the lowest byte, whereas bitmap pixels read as ARGB. Red therefore shows
// up as 0xFFFF0000 in the pixel checks.
constexpr COLORREF Red = 0x0000FF;
constexpr COLORREF Green = 0x00FF00;

// Word art that records what it holds each time the comic draws it.
class RecordingText : public CArtfont
{
public:
    struct Draw
    {
        CString Text;
        int StyleCount = 0;
        COLORREF FillColor = 0;
        int LineStyle = 0;
        LONG Height = 0;
        int Option = 0;
        RectF Frame;
    };

    // Copies the values at the moment of the call, because the comic changes text, styles and
    // frame just for drawing and puts them back afterwards. Nothing is drawn and null is returned,
    // which the comic has to accept.
    Gdiplus::Bitmap* GetBitmap(int, int, int, int, float, Gdiplus::Bitmap*, int option) override
    {
        Draw d;
        d.Text = Text;
        d.StyleCount = Styles.GetSize();
        if (!Styles.IsEmpty())
        {
            d.FillColor = Styles[0]->FillColor;
            d.LineStyle = Styles[0]->LineStyle;
            d.Height = Styles[0]->LogFont.lfHeight;
        }
        d.Option = option;
        d.Frame = Frame;
        Draws.push_back(d);
        return nullptr;
    }

    std::vector<Draw> Draws;
};

// Restores the global output flag on leaving the scope, also after a failed ASSERT, so that later
// tests do not render as print or export.
class RenderingOutputScope
{
public:
    explicit RenderingOutputScope(int value) : m_saved(theEnvParam.RenderingOutput)
    {
        theEnvParam.RenderingOutput = value;
    }
    ~RenderingOutputScope() { theEnvParam.RenderingOutput = m_saved; }

private:
    int m_saved;
};

// A comic at (0, 0) whose one part fills the frame; red fill, no line, no shadow.
std::unique_ptr<CCartoonImage> Comic(RectF box, std::initializer_list<PointF> points)
{
    auto comic = std::make_unique<CCartoonImage>();
    comic->Parts.Add(Part(box, points));
    comic->ApplyPartDrag(0);
    SetPlainFill(*comic->Styles[0], Red);
    return comic;
}

// The comic owns the recorder; the returned reference is valid as long as that part exists and its
// Text is not replaced.
RecordingText& RecordText(CCartoonImage& comic, int part, const CString& text = "")
{
    auto recording = std::make_unique<RecordingText>();
    recording->Text = text;
    RecordingText& ref = *recording;
    comic.Parts[part]->Text = std::move(recording);
    return ref;
}

// An empty part shows a prompt on screen, but not in print or export output and not while that
// part is being edited.
TEST(CCartoonRendering, PlaceholderOnlyOnScreen)
{
    struct Case
    {
        const char* what;
        int renderingOutput;
        int editPart;
        int option;
        bool placeholder;
    };
    const Case cases[] = {
        {"screen", 0, -1, 0, true},
        {"screen, another part edited", 0, 1, 1, true},
        {"print or export", 1, -1, 0, false},
        {"the part being edited", 0, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderingOutputScope output(c.renderingOutput);
        auto comic = Comic(RectF(0, 0, 100, 60), {PointF(50, 90)});
        comic->Styles[0]->LineStyle = 0;
        // A visible line makes the effect margins non-zero; without it the shift of the text frame
        // could not be observed.
        comic->Styles[0]->LineWidth = 4;
        comic->EditPart = c.editPart;
        RecordingText& text = RecordText(*comic, 0);
        comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, c.option);
        ASSERT_EQ(text.Draws.size(), 1u);
        const RecordingText::Draw& d = text.Draws[0];
        if (c.placeholder)
        {
            EXPECT_EQ(d.Text, CString("双击输入文字"));
            // The prompt has six characters and gets twelve styles, two for each.
            EXPECT_EQ(d.StyleCount, 12);
            EXPECT_EQ(d.FillColor, 0xC0C0C0u);
            EXPECT_EQ(d.LineStyle, 5);
            EXPECT_EQ(d.Height, 15) << "a quarter of the box height";
            EXPECT_EQ(d.Option, 0);
        }
        else
        {
            EXPECT_EQ(d.Text, CString(""));
            EXPECT_EQ(d.StyleCount, 0);
            // The option is passed on just to the part being edited; other parts are drawn with 0,
            // as the second case shows by asking for 1.
            EXPECT_EQ(d.Option, c.editPart == 0 ? c.option : 0);
        }
        // Drawn in bitmap space (moved by the pen margin), then put back.
        RectF margins;
        comic->GetEffectBounds(&margins, 0, 0, 0, 0);
        EXPECT_LT(margins.X, 0.0f);
        // A margin of -m on the left means that the bitmap starts m units before the frame, so the
        // text moves by +m to stay in place inside the figure.
        EXPECT_EQ(d.Frame, RectF(-margins.X, -margins.Y, 100, 60));
        EXPECT_EQ(text.Frame, RectF(0, 0, 100, 60));
        EXPECT_TRUE(text.Text.IsEmpty());
        EXPECT_EQ(text.Styles.GetSize(), 0);
    }
}

// Asks for option 1 with part 1 being edited: the first text must still get 0 and the second must
// get 1.
TEST(CCartoonRendering, TextIsDrawnWithTheEditingFlagOfItsPart)
{
    auto comic = Comic(RectF(0, 0, 100, 60), {PointF(50, 90)});
    comic->Parts.Add(Part(RectF(120, 0, 60, 40), {PointF(0, 0)}));
    RecordingText& first = RecordText(*comic, 0, "Hi");
    RecordingText& second = RecordText(*comic, 1, "Yo");
    comic->EditPart = 1;
    comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 1);
    ASSERT_EQ(first.Draws.size(), 1u);
    ASSERT_EQ(second.Draws.size(), 1u);
    EXPECT_EQ(first.Draws[0].Text, CString("Hi"));
    EXPECT_EQ(first.Draws[0].Option, 0);
    EXPECT_EQ(second.Draws[0].Option, 1);
}

// The leader runs from the box centre (50, 30) to (150, 30). At x 120, past the bubble's edge at
// 100, y 30 is on its axis and y 8 is 22 units away from it. Without line or shadow the margins
// are zero, so pixel and local coordinates agree at scale 1.
TEST(CCartoonRendering, FigureIsTheUnionOfBubbleAndLeader)
{
    auto comic = Comic(RectF(0, 0, 100, 60), {PointF(150, 30)});
    Gdiplus::Bitmap* bitmap = comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Pixel(bitmap, 50, 30).GetValue(), 0xFFFF0000u) << "inside the bubble";
    EXPECT_EQ(Pixel(bitmap, 120, 30).GetValue(), 0xFFFF0000u) << "inside the leader";
    EXPECT_EQ(Pixel(bitmap, 120, 8).GetAlpha(), 0) << "beside the leader";
}

// The cached bitmap is reused just for a comic with a shadow. Without one, a style change is
// visible on the next call even though Dirty is FALSE.
TEST(CCartoonRendering, ShadowlessComicRendersOnEveryCall)
{
    for (int shadow : {0, 1})
    {
        SCOPED_TRACE(shadow);
        auto comic = Comic(RectF(0, 0, 100, 60), {});
        comic->Styles[0]->ShadowType = shadow;
        Gdiplus::Bitmap* bitmap = comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_FALSE(comic->Dirty);
        comic->Styles[0]->FillColor = Green;
        bitmap = comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        // With the shadow the old red picture comes back, because nothing has marked the comic as
        // changed; without it the new green is drawn.
        EXPECT_EQ(Pixel(bitmap, 50, 30).GetValue(), shadow ? 0xFFFF0000u : 0xFF00FF00u);
        comic->Dirty = TRUE;
        bitmap = comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
        EXPECT_EQ(Pixel(bitmap, 50, 30).GetValue(), 0xFF00FF00u);
    }
}

// GetBitmap scales by Frame / CropRect, here 100 / 50 = 2, so the point (25, 20) becomes (50, 40).
// It then sets CropRect to the frame, which keeps the next render from scaling the parts a second
// time.
TEST(CCartoonRendering, RenderScalesThePartsToTheFrame)
{
    auto comic = Comic(RectF(0, 0, 50, 30), {PointF(25, 20)});
    ASSERT_EQ(comic->CropRect, RectF(0, 0, 50, 30));
    comic->Frame = RectF(0, 0, 100, 60);
    comic->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_EQ(comic->Parts[0]->TextBox, RectF(0, 0, 100, 60));
    EXPECT_EQ(comic->Parts[0]->Points[0], PointF(50, 40));
    EXPECT_EQ(comic->CropRect, RectF(0, 0, 100, 60));
    EXPECT_EQ(comic->PictureScale, 1.0f);
}

// With no line, shadow or leader there are no margins, and RenderRect equals the frame in page
// units at either scale. Only the pixel size follows the scale, plus one pixel: 101 by 61 at scale
// 1 and 201 by 121 at scale 2.
TEST(CCartoonRendering, BitmapOfAPlainComicCoversItsFrame)
{
    auto comic = Comic(RectF(0, 0, 100, 60), {});
    RectF margins;
    comic->GetEffectBounds(&margins, 0, 0, 0, 0);
    EXPECT_EQ(margins, RectF(0, 0, 0, 0));
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        comic->Dirty = TRUE;
        Gdiplus::Bitmap* bitmap = comic->GetBitmap(0, 0, 0, 0, scale, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_NEAR(comic->RenderRect.X, 0, 1e-4);
        EXPECT_NEAR(comic->RenderRect.Y, 0, 1e-4);
        EXPECT_EQ(comic->RenderRect.Width, 100.0f);
        EXPECT_EQ(comic->RenderRect.Height, 60.0f);
        EXPECT_EQ(int(bitmap->GetWidth()), int(100 * scale) + 1);
        EXPECT_EQ(int(bitmap->GetHeight()), int(60 * scale) + 1);
    }
}

// The shadow offset is meant for a frame ten shadow units high and grows with the height alone:
// twice the height turns 20 into 40, and twice the width changes nothing. Mirroring does not turn
// the shadow round; it still falls to the right and below.
TEST(CCartoonRendering, ShadowScalesWithTheFrameHeight)
{
    const float unitHeight = 10 * GetShadowUnit();
    struct Case
    {
        const char* what;
        RectF frame;
        float offset;
    };
    const Case cases[] = {
        {"height 10 units", RectF(0, 0, 100, unitHeight), 20},
        {"wider", RectF(0, 0, 200, unitHeight), 20},
        {"twice as high", RectF(0, 0, 100, 2 * unitHeight), 40},
        {"mirrored", RectF(100, unitHeight, -100, -unitHeight), 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first part has no leader point: it draws as its bubble alone.
        auto comic = Comic(RectF(0, 0, std::fabs(c.frame.Width), std::fabs(c.frame.Height)), {});
        // The part is built with positive sizes and the mirroring comes from the frame alone.
        comic->Frame = c.frame;
        CFontstyle& s = *comic->Styles[0];
        s.ShadowType = 1;
        s.ShadowColor = Green;
        s.ShadowTransparency = 0;
        s.ShadowOffsetX = 20;
        s.ShadowOffsetY = 20;
        RectF margins;
        comic->GetEffectBounds(&margins, 0, 0, 0, 0);
        EXPECT_NEAR(margins.Width, c.offset, 1e-3);
        EXPECT_NEAR(margins.Height, c.offset, 1e-3);
        // The shadow adds nothing on the left, so the figure starts at pixel column 0 and the
        // probes below can count from there.
        EXPECT_EQ(margins.X, 0.0f);

        const float scale = 2.0f;
        Gdiplus::Bitmap* bitmap = comic->GetBitmap(0, 0, 0, 0, scale, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        const int w = int(std::fabs(c.frame.Width) * scale);
        const int h = int(std::fabs(c.frame.Height) * scale);
        // The shadow is the figure moved by d pixels both ways. Column w + d / 2 is therefore past
        // the figure but within the shadow, and row d / 2 is above the shadow's top at d.
        const int d = int(c.offset * scale);
        // Probed above the middle, where the part's placeholder text is drawn.
        EXPECT_EQ(Pixel(bitmap, w / 2, h / 8).GetValue(), 0xFFFF0000u) << "the figure";
        EXPECT_EQ(Pixel(bitmap, w + d / 2, h / 2).GetValue(), 0xFF00FF00u) << "shadow right of the figure";
        EXPECT_EQ(Pixel(bitmap, w / 2, h + d / 2).GetValue(), 0xFF00FF00u) << "shadow below the figure";
        EXPECT_EQ(Pixel(bitmap, w + d / 2, d / 2).GetAlpha(), 0) << "above the shadow's top";
    }
}

// If the first part has no leader point, no handles are drawn at all, not even for the second
// part, which has one. The canvas starts transparent and is never cleared, so the checks for
// absent marks must come before the call that draws them.
TEST(CCartoonRendering, HandlesOnlyWithALeaderOnTheFirstPart)
{
    Gdiplus::Bitmap canvas(300, 200, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&canvas);
    auto comic = Comic(RectF(0, 0, 100, 60), {});
    comic->Parts.Add(Part(RectF(120, 0, 60, 40), {PointF(0, 0), PointF(150, 100)}));
    comic->ApplyPartDrag(0);
    comic->DrawOutline(&g, comic->Frame.X, comic->Frame.Y, comic->Frame.Width, comic->Frame.Height, TRUE);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(Pixel(&canvas, x, y).GetAlpha(), 0) << x << "," << y;

    // Gives the first part a leader point at (50, 90). The refit must follow so that the frame
    // covers it before the outline is drawn.
    comic->Parts[0]->ResetPoints(50, 90);
    comic->ApplyPartDrag(0);
    comic->DrawOutline(&g, comic->Frame.X, comic->Frame.Y, comic->Frame.Width, comic->Frame.Height, FALSE);
    EXPECT_EQ(Pixel(&canvas, 50, 94).GetAlpha(), 0) << "no handles asked for";
    comic->DrawOutline(&g, comic->Frame.X, comic->Frame.Y, comic->Frame.Width, comic->Frame.Height, TRUE);
    // Leader points hang yellow diamonds below them: the first part's point and the second part's second.
    const PointF tip0 = comic->LocalToPage(comic->Parts[0]->Points[0]);
    const PointF tip1 = comic->LocalToPage(comic->Parts[1]->Points[1]);
    EXPECT_EQ(Pixel(&canvas, int(tip0.X), int(tip0.Y) + 4).GetValue(), 0xFFFFFF00u);
    EXPECT_EQ(Pixel(&canvas, int(tip1.X), int(tip1.Y) + 4).GetValue(), 0xFFFFFF00u);
    // The knob of the first part, between its box centre and its point.
    const PointF knob = comic->LocalToPage(PointF(50, 60));
    EXPECT_EQ(Pixel(&canvas, int(knob.X), int(knob.Y)).GetAlpha(), 255);
}

} // namespace
