// Characters the style's face lacks (Chinese in "Arial"): measured, drawn and outlined from the default
// face "宋体", while the styles keep naming "Arial" and a stored word art stays as it was stored.

#include "ArtfontTestSupport.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>

namespace
{

const LOGFONT Arial40 = MakeFont("Arial", 40);

// The columns of the bitmap holding dark opaque pixels, as page x at scale 1.
std::vector<int> InkColumns(const Gdiplus::Bitmap& bitmap, const RectF& renderRect)
{
    std::vector<int> columns;
    for (UINT x = 0; x < bitmap.GetWidth(); ++x)
        for (UINT y = 0; y < bitmap.GetHeight(); ++y)
        {
            const QRgb p = bitmap.Pixel(int(x), int(y));
            if (qAlpha(p) > 128 && qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128)
            {
                columns.push_back(int(renderRect.X) + int(x));
                break;
            }
        }
    return columns;
}

std::vector<std::uint8_t> Stored(const CObject& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(&object);
    ar.Close();
    return file.Bytes();
}

std::unique_ptr<CArtfont> Loaded(const std::vector<std::uint8_t>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    return ar.ReadObjectOf<CArtfont>();
}

std::unique_ptr<CArtfont> ArialArt(const char* text)
{
    auto art = std::make_unique<CArtfont>();
    SetStyledText(*art, text, Arial40);
    for (int i = 0; i < art->Styles.GetSize(); ++i)
        art->Styles[i]->FillColor = 0;
    art->Frame = RectF(20, 10, 240, 60);
    art->LineAligns.Add(0); // as every stored word art has
    return art;
}

class CArtfontFallbackTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(CArtfontFallbackTest, ChineseInALatinFaceTakesItsRoomAndDrawsInk)
{
    const char* text = GetParam();
    auto art = ArialArt(text);
    const std::vector<float> starts = ExpectedCellStarts(text, Arial40, 20);
    MeasuringContext dc;
    EXPECT_FLOAT_EQ(art->LayoutLine(0, &dc, text).Width, starts.back());

    Gdiplus::Bitmap* bitmap = art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FLOAT_EQ(art->NaturalWidth, starts.back());
    const float pageStart =
        art->TextPointToFrame(PointF(0, 0), art->Frame.X, art->Frame.Y, art->Frame.Width, art->Frame.Height)
            .X;
    const float scale = (art->TextPointToFrame(PointF(starts.back(), 0), art->Frame.X, art->Frame.Y,
                                               art->Frame.Width, art->Frame.Height)
                             .X -
                         pageStart) /
                        starts.back();
    const std::vector<int> ink = InkColumns(*bitmap, art->RenderRect);
    ASSERT_FALSE(ink.empty());
    // The ink spans the laid-out line, less the side bearings of its first and last glyphs.
    const float expectedWidth = starts.back() * scale;
    EXPECT_GE(float(ink.back() - ink.front() + 1), 0.8f * expectedWidth);
    EXPECT_LE(float(ink.back() - ink.front() + 1), expectedWidth + 2.0f);
    // Every character's cell holds ink of its own.
    for (size_t i = 0; i + 1 < starts.size(); ++i)
    {
        const float left = pageStart + starts[i] * scale, right = pageStart + starts[i + 1] * scale;
        const auto inCell =
            std::count_if(ink.begin(), ink.end(), [&](int x) { return x >= left && x < right; });
        EXPECT_GT(inCell, (right - left) / 3) << "character " << i;
    }

    // The Chinese characters' styles keep the face and store the outline of the face drawn.
    const int length = int(std::strlen(text));
    for (int col = length - 3; col < length; col += 2)
    {
        const CFontstyle* style = art->GetCharStyle(0, col);
        EXPECT_STREQ(style->LogFont.lfFaceName, "Arial");
        const FontFacts song = Facts(InFace(Arial40, "宋体"), text + col - 1);
        ASSERT_EQ(style->GlyphBufferSize, int(song.Outline.size()));
        EXPECT_EQ(std::memcmp(style->GlyphBuffer.get(), song.Outline.data(), song.Outline.size()), 0);
        EXPECT_EQ(style->GlyphMetrics, song.Glyph);
    }
}

TEST_P(CArtfontFallbackTest, AStoredWordArtStaysAsStored)
{
    auto art = ArialArt(GetParam());
    art->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    const std::vector<std::uint8_t> first = Stored(*art);
    auto read = Loaded(first);
    ASSERT_NE(read, nullptr);
    // The record names the styles' face, never the one that drew the characters.
    for (int i = 0; i < int(std::strlen(GetParam())); ++i)
        EXPECT_STREQ(read->Styles[i]->LogFont.lfFaceName, "Arial") << i;
    read->GetBitmap(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_EQ(Stored(*read), first);
}

INSTANTIATE_TEST_SUITE_P(Texts, CArtfontFallbackTest, ::testing::Values("二月", "Feb二月"));

} // namespace
