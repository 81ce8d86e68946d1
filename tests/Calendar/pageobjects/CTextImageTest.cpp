// The legacy text object: its record in the layouts of the data versions, and its conversion into word art.

#include "ArtfontTestSupport.h"

#include "Calendar/pageobjects/CTextImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CFile.h"
#include "tests/Calendar/pageobjects/PageObjectRecordBytes.h"

namespace
{

// The data version of the last clipboard read, put back afterwards.
class DataVersionScope
{
public:
    // The initializer list copies the current version before the body overwrites it, so the
    // destructor can put back what the test found.
    explicit DataVersionScope(const CString& version) : m_saved(theEnvParam.DataVersion)
    {
        theEnvParam.DataVersion = version;
    }
    ~DataVersionScope() { theEnvParam.DataVersion = m_saved; }
    // A copy would carry the same saved value and write it back a second time when it is
    // destroyed, possibly in the middle of another scope, so copying is ruled out.
    DataVersionScope(const DataVersionScope&) = delete;
    DataVersionScope& operator=(const DataVersionScope&) = delete;

private:
    CString m_saved;
};

// Reads an object with the class tag that WriteObject put before it. ReadRecord below starts at
// the record itself and has to be told the schema.
std::unique_ptr<CTextImage> LoadedText(const std::vector<std::uint8_t>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    return ar.ReadObjectOf<CTextImage>();
}

// An older legacy text record (tagged "ver17") with the tail after it.
ArchiveBytes OlderRecord(const ArchiveBytes& tail)
{
    PageObjectTest::RecordFields f;
    f.Kind = KIND_TEXTIMAGE;
    return PageObjectTest::BuildRecord(17, 7, f).Append(tail);
}

// Reads a record as an object array hands it over (schema 7); the read must end where the record ends.
std::unique_ptr<CTextImage> ReadRecord(const ArchiveBytes& bytes)
{
    auto text = std::make_unique<CTextImage>();
    // LoadRecord hands back the word found behind the record. One field too many or too few in the
    // reader shifts the position and gives another value than Sentinel.
    EXPECT_EQ(PageObjectTest::LoadRecord(*text, bytes.Bytes(), 7), PageObjectTest::Sentinel);
    return text;
}

// Gives the object's stored form, class tag included, as LoadedText takes it.
std::vector<std::uint8_t> Stored(const CObject& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(&object);
    // The archive buffers what is written, so it is closed before the bytes are taken from the
    // file.
    ar.Close();
    return file.Bytes();
}

// A legacy text tail as a program of that data version wrote it.
ArchiveBytes LegacyTail(bool withFirstLineCode)
{
    // The number after the colour is the one optional field. A reader that wrongly expects it
    // takes -24, the font height, for the first line code, and the fields behind it shift by one
    // number.
    ArchiveBytes b;
    b.Str("旧文本").UInt(0x0000FF);
    if (withFirstLineCode)
        b.Int(2);
    b.Int(-24).Int(700).Byte(1).Byte(0).Byte(1).Int(77).Int(2).Str("楷体");
    return b;
}

// The boundary lies just above 1.1. Neither a decimal nor a part-by-part reading fits the table:
// as decimals 1.10 would equal 1.1, and by parts 1.09 would come after 1.1 because 9 is more than
// 1. The word before the number, with or without a space, makes no difference.
TEST(CTextImageTest, FirstLineCodeFollowsTheDataVersionOfOlderRecords)
{
    struct Case
    {
        const char* dataVersion;
        bool present;
    } cases[] = {
        {"Version1.1", false}, {"Version 1.2", true}, {"1.10", true}, {"2", true},
        {"1.09", false},       {"", false},           {"1.1", false}, {"Version1.0.1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataVersion);
        DataVersionScope scope(c.dataVersion);
        // The argument is 17 for each case, so the differing answers come from the data version
        // set by the scope.
        EXPECT_EQ(LegacyTextHasFirstLineCode(17), c.present);
        auto text = ReadRecord(OlderRecord(LegacyTail(c.present)));
        EXPECT_EQ(text->Text, "旧文本");
        EXPECT_EQ(text->TextColor, 0x0000FFu);
        EXPECT_EQ(text->FirstLineCode, c.present ? 2 : 0);
        EXPECT_EQ(text->Font.lfHeight, -24);
        EXPECT_EQ(text->Font.lfWeight, 700);
        EXPECT_EQ(text->Font.lfItalic, 1);
        EXPECT_EQ(text->Font.lfUnderline, 0);
        EXPECT_EQ(text->Font.lfStrikeOut, 1);
        EXPECT_EQ(text->Extra, 77);
        EXPECT_EQ(text->Direction, 2);
        EXPECT_STREQ(text->Font.lfFaceName, "楷体");
    }
}

// Records of version 19 hold the first line code whatever the data version says, so 5 must come
// back even under "Version1.1", where an older record has none.
TEST(CTextImageTest, RecordOfThisWriterReadsBackWhateverTheLastClipboardRead)
{
    CTextImage text;
    text.Text = "一行\r\n两行";
    text.Font = MakeFont("仿宋体", 30);
    text.Font.lfUnderline = 1;
    text.TextColor = 0x123456;
    text.FirstLineCode = 5;
    text.Extra = 9;
    text.Direction = 2;
    text.Frame = RectF(1, 2, 3, 4);
    const std::vector<std::uint8_t> first = Stored(text);
    for (const char* dataVersion : {"", "Version1.1", "1.0.1", "Version 2.0"})
    {
        SCOPED_TRACE(dataVersion);
        DataVersionScope scope(dataVersion);
        auto read = LoadedText(first);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ObjectVersion, 19);
        EXPECT_EQ(read->FirstLineCode, 5);
        EXPECT_EQ(read->Direction, 2);
        EXPECT_STREQ(read->Font.lfFaceName, "仿宋体");
        // Comparing the stored bytes also covers the fields that have no expectation of their own
        // here.
        EXPECT_EQ(Stored(*read), first);
    }
}

TEST(CTextImageTest, LongFaceNameIsCutToTheLogFont)
{
    // With data version 1.2 the reader expects a first line code, which is the Int(0) right after
    // the colour in the tail below.
    DataVersionScope scope("1.2");
    ArchiveBytes bytes;
    bytes.Str("x").UInt(0).Int(0).Int(20).Int(400).Byte(0).Byte(0).Byte(0).Int(0).Int(1);
    bytes.Str(CString('F', 40));
    auto text = ReadRecord(OlderRecord(bytes));
    // The face array of a LOGFONT has 32 characters with the closing NUL, so 31 of the 40 stay.
    EXPECT_EQ(CString(text->Font.lfFaceName), CString('F', 31));
}

TEST(CTextImageTest, ConversionGivesEveryByteTheLegacyFontAndColour)
{
    CTextImage legacy;
    legacy.Text = "ab\r\n中";
    legacy.Font = MakeFont("宋体", 24);
    legacy.Font.lfWeight = FW_BOLD;
    legacy.TextColor = 0x00FF00;
    legacy.Transparency = 30;
    legacy.Direction = 1;
    legacy.FirstLineCode = 2;
    legacy.Angle = 30.0;
    legacy.SkewX = 4.0;
    legacy.Frame = RectF(10, 20, 200, 90);
    legacy.CropRect = RectF(1, 2, 3, 4);

    const CArtfont art(&legacy);
    EXPECT_EQ(art.Kind, KIND_ARTFONT);
    EXPECT_EQ(art.ShapeId, 500);
    EXPECT_EQ(art.Text, "ab\r\n中");
    // Styles go by byte and skip the line break: a, b and the two bytes of the Chinese character
    // make 4.
    ASSERT_EQ(art.Styles.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const CFontstyle& style = *art.Styles[i];
        EXPECT_EQ(std::memcmp(&style.LogFont, &legacy.Font, sizeof(LOGFONT)), 0) << i;
        EXPECT_EQ(style.FillColor, 0x00FF00u);
        EXPECT_EQ(style.FillTransparency, 30);
        EXPECT_EQ(style.LineStyle, 5);
        EXPECT_EQ(style.ShadowType, 0);
    }
    ASSERT_EQ(art.LineAligns.GetSize(), 1);
    // The first line code becomes the alignment of the first line. The text has two lines but gets
    // a single entry.
    EXPECT_EQ(art.LineAligns[0], 2u);
    // Direction 1 takes a quarter turn off the angle: 30 - 90 = -60. The next test shows that
    // direction 2 leaves 30 as it is.
    EXPECT_DOUBLE_EQ(art.Angle, -60.0);
    EXPECT_DOUBLE_EQ(art.SkewX, 4.0);
    EXPECT_EQ(art.Frame, legacy.Frame);
    EXPECT_EQ(art.CropRect, legacy.CropRect);
    // The legacy transparency of 30 has moved into the fill of the styles, so the object itself
    // keeps none.
    EXPECT_EQ(art.Transparency, 0);
    EXPECT_EQ(art.FitToFrame, TRUE);
    // The text box of converted text is a plain default style.
    EXPECT_EQ(art.BackgroundStyle.FillType, 1);
    EXPECT_EQ(art.BackgroundStyle.LineStyle, 0);

    const FontFacts a = Facts(legacy.Font, "a");
    const FontFacts b = Facts(legacy.Font, "b");
    const int lineHeight = a.Text.tmHeight;
    // Integer division cuts the gap down: a line height of 24 gives 480 / 500 = 0, one of 30 gives
    // 600 / 500 = 1.
    const int spacing = 20 * lineHeight / 500;
    const FontFacts zhong = Facts(legacy.Font, "中");
    // The wider line counts, and the gap stands between the characters of a line, not after its
    // last one.
    EXPECT_FLOAT_EQ(art.NaturalWidth, std::max<float>(a.Glyph.gmCellIncX + spacing + b.Glyph.gmCellIncX,
                                                      zhong.Glyph.gmCellIncX));
    EXPECT_FLOAT_EQ(art.NaturalHeight, lineHeight + lineHeight * 20 / 500 + LayoutHeightOf(zhong));
}

TEST(CTextImageTest, ConversionKeepsOtherAnglesAndCodes)
{
    CTextImage legacy;
    legacy.Text = "x";
    legacy.FirstLineCode = 1;
    legacy.Direction = 2;
    legacy.Angle = 30.0;
    const CArtfont art(&legacy);
    EXPECT_DOUBLE_EQ(art.Angle, 30.0);
    EXPECT_EQ(art.TextDirection, 2);
    EXPECT_EQ(art.LineAligns[0], 1u);
}

} // namespace
