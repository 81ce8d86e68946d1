// Caret search in word art: by column (the caret's ends) and by point (line and column under it), over
// double-byte text, aligned lines and the space beside a line.

#include "ArtfontTestSupport.h"

#include "Calendar/outlines/CFontPolyline.h"

namespace
{

const LOGFONT Song20 = MakeFont("宋体", 20);

// Word art whose text space is its frame: the frame is the measured block at the origin, no margins.
class CaretTest : public ::testing::Test
{
protected:
    void Prepare(const CString& text, std::initializer_list<UINT> aligns = {})
    {
        SetStyledText(art, text, Song20, 0);
        for (UINT code : aligns)
            art.LineAligns.Add(code);
        art.MarginStart = art.MarginEnd = 0;
        const SizeF size = art.MeasureText(&dc);
        art.NaturalWidth = size.Width;
        art.NaturalHeight = size.Height;
        art.Frame = RectF(0, 0, size.Width, size.Height);
        lineHeight = static_cast<float>(Facts(Song20).Text.tmHeight);
    }
    CaretInfo ByColumn(int line, int column)
    {
        CaretInfo caret;
        caret.Mode = 2;
        caret.Line = line;
        caret.Column = column;
        art.MeasureText(&dc, &caret);
        return caret;
    }
    CaretInfo ByPoint(float x, float y)
    {
        CaretInfo caret;
        caret.Mode = 1;
        caret.HitX = x;
        caret.HitY = y;
        art.MeasureText(&dc, &caret);
        return caret;
    }
    static float Advance(const char* character) { return Facts(Song20, character).Glyph.gmCellIncX; }

    CArtfont art;
    MeasuringContext dc;
    float lineHeight = 0.0f;
};

TEST_F(CaretTest, ByColumnOverDoubleByteText)
{
    Prepare("中文ab");
    const float zhong = Advance("中"), wen = Advance("文"), a = Advance("a"), b = Advance("b");
    struct Case
    {
        int column;
        float x;
    } cases[] = {{0, 0}, {2, zhong}, {4, zhong + wen}, {5, zhong + wen + a}, {6, zhong + wen + a + b}};
    for (const Case& c : cases)
    {
        const CaretInfo caret = ByColumn(0, c.column);
        EXPECT_EQ(caret.Found, 1) << c.column;
        EXPECT_EQ(caret.Line, 0);
        EXPECT_EQ(caret.Column, c.column);
        EXPECT_FLOAT_EQ(caret.TopX, c.x) << c.column;
        EXPECT_FLOAT_EQ(caret.BottomX, c.x);
        EXPECT_FLOAT_EQ(caret.TopY, 0.0f);
        EXPECT_FLOAT_EQ(caret.BottomY, art.NaturalHeight);
    }
    // After the last character the caret keeps that character's cell.
    const CaretInfo end = ByColumn(0, 6);
    EXPECT_FLOAT_EQ(end.CellX, zhong + wen + a);
    EXPECT_EQ(end.CellAdvance, static_cast<int>(b));
}

TEST_F(CaretTest, ByPointLeftAndRightHalvesOfEachCharacter)
{
    Prepare("中文ab");
    const float zhong = Advance("中"), wen = Advance("文"), a = Advance("a");
    const float y = lineHeight / 2;
    struct Case
    {
        float x;
        int column;
    } cases[] = {
        {zhong / 4, 0},
        {zhong * 3 / 4, 2}, // right half of a double-byte character: after both of its
                            // bytes
        {zhong + wen / 4, 2},
        {zhong + wen * 3 / 4, 4},
        {zhong + wen + a / 4, 4},
        {zhong + wen + a + 1, 5},
    };
    for (const Case& c : cases)
    {
        const CaretInfo caret = ByPoint(c.x, y);
        EXPECT_EQ(caret.Found, 1) << c.x;
        EXPECT_EQ(caret.Line, 0);
        EXPECT_EQ(caret.Column, c.column) << c.x;
    }
}

TEST_F(CaretTest, ByPointFindsTheLine)
{
    Prepare("ab\r\n中文");
    const int gap = static_cast<int>(lineHeight) * 20 / 500;
    const float top = lineHeight + gap;
    const CaretInfo caret = ByPoint(Advance("中") * 3 / 4, top + lineHeight / 2);
    EXPECT_EQ(caret.Found, 1);
    EXPECT_EQ(caret.Line, 1);
    EXPECT_EQ(caret.Column, 2);
    EXPECT_FLOAT_EQ(caret.TopY, top);
    EXPECT_FLOAT_EQ(caret.BottomY, art.NaturalHeight);

    const CaretInfo below = ByPoint(5, art.NaturalHeight + 40);
    EXPECT_EQ(below.Found, 0);
}

TEST_F(CaretTest, ByPointBesideACentredLine)
{
    Prepare("ab\r\nabcdef", {1});
    const float shortLine = Advance("a") + Advance("b");
    ASSERT_GT(art.NaturalWidth - shortLine, 2 * Advance("a"));
    const float y = lineHeight / 2;

    const CaretInfo left = ByPoint(1, y);
    EXPECT_EQ(left.Found, 1);
    EXPECT_EQ(left.Line, 0);
    EXPECT_EQ(left.Column, 0);

    const CaretInfo right = ByPoint(art.NaturalWidth - 1, y);
    EXPECT_EQ(right.Found, 1);
    EXPECT_EQ(right.Line, 0);
    EXPECT_EQ(right.Column, 2);
    EXPECT_FLOAT_EQ(right.TopX, (art.NaturalWidth - shortLine) / 2 + shortLine);

    // The centred line's own characters are found where they are drawn.
    const float offset = (art.NaturalWidth - shortLine) / 2;
    EXPECT_EQ(ByPoint(offset + Advance("a") + 1, y).Column, 1);
    // The search added no styles beyond the text's own bytes.
    EXPECT_EQ(art.Styles.GetSize(), 8);
}

TEST_F(CaretTest, UnfittedTextAlignedToTheBottomOfItsFrame)
{
    Prepare("ab", {2 + 3 * 2});
    art.FitToFrame = FALSE;
    art.Frame.Height = art.NaturalHeight + 30;
    const CaretInfo caret = ByColumn(0, 0);
    EXPECT_FLOAT_EQ(caret.TopY, 30.0f);
    EXPECT_FLOAT_EQ(caret.TopX, 0.0f); // right-aligned in a frame just as wide
    const CaretInfo missed = ByPoint(art.NaturalWidth + 500, 1);
    EXPECT_EQ(missed.Found, 0);
    EXPECT_EQ(missed.Line, -1);
}

// Text along one path: the caret search finds characters where the path puts them on the page.
TEST_F(CaretTest, ByPointAlongAPath)
{
    Prepare("ab中");
    art.Frame = RectF(0, 0, 400, 200);
    art.OutlineLayout = 1;
    const PointF points[] = {PointF(0, 150), PointF(400, 150)};
    auto path = std::make_unique<CFontPolyline>(points, 2);
    path->DesignRect = art.Frame;
    path->Side = 2;
    art.OutlineElements.Add(std::move(path));
    const float k = 400.0f / art.NaturalWidth;
    // The middle of the line, lineHeight / 2 below its top, on the page.
    const float y = 150.0f - k * (1.07f * art.NaturalHeight - lineHeight / 2);
    struct Case
    {
        int column; // the character's first byte
        int after;  // the column after it
    } cases[] = {{0, 1}, {1, 2}, {2, 4}};
    for (const Case& c : cases)
    {
        const CaretInfo cell = ByColumn(0, c.column);
        const float x = cell.CellX;
        const float advance = static_cast<float>(cell.CellAdvance);
        EXPECT_EQ(ByPoint(k * (x + advance / 4), y).Column, c.column) << c.column;
        EXPECT_EQ(ByPoint(k * (x + advance * 3 / 4), y).Column, c.after) << c.column;
        // The centre of the cell (half the advance in whole units) lies on the path at its distance along it.
        const float centreX = x + cell.CellAdvance / 2;
        const PointF centre =
            art.MapPointToPath(cell.CellAdvance, PointF(centreX, 1.07f * art.NaturalHeight), PointF(x, 0));
        EXPECT_NEAR(centre.X, k * centreX, 1e-3);
        EXPECT_NEAR(centre.Y, 150.0f, 1e-3);
    }
}

} // namespace
