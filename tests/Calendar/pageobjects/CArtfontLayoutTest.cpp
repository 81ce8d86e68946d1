// Word-art text engine: per-byte styles, line heights, line layout and the text block, with real fonts
// ("宋体" through the alias to AR PL UMing, "Arial" to Liberation Sans).

#include "ArtfontTestSupport.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/Exceptions.h"
#include "platform/fonts/FontDatabase.h"

namespace
{

// Expected sizes are taken from FontFacts for the same LOGFONT instead of being fixed numbers, so
// the tests compare CArtfont with the font actually matched. SetStyledText gives the word art its
// text and styles, some tests then change single styles, and LayoutLine, GetLineHeight or
// MeasureText is called. Two heights must be kept apart: GetLineHeight returns the tallest cell
// height of a line, while LayoutLine returns a layout height made from glyph measures. MeasureText
// uses both, the first to step from line to line and the second for a last line that has text.
const LOGFONT Song20 = MakeFont("宋体", 20);
const LOGFONT Arial30 = MakeFont("Arial", 30);

TEST(CArtfontFontsTest, AliasesReachTheInstalledFamilies)
{
    // The later tests depend on these matches; with another family installed their cell heights
    // would not hold.
    EXPECT_EQ(FontDatabase::Instance().MatchFont(Song20).Family, QStringLiteral(u"AR PL UMing CN"));
    EXPECT_EQ(FontDatabase::Instance().MatchFont(Arial30).Family, QStringLiteral(u"Liberation Sans"));
}

TEST(CArtfontStyleTest, EachByteHasItsOwnStyleAndMissingOnesAreMadeInPlace)
{
    CArtfont art;
    SetStyledText(art, "ab\r\ncd", Song20);
    for (int i = 0; i < 4; ++i)
        art.Styles[i]->CharSpacing = 100 + i;
    EXPECT_EQ(art.GetCharStyle(0, 1)->CharSpacing, 101);
    EXPECT_EQ(art.GetCharStyle(1, 0)->CharSpacing, 102);
    EXPECT_EQ(art.GetCharStyle(1, 1)->CharSpacing, 103);

    // Past the end: the asked byte's style is created at its index, once.
    CFontstyle* sixth = art.GetCharStyle(1, 3);
    ASSERT_EQ(art.Styles.GetSize(), 6);
    EXPECT_EQ(sixth, art.Styles[5]);
    EXPECT_EQ(sixth->FillColor, 0u);
    EXPECT_EQ(sixth->LineStyle, 5);
    EXPECT_EQ(art.GetCharStyle(1, 3), sixth);
    EXPECT_EQ(art.GetCharStyle(1, 2), art.Styles[4]);
    EXPECT_EQ(art.Styles.GetSize(), 6);

    // A negative column has no index to create a style at, so it is refused with an exception.
    EXPECT_THROW(art.GetCharStyle(0, -1), CInvalidArgException);
}

TEST(CArtfontLineHeightTest, TallestFontOfTheLine)
{
    const FontFacts song = Facts(Song20);
    const FontFacts arial = Facts(Arial30);
    CArtfont art;
    SetStyledText(art, "ab\r\n\r\ncd", Song20);
    art.Styles[1]->LogFont = Arial30;
    MeasuringContext dc;
    struct Case
    {
        int line;
        LONG expected;
    } cases[] = {
        {0, std::max(song.Text.tmHeight, arial.Text.tmHeight)},
        {1, std::max(song.Text.tmHeight, arial.Text.tmHeight)}, // empty: the line before it
        {2, song.Text.tmHeight},
        {3, 0}, // past the last line
    };
    for (const Case& c : cases)
        EXPECT_EQ(art.GetLineHeight(&dc, c.line), c.expected) << "line " << c.line;

    // With no text there is no earlier line to borrow a height from, so the result is 0.
    CArtfont empty;
    EXPECT_EQ(empty.GetLineHeight(&dc, 0), 0);
}

TEST(CArtfontLayoutTest, WidthAddsAdvancesAndSpacingExceptAfterTheLastCharacter)
{
    // A cell height of 24 makes the spacing of -100 exactly -4 (truncated toward zero from -4.8).
    const LOGFONT song24 = MakeFont("宋体", 24);
    const FontFacts a = Facts(song24, "a");
    const FontFacts b = Facts(song24, "b");
    // The spacings listed below are worked out for this cell height, so the test stops here if the
    // font gives another.
    ASSERT_EQ(a.Text.tmHeight, 24);
    struct Case
    {
        int charSpacing;
        // Each figure equals 24 times the spacing divided by 500, with the fraction dropped: 20
        // gives 0.96 and so 0, 50 gives 2.4 and so 2, and 1000 gives 48.
        int spacing;
    } cases[] = {{-100, -4}, {20, 0}, {50, 2}, {1000, 48}, {0, 0}};
    MeasuringContext dc;
    for (const Case& c : cases)
    {
        CArtfont art;
        SetStyledText(art, "ab", song24, c.charSpacing);
        const SizeF size = art.LayoutLine(0, &dc, art.Text);
        // The spacing is counted once for two characters, since nothing is added after the last
        // one.
        EXPECT_FLOAT_EQ(size.Width, a.Glyph.gmCellIncX + c.spacing + b.Glyph.gmCellIncX) << c.charSpacing;
        EXPECT_FLOAT_EQ(size.Height, LayoutHeightOf(a));
    }
}

TEST(CArtfontLayoutTest, MixedFontsTakeTheLargestLayoutHeight)
{
    const FontFacts song = Facts(Song20, "a");
    const FontFacts arial = Facts(Arial30, "b");
    CArtfont art;
    SetStyledText(art, "ab", Song20, 0);
    art.Styles[1]->LogFont = Arial30;
    MeasuringContext dc;
    const SizeF size = art.LayoutLine(0, &dc, art.Text);
    EXPECT_FLOAT_EQ(size.Width, song.Glyph.gmCellIncX + arial.Glyph.gmCellIncX);
    EXPECT_FLOAT_EQ(size.Height, std::max(LayoutHeightOf(song), LayoutHeightOf(arial)));
}

TEST(CArtfontLayoutTest, DoubleByteCharacterIsMeasuredWithItsSecondByte)
{
    // The two bytes of one character get very different fonts, so the result shows which style was
    // read: the width and layout height must come from the second byte.
    const LOGFONT huge = MakeFont("宋体", 80);
    const FontFacts small = Facts(Song20, "中");
    CArtfont art;
    SetStyledText(art, "中", huge);
    art.Styles[1]->LogFont = Song20;
    MeasuringContext dc;
    const SizeF size = art.LayoutLine(0, &dc, art.Text);
    EXPECT_FLOAT_EQ(size.Width, small.Glyph.gmCellIncX);
    EXPECT_FLOAT_EQ(size.Height, LayoutHeightOf(small));
    // The line height still looks at every byte.
    EXPECT_EQ(art.GetLineHeight(&dc, 0), Facts(huge).Text.tmHeight);
}

TEST(CArtfontLayoutTest, VerticalTextTurnsOnlyDoubleByteCharacters)
{
    const FontFacts zhong = Facts(Song20, "中");
    const FontFacts a = Facts(Song20, "a");
    CArtfont art;
    art.TextDirection = 2;
    SetStyledText(art, "中a", Song20, 0);
    MeasuringContext dc;
    const SizeF size = art.LayoutLine(0, &dc, art.Text);
    // For the turned 中 the black box height becomes its width along the line and its advance
    // becomes its height. The letter a keeps its normal measures.
    EXPECT_FLOAT_EQ(size.Width, static_cast<float>(zhong.Glyph.gmBlackBoxY) + a.Glyph.gmCellIncX);
    EXPECT_FLOAT_EQ(size.Height, std::max<float>(zhong.Glyph.gmCellIncX, LayoutHeightOf(a)));
}

TEST(CArtfontLayoutTest, LineBreakBytesAndUnknownCharactersTakeNoRoom)
{
    const FontFacts a = Facts(Song20, "a");
    CArtfont art;
    SetStyledText(art, "aa", Song20, 0);
    MeasuringContext dc;
    // The line is passed separately from Text, so a break byte can reach LayoutLine directly. It
    // must add no width between the two letters.
    const CString withBreak("a\ra");
    EXPECT_FLOAT_EQ(art.LayoutLine(0, &dc, withBreak).Width, 2.0f * a.Glyph.gmCellIncX);
}

TEST(CArtfontLayoutTest, MissingFaceIsMeasuredWithTheDefaultFaceAndKeepsItsName)
{
    const FontFacts song = Facts(Song20, "a");
    CArtfont art;
    SetStyledText(art, "a", MakeFont("NoSuchFace Velmo", 20), 0);
    MeasuringContext dc;
    const SizeF size = art.LayoutLine(0, &dc, art.Text);
    EXPECT_FLOAT_EQ(size.Width, song.Glyph.gmCellIncX);
    EXPECT_FLOAT_EQ(size.Height, LayoutHeightOf(song));
    EXPECT_EQ(art.GetLineHeight(&dc, 0), song.Text.tmHeight);
    // The default face is used for measuring only. Its metrics are stored in the style, but the
    // face name must stay so that the requested font is not lost.
    EXPECT_STREQ(art.Styles[0]->LogFont.lfFaceName, "NoSuchFace Velmo");
    EXPECT_EQ(art.Styles[0]->TextMetrics.tmHeight, song.Text.tmHeight);
}

TEST(CArtfontLayoutTest, StoredGlyphOfAMissingFaceIsMeasuredWithItsStoredMetrics)
{
    const FontFacts song = Facts(Song20, "a");
    CArtfont art;
    SetStyledText(art, "ab", MakeFont("VelmoTessaro用户字体", 20), 0);
    // The stored numbers differ from those of the default face, so a measurement that ignored the
    // stored glyph would give other results.
    for (CFontstyle* style : {art.Styles[0], art.Styles[1]})
    {
        style->GlyphBuffer = std::make_unique<BYTE[]>(song.Outline.size());
        std::memcpy(style->GlyphBuffer.get(), song.Outline.data(), song.Outline.size());
        style->GlyphBufferSize = static_cast<int>(song.Outline.size());
        style->GlyphMetrics.gmCellIncX = 33;
        style->GlyphMetrics.gmBlackBoxY = 17;
        style->TextMetrics.tmHeight = 40;
        style->TextMetrics.tmDescent = 5;
    }
    MeasuringContext dc;
    EXPECT_EQ(art.GetLineHeight(&dc, 0), 40);
    const SizeF size = art.LayoutLine(0, &dc, art.Text);
    // The width is two advances of 33. The height is the black box height 17 plus the descent 5,
    // while the line height above is the full stored cell height of 40.
    EXPECT_FLOAT_EQ(size.Width, 66.0f);
    EXPECT_FLOAT_EQ(size.Height, 22.0f);
}

TEST(CArtfontMeasureTest, LinesAdvanceByHeightAndGapAndTheLastByItsLayoutHeight)
{
    // Cell height 25 and spacing 20 give a gap of 1 and a line advance of 26.
    const LOGFONT song25 = MakeFont("宋体", 25);
    const FontFacts f = Facts(song25, "a");
    ASSERT_EQ(f.Text.tmHeight, 25);
    const float lineWidth = 2.0f * f.Glyph.gmCellIncX;
    // Every line but the last adds its cell height and gap, 26, and a last line with text adds
    // only its layout height. An empty last line adds the full 26 instead, which makes 52 for "aa"
    // followed by a break. The width is that of the widest line.
    struct Case
    {
        const char* text;
        float width;
        float height;
    } cases[] = {
        {"aa", lineWidth, LayoutHeightOf(f)},
        {"aa\r\naa", lineWidth, 26.0f + LayoutHeightOf(f)},
        {"aa\r\n", lineWidth, 26.0f + 26.0f}, // the empty last line takes the height of the one before it
        {"aa\r\na", lineWidth, 26.0f + LayoutHeightOf(f)},
        {"", 0.0f, 0.0f},
    };
    MeasuringContext dc;
    for (const Case& c : cases)
    {
        CArtfont art;
        SetStyledText(art, c.text, song25, 0);
        const SizeF size = art.MeasureText(&dc);
        EXPECT_FLOAT_EQ(size.Width, c.width) << c.text;
        EXPECT_FLOAT_EQ(size.Height, c.height) << c.text;
    }
}

TEST(CArtfontMeasureTest, MeasuringWithoutAViewUsesAContextOfItsOwn)
{
    // The current view is global state, so a view left by another test would change what is being
    // tested here.
    ASSERT_EQ(theEnvParam.CurrentView, nullptr);
    CArtfont art;
    SetStyledText(art, "ab", Song20);
    MeasuringContext dc;
    EXPECT_EQ(art.MeasureText(nullptr), art.MeasureText(&dc));
    // Two empty sizes would also be equal, so the width is checked to be above zero.
    EXPECT_GT(art.MeasureText(nullptr).Width, 0.0f);
}

} // namespace
