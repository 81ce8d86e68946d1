// Chinese month names in the default title face "Arial": the title takes the room of the characters in
// the default face and draws them, and its styles keep naming "Arial".

#include "CalendarBlockTestSupport.h"

#include "platform/graphics/Bitmap.h"
#include "tests/Calendar/pageobjects/ArtfontTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{

struct TitleCase
{
    const char* Prefix;
    const char* Title;
};

class CalendarTitleFallbackTest : public CalendarBlockTest, public ::testing::WithParamInterface<TitleCase>
{
};

// The columns where two renders of the block differ.
std::vector<int> ChangedColumns(const Gdiplus::Bitmap& a, const Gdiplus::Bitmap& b)
{
    std::vector<int> columns;
    for (UINT x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x)
        for (UINT y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
            if (a.Pixel(int(x), int(y)) != b.Pixel(int(x), int(y)))
            {
                columns.push_back(int(x));
                break;
            }
    return columns;
}

TEST_P(CalendarTitleFallbackTest, ChineseMonthNamesInArialDrawInkOfTheirAdvance)
{
    P().MonthNameStyle = 2;
    P().MonthPrefix = GetParam().Prefix;
    P().MonthSuffix = "";
    ASSERT_EQ(P().TitleFace, CString("Arial"));
    const auto block = Build(2012, 2);
    CArtfont* title = block->Items[0];
    ASSERT_EQ(title->Text, CString(GetParam().Title));

    Gdiplus::Bitmap* drawn = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(drawn, nullptr);
    const Gdiplus::Bitmap withTitle = *drawn;

    const CFontstyle* style = title->GetCharStyle(0, title->Text.GetLength() - 1);
    EXPECT_STREQ(style->LogFont.lfFaceName, "Arial");
    const std::vector<float> starts =
        ExpectedCellStarts(GetParam().Title, style->LogFont, style->CharSpacing);
    EXPECT_FLOAT_EQ(title->NaturalWidth, starts.back());

    // The same block with a blank title of the same length: what differs is the title's ink.
    title->Text = CString(' ', title->Text.GetLength());
    title->Dirty = TRUE;
    block->Dirty = TRUE;
    Gdiplus::Bitmap* blank = block->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(blank, nullptr);
    const std::vector<int> ink = ChangedColumns(withTitle, *blank);
    ASSERT_FALSE(ink.empty());

    // Where the line starts in text space by its alignment, and where it lies in the block.
    const RectF& f = title->Frame;
    const float lineWidth = starts.back();
    float width = title->NaturalWidth;
    if (!title->FitToFrame && std::fabs(f.Width) > width)
        width = std::fabs(f.Width);
    const UINT align = title->LineAligns.IsEmpty() ? 0 : title->LineAligns[0] % 3;
    const float start = align == 1 ? (width - lineWidth) / 2 : align == 2 ? width - lineWidth : 0.0f;
    const float left = title->TextPointToFrame(PointF(start, 0), f.X, f.Y, f.Width, f.Height).X;
    const float right = title->TextPointToFrame(PointF(start + lineWidth, 0), f.X, f.Y, f.Width, f.Height).X;
    const float k = (right - left) / starts.back();
    EXPECT_GE(float(ink.back() - ink.front() + 1), 0.8f * (right - left));
    EXPECT_LE(float(ink.back() - ink.front() + 1), right - left + 3.0f);
    // The Chinese characters, the last two, each draw within their cells.
    for (size_t i = starts.size() - 3; i + 1 < starts.size(); ++i)
    {
        const float from = left + starts[i] * k, to = left + starts[i + 1] * k;
        const auto inCell = std::count_if(ink.begin(), ink.end(), [&](int x) { return x >= from && x < to; });
        EXPECT_GT(inCell, (to - from) / 3) << "character " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Titles, CalendarTitleFallbackTest,
                         ::testing::Values(TitleCase{"", "二月"}, TitleCase{"Feb", "Feb二月"}));

} // namespace
