// The style record: defaults, copies, the glyph-outline operations and the record in every version.

#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CEnvParam.h"
#include "StyleBytes.h"
#include "StyleFixtures.h"
#include "platform/core/CFile.h"
#include "platform/system/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{

// A glyph outline: polygon A (start, a line record of two points, a record of an unknown type with one
// point, a quadratic record of two points), polygon B (start, a line record of one point).
std::vector<std::uint8_t> GlyphFixture()
{
    // Coordinates are 16.16 fixed point: 10 becomes 10 * 65536 = 655360.
    auto fx = [](int whole) { return std::int32_t(whole * 65536); };
    // Each curve record is a type word, a count word and then count points of 8 bytes. This line
    // record takes 4 + 2 * 8 = 20 bytes.
    ArchiveBytes a;
    a.Word(1).Word(2).Int(fx(10)).Int(fx(0)).Int(fx(10)).Int(fx(10));
    // Type 9 is no curve type the walk knows. Its count still gives its length, 4 + 8 = 12 bytes,
    // so a walk can step over it and find the next record.
    a.Word(9).Word(1).Int(fx(99)).Int(fx(99));
    a.Word(2).Word(2).Int(fx(5)).Int(fx(15)).Int(fx(0)).Int(fx(10));
    ArchiveBytes polygonA;
    // The polygon header is 16 bytes: total size, type 24 and the start point. The size includes
    // the header itself, here 16 + 52 = 68, so adding it to the polygon's offset gives the next
    // polygon.
    polygonA.UInt(static_cast<std::uint32_t>(16 + a.Size())).UInt(24).Int(fx(0)).Int(fx(0)).Append(a);
    ArchiveBytes b;
    // Adding 32768, half of 65536, makes y 4.5, so that a fractional coordinate is covered too.
    b.Word(1).Word(1).Int(fx(-3)).Int(fx(4) + 32768);
    ArchiveBytes polygonB;
    polygonB.UInt(static_cast<std::uint32_t>(16 + b.Size())).UInt(24).Int(fx(20)).Int(fx(20)).Append(b);
    return polygonA.Append(polygonB).Bytes();
}

// Buffer and size have to be set together, because the outline walk takes its end from the size. A
// fresh buffer is allocated each time, so a style that shared the earlier bytes keeps them.
void SetGlyph(CFontstyle& style, const std::vector<std::uint8_t>& bytes)
{
    style.GlyphBuffer = std::make_unique<BYTE[]>(bytes.size());
    std::memcpy(style.GlyphBuffer.get(), bytes.data(), bytes.size());
    style.GlyphBufferSize = static_cast<int>(bytes.size());
}

TEST(CFontstyleTest, Defaults)
{
    CFontstyle style;
    EXPECT_STREQ(style.LogFont.lfFaceName, "宋体");
    EXPECT_EQ(style.LogFont.lfHeight, 20);
    EXPECT_EQ(style.LogFont.lfWeight, 400);
    EXPECT_EQ(style.LogFont.lfCharSet, 1);
    EXPECT_EQ(style.FillType, 1);
    EXPECT_EQ(style.FillColor2, 0xE3E0BBu);
    EXPECT_EQ(style.HatchStyle, 6);
    EXPECT_EQ(style.Texture.ResType, 3);
    EXPECT_EQ(style.Texture.StoreKind, STORE_FILE);
    EXPECT_EQ(style.ShadowTransparency, 128);
    EXPECT_EQ(style.ShadowColor, 0x818181u);
    EXPECT_EQ(style.CharSpacing, 20);
    EXPECT_EQ(style.SelectedGlyphPoint, -1);
    EXPECT_EQ(style.GlyphBuffer, nullptr);
    // The current style of the global environment starts with the same face as a style built on
    // its own.
    EXPECT_EQ(theEnvParam.CurrentStyle->LogFont.lfFaceName, CString("宋体"));
}

// The face field holds 32 bytes including the terminator, so 31 are usable. The Chinese characters
// here take two bytes each, and a cut must not leave the first byte of a pair behind.
TEST(CFontstyleTest, FaceNamesAreCutWithoutSplittingACharacter)
{
    CFontstyle style;
    style.SetFaceName(CString('A', 40));
    EXPECT_EQ(CString(style.LogFont.lfFaceName), CString('A', 31));
    // 30 letters leave one usable byte, which is too few for the first character, so the name ends
    // after the letters.
    style.SetFaceName(CString('A', 30) + "宋体");
    EXPECT_EQ(CString(style.LogFont.lfFaceName), CString('A', 30));
    // 29 letters leave two usable bytes: the first character fits exactly and the second is
    // dropped.
    style.SetFaceName(CString('A', 29) + "宋体");
    EXPECT_EQ(CString(style.LogFont.lfFaceName), CString('A', 29) + "宋");
}

// Compares the written bytes with a record built by hand, which pins the format itself; a mere
// write and read back would miss an error made the same way on both sides.
TEST(CFontstyleTest, RecordRoundTripsByteForByte)
{
    StyleRecordValues values;
    values.glyph = GlyphFixture();
    values.glyphSize = static_cast<std::int32_t>(values.glyph.size());
    CFontstyle style;
    SetGlyph(style, values.glyph);
    EXPECT_EQ(StoredStyle(style), DefaultStyleRecord(values).Bytes());

    CFontstyle plain;
    EXPECT_EQ(StoredStyle(plain), DefaultStyleRecord().Bytes());

    // Every stored field comes back.
    CFontstyle full;
    // The values below differ from the defaults, so a field that the reader dropped would fall
    // back to its default and show up when the style is stored again.
    full.SetFaceName("黑体");
    full.LogFont.lfHeight = -33;
    full.LogFont.lfWeight = 700;
    full.LogFont.lfItalic = 1;
    full.FillType = 2;
    full.FillColor = 0x123456;
    full.FillColor2 = 0x654321;
    full.FillTransparency = 11;
    full.FillTransparencyEnd = 12;
    full.GradientShade = 13;
    full.GradientColorMode = 3;
    full.GradientStyle = 5;
    full.GradientVariant = 4;
    full.GradientPreset = 23;
    full.FillRect = RectF(1, 2, 3, 4);
    full.HatchStyle = 40;
    full.HatchForeColor = 0x111111;
    full.HatchBackColor = 0x222222;
    full.Texture.Name = "t.jpg";
    full.Texture.StoreKind = STORE_STREAM;
    full.Texture.PathMode = 2;
    full.LineStyle = 3;
    full.LineWidth = 2.5f;
    full.LineColor = 0x333333;
    full.ShadowType = 2;
    full.ShadowTransparency = 7;
    full.ShadowColor = 0x444444;
    full.ShadowOffsetX = -4.5f;
    full.ShadowOffsetY = 6.5f;
    full.ShadowFade = 9;
    full.CharSpacing = -100;
    SetGlyph(full, GlyphFixture());
    full.GlyphMetrics = GLYPHMETRICS{10, 11, POINT{-2, 12}, 13, -14};
    full.TextMetrics.tmHeight = 30;
    full.TextMetrics.tmDescent = 6;
    full.SameHeight = 1;

    const std::vector<std::uint8_t> bytes = StoredStyle(full);
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CFontstyle read;
    read.Serialize(ar);
    // Storing the read style again compares every field in the record at once. The single checks
    // after it catch a field that reader and writer agree on but put in the wrong member.
    EXPECT_EQ(StoredStyle(read), bytes);
    EXPECT_STREQ(read.LogFont.lfFaceName, "黑体");
    EXPECT_EQ(read.GradientPreset, 23);
    EXPECT_EQ(read.GlyphMetrics, full.GlyphMetrics);
    EXPECT_EQ(read.Texture.Name, "t.jpg");
    EXPECT_EQ(read.ShadowOffsetX, -4.5f);
}

// A record has no length of its own, so the version decides how many words are read. Each case
// writes exactly the words of its version and then a marker; reading one word too many or too few
// makes the marker wrong.
TEST(CFontstyleTest, OlderVersions)
{
    const std::vector<std::uint8_t> glyph = GlyphFixture();
    struct Case
    {
        const char* version; // nullptr: no comma
        bool readsHatch;
        bool readsGlyph;
        bool readsFade;
        bool readsMetrics;
        bool readsSameHeight;
    };
    // The version text is matched exactly: the unknown "v9" and the upper-case "V1" read like a
    // record without a version. Each step from "v1" to "v5" adds fields to those of the step
    // before.
    const Case cases[] = {
        {nullptr, false, false, false, false, false}, {"", false, false, false, false, false},
        {"v9", false, false, false, false, false},    {"V1", false, false, false, false, false},
        {"v1", true, false, false, false, false},     {"v2", true, true, false, false, false},
        {"v3", true, true, true, false, false},       {"v4", true, true, true, true, false},
        {"v5", true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        StyleRecordValues v;
        v.face = "Arial";
        v.version = c.version ? c.version : "";
        ArchiveBytes b = StyleHead(v);
        // An empty version makes the head builder write the face without a comma, so this case
        // needs its head spelled out. It must read like a record with no version at all.
        if (c.version && c.version[0] == '\0')
        {
            // A comma with nothing after it: rebuild the head with "Arial,".
            b = ArchiveBytes();
            b.Str("ver3").Str("").Int(3).Int(1).Int(1).Int(20).Int(400).Byte(0).Str("Arial,");
            b.Int(1).UInt(0xFFFFFF).UInt(0xE3E0BB).Int(0).Int(0).Int(128).UInt(0x818181).Float(5).Float(5);
            b.Int(0).Int(1).Int(0).Float(1).UInt(0).Int(20);
        }
        if (c.readsHatch)
            b.Append(GradientWords(77, 3)).Int(44).UInt(1).UInt(2).Float(1).Float(2).Float(3).Float(4);
        // Only the outline's size stands here, followed by the glyph metrics. The outline bytes
        // themselves come after the words of the later versions.
        if (c.readsGlyph)
            b.Int(static_cast<std::int32_t>(glyph.size()))
                .UInt(8)
                .Int(-1)
                .Int(9)
                .UInt(10)
                .Short(11)
                .Short(12);
        if (c.readsFade)
            b.Int(2);
        if (c.readsMetrics)
            b.Int(31).Int(7);
        if (c.readsSameHeight)
            b.Int(1);
        // The bytes close the record in each version that has an outline, so fade, text metrics
        // and the same-height word have to be read before them.
        if (c.readsGlyph)
            b.Raw(glyph.data(), glyph.size());
        b.Int(-7);

        CFontstyle style;
        // Three bytes serve as a recognisable earlier outline: versions without outline data must
        // leave it alone, so the size stays 3, while the others replace it with the fixture.
        SetGlyph(style, {1, 2, 3}); // an outline held before the read
        CMemFile file(b.Bytes());
        CArchive ar(&file, CArchive::load);
        style.Serialize(ar);
        int marker = 0;
        ar >> marker;
        const char* what = c.version ? c.version : "(no comma)";
        EXPECT_EQ(marker, -7) << what;
        EXPECT_STREQ(style.LogFont.lfFaceName, "Arial") << what;
        // Fields that a version lacks keep the defaults of the new style, such as 25 for the shade
        // and 6 for the hatch.
        EXPECT_EQ(style.GradientShade, c.readsHatch ? 77 : 25) << what;
        EXPECT_EQ(style.GradientPreset, c.readsHatch ? 3 : 0) << what;
        EXPECT_EQ(style.HatchStyle, c.readsHatch ? 44 : 6) << what;
        EXPECT_EQ(style.FillRect.Height, c.readsHatch ? 4.0f : 0.0f) << what;
        EXPECT_EQ(style.GlyphBufferSize, c.readsGlyph ? int(glyph.size()) : 3) << what;
        EXPECT_EQ(style.GlyphMetrics.gmptGlyphOrigin.x, c.readsGlyph ? -1 : 0) << what;
        EXPECT_EQ(style.GlyphMetrics.gmCellIncY, c.readsGlyph ? 12 : 0) << what;
        EXPECT_EQ(style.ShadowFade, c.readsFade ? 2 : 5) << what;
        EXPECT_EQ(style.TextMetrics.tmHeight, c.readsMetrics ? 31 : 0) << what;
        EXPECT_EQ(style.SameHeight, c.readsSameHeight ? 1 : 0) << what;
    }
}

// A record without a version word can still carry the gradient words if the class tag gives schema
// 2. That schema is known only when the archive reads the object with its tag, so the same record
// has two lengths depending on how it is read.
TEST(CFontstyleTest, SchemaTwoReadsTheGradientWordsThroughAnObjectArray)
{
    // Object tag: new class 0xFFFF, schema 2, the class name; then the record without a version word.
    StyleRecordValues v;
    v.version = "";
    ArchiveBytes b;
    // The third word is the length of the class name, 10 characters, which follows without a
    // terminator.
    b.Word(0xFFFF).Word(2).Word(10).Raw("CFontstyle", 10);
    b.Append(StyleHead(v)).Append(GradientWords(60, 5)).Int(-7);
    CMemFile file(b.Bytes());
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CFontstyle> style = ar.ReadObjectOf<CFontstyle>();
    int marker = 0;
    ar >> marker;
    EXPECT_EQ(marker, -7);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->GradientShade, 60);
    EXPECT_EQ(style->GradientPreset, 5);
    // The hatch words are not part of the schema 2 layout, so the default 6 remains.
    EXPECT_EQ(style->HatchStyle, 6);

    // A style read directly leaves the schema of the object around it to that object.
    ArchiveBytes nested;
    nested.Append(DefaultStyleRecord());
    CMemFile nestedFile(nested.Bytes());
    CArchive nestedAr(&nestedFile, CArchive::load);
    // Schema 7 stands for an outer object that is being read. It must still be there after the
    // nested style, since the outer reader may need it for its own remaining fields.
    nestedAr.SetObjectSchema(7);
    CFontstyle inner;
    inner.Serialize(nestedAr);
    EXPECT_EQ(nestedAr.GetObjectSchema(), 7u);

    // Read directly, the same record has no schema and ends after the spacing.
    ArchiveBytes direct = StyleHead(v);
    // No gradient words are written this time: the marker follows the head at once and is found
    // only if the reader stops after the spacing.
    direct.Int(-7);
    CMemFile directFile(direct.Bytes());
    CArchive directAr(&directFile, CArchive::load);
    CFontstyle plain;
    plain.Serialize(directAr);
    directAr >> marker;
    EXPECT_EQ(marker, -7);
}

// A record that ends too early must show exactly one message, set the load error and throw, so
// that the load does not go on with half a style.
TEST(CFontstyleTest, DamagedRecordsReportOnceAndEndTheLoad)
{
    struct Case
    {
        size_t cut;
        const char* message;
    };
    const std::vector<std::uint8_t> whole = DefaultStyleRecord().Bytes();
    // The picture reference takes the first 18 bytes, so a cut at 8 fails inside it and gives the
    // resource message. A cut at 40 falls in the style's own fields, and the last one leaves a
    // single byte of the final word; both give the file message.
    const Case cases[] = {{8, "资源格式错误!"}, {40, "文件格式错误!"}, {whole.size() - 3, "文件格式错误!"}};
    for (const Case& c : cases)
    {
        RecordingMessageBox boxes;
        // The error flag is global and a failed read sets it, so it goes back to 0 before each
        // case for the check to prove anything.
        theEnvParam.LoadError = 0;
        CMemFile file(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.cut)));
        CArchive ar(&file, CArchive::load);
        CFontstyle style;
        EXPECT_THROW(style.Serialize(ar), CArchiveException) << c.cut;
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{c.message}) << c.cut;
        EXPECT_EQ(theEnvParam.LoadError, 1) << c.cut;
    }
    // Later tests share this flag and must not see the error provoked here.
    theEnvParam.LoadError = 0;
}

// Faces as documents and direct settings bring them: each record reads in step (the word after it is
// found), the face that was read is the face without a lone lead byte, and what the writer then makes of
// it reads back to the same face.
TEST(CFontstyleTest, FacesReadInStepAndWhatIsWrittenReadsBack)
{
    struct Case
    {
        const char* what;
        CString storedFace; // the face string of the record as read, comma and version word included
        CString expected;
    };
    // The last comma separates face and version, so earlier commas belong to the face. 0x81 is the
    // first byte of a two-byte character; standing alone at the end it is dropped, but inside the
    // face it stays.
    const Case cases[] = {
        {"plain", "Arial,v5", "Arial"},
        {"double-byte face", "黑体,v5", "黑体"},
        {"lone lead byte at the end", "Face\x81,v5", "Face"},
        {"only a lone lead byte", "\x81,v5", ""},
        {"comma inside the face", "A,B,v5", "A,B"},
        {"lead byte and comma inside the face", "A\x81,B,v5", "A\x81,B"},
        {"longer than the field", CString('A', 40) + ",v5", CString('A', 31)},
        {"NUL after a lead byte", CString("Ab\x81\0xy,v5", 9), "Ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The face string holds the version word itself: the record is written without another one.
        StyleRecordValues v;
        // An empty version keeps the head builder from adding a second version to the one already
        // in the face string.
        v.face = c.storedFace;
        v.version = "";
        ArchiveBytes b = StyleHead(v);
        b.Append(GradientWords()).Append(HatchAndRect());
        // An empty outline size, zero glyph metrics, fade 5, two text metrics and the same-height
        // word 1 complete the "v5" record; -7 is the marker behind it.
        b.Int(0).UInt(0).Int(0).Int(0).UInt(0).Short(0).Short(0).Int(5).Int(0).Int(0).Int(1).Int(-7);
        CFontstyle style;
        CMemFile file(b.Bytes());
        CArchive ar(&file, CArchive::load);
        style.Serialize(ar);
        int marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, -7);
        EXPECT_EQ(CString(style.LogFont.lfFaceName), c.expected);
        // The same-height word is the last one of the record, so a correct value shows that the
        // version was recognised although the face was unusual.
        EXPECT_EQ(style.SameHeight, 1);

        const std::vector<std::uint8_t> written = StoredStyle(style);
        CFontstyle again;
        CMemFile againFile(written);
        CArchive againAr(&againFile, CArchive::load);
        again.Serialize(againAr);
        EXPECT_EQ(againAr.BytesRemaining(), 0u);
        EXPECT_EQ(CString(again.LogFont.lfFaceName), c.expected);
        // After one pass through the writer the record is stable: reading and writing it again
        // changes no byte.
        EXPECT_EQ(StoredStyle(again), written);
    }
}

// A face set into the font directly (not through SetFaceName) is written as a reader keeps it: without a
// lone lead byte at its end and at most 31 bytes even when it fills the whole field.
TEST(CFontstyleTest, FaceSetDirectlyIsWrittenAsAReaderKeepsIt)
{
    struct Case
    {
        const char* what;
        std::vector<char> field;
        CString written;
    };
    // The field is filled byte by byte because SetFaceName would already have cut the name,
    // leaving the writer nothing to correct.
    const Case cases[] = {
        {"lone lead byte at the end", {'F', 'a', 'c', 'e', '\x81'}, "Face,v5"},
        {"field full without terminator", std::vector<char>(LF_FACESIZE, 'B'), CString('B', 31) + ",v5"},
        {"double-byte character cut by the field",
         []
         {
             std::vector<char> f(LF_FACESIZE - 1, 'C');
             f.back() = '\xBA'; // the lead byte of a character that did not fit
             return f;
         }(),
         CString('C', 30) + ",v5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFontstyle style;
        // Clearing the field first ends the shorter cases with a NUL; the case of 32 letters
        // overwrites every byte and leaves no terminator.
        std::memset(style.LogFont.lfFaceName, 0, sizeof style.LogFont.lfFaceName);
        std::memcpy(style.LogFont.lfFaceName, c.field.data(), c.field.size());
        const std::vector<std::uint8_t> written = StoredStyle(style);
        StyleRecordValues v;
        v.face = c.written;
        v.version = "";
        // Only the head is compared, because the face stands there; its length prefix is covered
        // as well, so a face of the wrong length fails at once.
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin(),
                                            written.begin() + static_cast<long>(StyleHead(v).Size())),
                  StyleHead(v).Bytes());
        CFontstyle read;
        CMemFile file(written);
        CArchive ar(&file, CArchive::load);
        read.Serialize(ar);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        EXPECT_EQ(StoredStyle(read), written);
    }
}

// Three ways of copying differ in reach: Copy takes the style but not the axis flag, Clone takes
// that flag too, and CopyFillTo takes the fill settings alone.
TEST(CFontstyleTest, CopyCloneAndCopyFill)
{
    CFontstyle source;
    source.SetFaceName("黑体");
    source.FillType = 3;
    source.FillColor = 1;
    source.GradientPreset = 7;
    source.FillRect = RectF(1, 2, 3, 4);
    source.HatchBackColor = 5;
    source.Texture.Name = "tex.png";
    source.Texture.StoreKind = STORE_STREAM;
    source.LineColor = 6;
    source.ShadowFade = 8;
    source.GlyphAxesSwapped = 1;
    source.SelectedGlyphPoint = 4;
    SetGlyph(source, GlyphFixture());

    CFontstyle copy;
    // Set to differ from the source, so that the check below can tell that Copy leaves the flag
    // alone.
    copy.GlyphAxesSwapped = 0;
    copy.Copy(source);
    EXPECT_STREQ(copy.LogFont.lfFaceName, "黑体");
    EXPECT_EQ(copy.LineColor, 6u);
    EXPECT_EQ(copy.SelectedGlyphPoint, 4);
    EXPECT_EQ(copy.GlyphAxesSwapped, 0);
    ASSERT_EQ(copy.GlyphBufferSize, source.GlyphBufferSize);
    // The records are equal although the axis flags differ, because that flag is not part of the
    // stored record.
    EXPECT_EQ(StoredStyle(copy), StoredStyle(source));
    // The copy shares the outline's bytes until one of the two changes its outline.
    EXPECT_EQ(copy.GlyphBuffer.get(), source.GlyphBuffer.get());
    const std::vector<BYTE> sourceBytes = StoredStyle(source);
    // A change to the outline must first give the style its own bytes; writing into the shared
    // buffer would move the points of the source as well.
    copy.MoveGlyphPoint(TRUE, 3.0f, 2.0f);
    EXPECT_NE(copy.GlyphBuffer.get(), source.GlyphBuffer.get());
    EXPECT_NE(StoredStyle(copy), sourceBytes);
    EXPECT_EQ(StoredStyle(source), sourceBytes);
    const std::unique_ptr<CFontstyle> scaled = source.Clone();
    // Scaling writes to the outline too, so it has to detach from the shared bytes in the same
    // way, here on a clone.
    scaled->ScaleGlyph(2.0f);
    EXPECT_EQ(StoredStyle(source), sourceBytes);
    copy.Copy(source);

    CFontstyle withoutGlyph;
    // Copying a style without an outline clears the old one; buffer and size go together.
    copy.Copy(withoutGlyph);
    EXPECT_EQ(copy.GlyphBuffer, nullptr);
    EXPECT_EQ(copy.GlyphBufferSize, 0);

    const std::unique_ptr<CFontstyle> clone = source.Clone();
    EXPECT_EQ(clone->GlyphAxesSwapped, 1);
    EXPECT_EQ(StoredStyle(*clone), StoredStyle(source));

    CFontstyle target;
    // Line, shadow and face get values unlike those of the source, so an accidental copy of any of
    // them would be noticed.
    target.LineColor = 99;
    target.ShadowFade = 1;
    target.SetFaceName("Arial");
    source.CopyFillTo(&target);
    EXPECT_EQ(target.FillType, 3);
    EXPECT_EQ(target.FillColor, 1u);
    EXPECT_EQ(target.GradientPreset, 7);
    EXPECT_EQ(target.FillRect, RectF(1, 2, 3, 4));
    EXPECT_EQ(target.HatchBackColor, 5u);
    EXPECT_EQ(target.Texture.Name, "tex.png");
    EXPECT_EQ(target.Texture.StoreKind, STORE_STREAM);
    EXPECT_EQ(target.LineColor, 99u);
    EXPECT_EQ(target.ShadowFade, 1);
    EXPECT_STREQ(target.LogFont.lfFaceName, "Arial");
    EXPECT_EQ(target.GlyphBuffer, nullptr);
}

// Points are numbered through the whole outline: each polygon's start, then the points of its
// known curve records. The fixture gives 5 + 2 = 7, with the unknown record's point not counted.
TEST(CFontstyleTest, GlyphPointsAreIndexedScaledAndMoved)
{
    CFontstyle style;
    SetGlyph(style, GlyphFixture());
    style.GlyphOffsetX = 100;
    style.GlyphOffsetY = 200;
    style.GlyphScaleX = 2;
    style.GlyphScaleY = 0.5f;

    CArray<PointF> points;
    style.GlyphOutlineToPoints(points);
    // Each value is offset plus stored value times scale. The last stored point (-3, 4.5) gives
    // 100 - 3 * 2 = 94 and 200 + 4.5 * 0.5 = 202.25.
    const PointF expected[] = {{100, 200}, {120, 200}, {120, 205},   {110, 207.5f},
                               {100, 205}, {140, 210}, {94, 202.25f}};
    ASSERT_EQ(points.GetSize(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(points[i], expected[i]) << i;

    // One point to an absolute position; the walk stops there.
    style.SelectedGlyphPoint = 3;
    // Index 3 is the first quadratic point, just after the unknown record, so the move must count
    // as the listing does. The stored value becomes (130 - 100) / 2 = 15 and (210 - 200) / 0.5 =
    // 20.
    style.MoveGlyphPoint(FALSE, 130, 210);
    points.RemoveAll();
    style.GlyphOutlineToPoints(points);
    EXPECT_EQ(points[3], PointF(130, 210));
    EXPECT_EQ(points[4], expected[4]);

    // No selection: nothing moves.
    style.SelectedGlyphPoint = -1;
    style.MoveGlyphPoint(FALSE, 0, 0);
    CArray<PointF> unchanged;
    style.GlyphOutlineToPoints(unchanged);
    EXPECT_EQ(unchanged, points);

    // Every point by an offset.
    style.MoveGlyphPoint(TRUE, 4, -1);
    // Offsets are in scaled units: 4 at scale 2 moves the stored x by 2, and -1 at scale 0.5 moves
    // the stored y by -2.
    CArray<PointF> moved;
    style.GlyphOutlineToPoints(moved);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_NEAR(moved[i].X, points[i].X + 4, 1e-4) << i;
        EXPECT_NEAR(moved[i].Y, points[i].Y - 1, 1e-4) << i;
    }

    // Swapped axes exchange x and y of the stored values.
    style.GlyphAxesSwapped = 1;
    FIXED fx = LongToFixed(3 * 65536);
    FIXED fy = LongToFixed(8 * 65536);
    // The stored y now feeds x: 100 + 8 * 2 = 116, and the stored x feeds y: 200 + 3 * 0.5 =
    // 201.5. The way back must exchange them again.
    EXPECT_EQ(style.GlyphPointToFloat(fx, fy), PointF(116, 201.5f));
    FIXED backX{}, backY{};
    style.FloatToGlyphPoint(116, 201.5f, &backX, &backY);
    EXPECT_EQ(backX, fx);
    EXPECT_EQ(backY, fy);
}

// Going back to stored values divides by the scale. A scale of zero leaves both outputs as they
// were, even if only one axis is zero, and results beyond the range are clamped.
TEST(CFontstyleTest, FixedConversionsClampAndRespectZeroScale)
{
    CFontstyle style;
    FIXED x = LongToFixed(12345);
    FIXED y = LongToFixed(-678);
    style.GlyphScaleX = 0;
    style.FloatToGlyphPoint(10, 10, &x, &y);
    EXPECT_EQ(FixedToLong(x), 12345);
    EXPECT_EQ(FixedToLong(y), -678);

    style.GlyphScaleX = 1;
    // 16.16 values end just below 32768, so a thousand million must stop at the limits instead of
    // wrapping to the other sign.
    style.FloatToGlyphPoint(1e9f, -1e9f, &x, &y);
    EXPECT_EQ(FixedToLong(x), std::numeric_limits<LONG>::max());
    EXPECT_EQ(FixedToLong(y), std::numeric_limits<LONG>::min());

    style.GlyphScaleX = 3;
    style.GlyphScaleY = -2;
    style.GlyphOffsetX = 7;
    for (float v : {0.0f, 1.25f, -33.3f, 1000.7f})
    {
        style.FloatToGlyphPoint(v, v, &x, &y);
        const PointF back = style.GlyphPointToFloat(x, y);
        // The stored value is exact only to about 1/65536, and the scale multiplies that error:
        // 3/65536 for x and 2/65536 for y, plus a little for float rounding.
        EXPECT_NEAR(back.X, v, 3.0 / 65536 + 1e-4) << v;
        EXPECT_NEAR(back.Y, v, 2.0 / 65536 + 1e-4) << v;
    }
}

TEST(CFontstyleTest, ScaleGlyph)
{
    CFontstyle empty;
    // Without an outline the call changes nothing, not even the metrics.
    empty.GlyphMetrics.gmBlackBoxX = 10;
    empty.ScaleGlyph(2);
    EXPECT_EQ(empty.GlyphMetrics.gmBlackBoxX, 10u);

    CFontstyle style;
    SetGlyph(style, GlyphFixture());
    style.GlyphMetrics = GLYPHMETRICS{10, 5, POINT{-3, 7}, 11, 0};
    style.TextMetrics.tmHeight = 33;
    style.TextMetrics.tmDescent = 5;
    style.ScaleGlyph(1.5f);
    // Metrics are scaled, raised by 0.5 and truncated: 5 * 1.5 + 0.5 = 8 and 33 * 1.5 + 0.5 = 50.
    EXPECT_EQ(style.GlyphMetrics.gmBlackBoxX, 15u);
    EXPECT_EQ(style.GlyphMetrics.gmBlackBoxY, 8u);
    EXPECT_EQ(style.GlyphMetrics.gmptGlyphOrigin.x, -4); // -4.5 + 0.5 truncated toward zero
    EXPECT_EQ(style.GlyphMetrics.gmptGlyphOrigin.y, 11);
    EXPECT_EQ(style.GlyphMetrics.gmCellIncX, 17);
    EXPECT_EQ(style.TextMetrics.tmHeight, 50);
    EXPECT_EQ(style.TextMetrics.tmDescent, 8);
    CArray<PointF> points;
    style.GlyphOutlineToPoints(points);
    ASSERT_EQ(points.GetSize(), 7);
    EXPECT_EQ(points[1], PointF(15, 0));
    EXPECT_EQ(points[6], PointF(-4.5f, 6.75f));
    // The record of the unknown type is stepped over untouched.
    const std::vector<std::uint8_t> original = GlyphFixture();
    // The unknown record starts after the 16-byte header and the 20-byte line record, at offset
    // 36, and is 12 bytes long.
    EXPECT_EQ(std::memcmp(style.GlyphBuffer.get() + 36, original.data() + 36, 12), 0);
}

TEST(CFontstyleTest, DamagedGlyphBufferEndsTheWalk)
{
    std::vector<std::uint8_t> bytes = GlyphFixture();
    // The second polygon claims more bytes than the buffer holds.
    const size_t second = bytes.size() - 28;
    // Polygon B takes the last 28 bytes and begins with its size. Changing the low byte from 28 to
    // 200 makes it reach past the end of the buffer.
    bytes[second] = 200;
    CFontstyle style;
    SetGlyph(style, bytes);
    CArray<PointF> points;
    style.GlyphOutlineToPoints(points);
    // The five points of the first polygon survive; the walk stops at the polygon whose size does
    // not fit.
    EXPECT_EQ(points.GetSize(), 5);
    // Point 6 lies in the damaged polygon and can no longer be reached. Moving and scaling have to
    // end at the same place as the listing.
    style.SelectedGlyphPoint = 6;
    style.MoveGlyphPoint(FALSE, 1, 1);
    style.ScaleGlyph(2);
}

} // namespace
