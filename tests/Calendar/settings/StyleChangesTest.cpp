// The format exchange: which part of the current style each change flag carries, and to which style.

#include "Calendar/settings/StyleChanges.h"
#include "Calendar/settings/CEnvParam.h"
#include "StyleBytes.h"
#include "StyleFixtures.h"
#include "platform/core/CFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Each row raises one flag, turns it into a StyleChanges and applies that to fresh styles. The
// result is compared with a style changed by hand, so a part that is lost, sent to the wrong style
// or accompanied by another change fails.
TEST(StyleChangesTest, EachFlagCarriesItsPartToItsStyle)
{
    CFontstyle current;
    // A part whose value equalled the default would pass even if it were never copied.
    MakeEveryPartDifferent(current);
    using Change = std::function<void(CFontstyle & characters, CFontstyle & effects, const CFontstyle& c)>;
    struct Row
    {
        // Pointers to members let one loop body raise any flag and check the matching part.
        int CEnvParam::*Flag;
        bool StyleChanges::*Part;
        // Makes the expected change by hand on the characters or the effects style, taking values
        // from the current style c.
        Change Expected;
    };
    const Row rows[] = {
        {&CEnvParam::SpacingChanged, &StyleChanges::Spacing,
         [](CFontstyle& s, CFontstyle&, const CFontstyle& c) { s.CharSpacing = c.CharSpacing; }},
        {&CEnvParam::BoldChanged, &StyleChanges::Bold,
         [](CFontstyle& s, CFontstyle&, const CFontstyle& c) { s.LogFont.lfWeight = c.LogFont.lfWeight; }},
        {&CEnvParam::ItalicChanged, &StyleChanges::Italic,
         [](CFontstyle& s, CFontstyle&, const CFontstyle& c) { s.LogFont.lfItalic = c.LogFont.lfItalic; }},
        {&CEnvParam::FaceChanged, &StyleChanges::Face,
         [](CFontstyle& s, CFontstyle&, const CFontstyle&) { s.SetFaceName("黑体"); }},
        {&CEnvParam::SizeChanged, &StyleChanges::Size,
         [](CFontstyle& s, CFontstyle&, const CFontstyle& c) { s.LogFont.lfHeight = c.LogFont.lfHeight; }},
        {&CEnvParam::FillChanged, &StyleChanges::Fill,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { c.CopyFillTo(&t); }},
        // The effects style starts without a line: a new line colour makes it solid.
        {&CEnvParam::LineColorChanged, &StyleChanges::LineColor,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c)
         {
             t.LineColor = c.LineColor;
             t.LineStyle = 0;
         }},
        {&CEnvParam::LineStyleChanged, &StyleChanges::LineStyle,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { t.LineStyle = c.LineStyle; }},
        {&CEnvParam::LineWidthChanged, &StyleChanges::LineWidth,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { t.LineWidth = c.LineWidth; }},
        {&CEnvParam::TransparencyChanged, &StyleChanges::Transparency,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { t.FillTransparency = c.FillTransparency; }},
        // The effects style starts without a shadow: a new shadow colour turns it on.
        {&CEnvParam::ShadowColorChanged, &StyleChanges::ShadowColor,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c)
         {
             // With current's colour 0x112233 and a starting type of 0, the expected type is 1,
             // not current's type 3, because only the colour was flagged.
             t.ShadowColor = c.ShadowColor;
             t.ShadowType = 1;
         }},
        {&CEnvParam::ShadowTypeChanged, &StyleChanges::ShadowType,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { t.ShadowType = c.ShadowType; }},
        {&CEnvParam::ShadowOffsetXChanged, &StyleChanges::ShadowOffsetX,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { t.ShadowOffsetX = c.ShadowOffsetX; }},
        {&CEnvParam::ShadowOffsetYChanged, &StyleChanges::ShadowOffsetY,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { t.ShadowOffsetY = c.ShadowOffsetY; }},
        {&CEnvParam::ShadowTransparencyChanged, &StyleChanges::ShadowTransparency,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c)
         { t.ShadowTransparency = c.ShadowTransparency; }},
        {&CEnvParam::ShadowFadeChanged, &StyleChanges::ShadowFade,
         [](CFontstyle&, CFontstyle& t, const CFontstyle& c) { t.ShadowFade = c.ShadowFade; }},
        {&CEnvParam::SameHeightChanged, &StyleChanges::SameHeight,
         [](CFontstyle& s, CFontstyle&, const CFontstyle& c) { s.SameHeight = c.SameHeight; }},
    };
    for (const Row& row : rows)
    {
        // The row's index, counted from 0, names the failing row, as the rows have no name field.
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        // The flags sit in the global settings object, so they are cleared first to leave this
        // row's flag as the only one raised.
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.*row.Flag = 1;
        const StyleChanges changes = RaisedStyleChanges(theEnvParam);
        // The changes are already collected, so clearing here leaves no flag raised for later rows
        // or tests, and the apply below has to work from the collected changes alone.
        theEnvParam.SetStyleChangeFlags(0);
        StyleChanges only;
        only.*row.Part = true;
        // All 17 parts are compared, so a flag that also raises a second part fails, as does one
        // that raises none.
        for (bool StyleChanges::*part :
             {&StyleChanges::Spacing, &StyleChanges::Bold, &StyleChanges::Italic, &StyleChanges::Face,
              &StyleChanges::Size, &StyleChanges::Fill, &StyleChanges::LineColor, &StyleChanges::LineStyle,
              &StyleChanges::LineWidth, &StyleChanges::Transparency, &StyleChanges::ShadowColor,
              &StyleChanges::ShadowType, &StyleChanges::ShadowOffsetX, &StyleChanges::ShadowOffsetY,
              &StyleChanges::ShadowTransparency, &StyleChanges::ShadowFade, &StyleChanges::SameHeight})
            EXPECT_EQ(changes.*part, only.*part);

        // Separate styles show where each part goes; one style for both takes the parts of either.
        CFontstyle characters, effects, expectedCharacters, expectedEffects;
        // Both the actual and the expected effects style get this start, so they differ afterwards
        // only if the change was applied differently. The line and shadow colour rows depend on it
        // to show the switch to 0 and 1.
        for (CFontstyle* s : {&effects, &expectedEffects})
        {
            s->LineStyle = 5;
            s->ShadowType = 0;
        }
        row.Expected(expectedCharacters, expectedEffects, current);
        ApplyStyleChanges(changes, current, characters, effects);
        // Comparing the whole stored records also catches a change to a stored field that the row
        // doesn't mention.
        EXPECT_EQ(StoredStyle(characters), StoredStyle(expectedCharacters));
        EXPECT_EQ(StoredStyle(effects), StoredStyle(expectedEffects));

        CFontstyle both, expectedBoth;
        // The same object is passed for both roles, so whichever parameter the row's function
        // writes to, the change lands in expectedBoth.
        row.Expected(expectedBoth, expectedBoth, current);
        ApplyStyleChanges(changes, current, both, both);
        EXPECT_EQ(StoredStyle(both), StoredStyle(expectedBoth));
    }
}

// A style with a stored glyph of one point at (4, 0), read from its record.
void LoadGlyphStyle(CFontstyle& style, const CString& face, LONG height)
{
    ArchiveBytes glyph;
    // The fields add up to the leading 28: four of 4 bytes, two words and two more of 4 bytes. The
    // point's x is 16.16 fixed point, so 4 * 65536 reads back as 4.0.
    glyph.UInt(28).UInt(24).Int(0).Int(0).Word(1).Word(1).Int(4 * 65536).Int(0);
    StyleRecordValues values;
    // The record stores the glyph's length apart from its bytes, so the two must agree.
    values.glyphSize = static_cast<std::int32_t>(glyph.Size());
    values.glyph = glyph.Bytes();
    CMemFile file(DefaultStyleRecord(values).Bytes());
    CArchive ar(&file, CArchive::load);
    style.Serialize(ar);
    // Face and height are set after the read because the record carries its own, "宋体" and 20.
    style.SetFaceName(face);
    style.LogFont.lfHeight = height;
}

// Height and glyph are checked separately: every row must take the new height, while the stored
// point moves only in the rows that expect scaling.
TEST(StyleChangesTest, NewHeightScalesAStoredGlyphOnlyWhenAskedAndItsFaceIsMissing)
{
    struct Row
    {
        const char* Name;
        StoredGlyphOnResize Glyph;
        const char* Face;
        LONG OldHeight;
        LONG NewHeight;
        // The x of the stored point after the resize; it starts at 4.
        float ExpectedX;
    };
    // Where scaling applies, x becomes 4 * 30 / 20 = 6, and an old height of -20 counts as 20. A
    // negative new height or an old height of 0, which gives no ratio, leaves x at 4.
    const Row rows[] = {
        {"kept", StoredGlyphOnResize::Keep, "NoSuchFace", 20, 30, 4.0f},
        {"missing face", StoredGlyphOnResize::ScaleWhenFaceMissing, "NoSuchFace", 20, 30, 6.0f},
        {"em height scales by its size", StoredGlyphOnResize::ScaleWhenFaceMissing, "NoSuchFace", -20, 30,
         6.0f},
        {"installed face", StoredGlyphOnResize::ScaleWhenFaceMissing, "宋体", 20, 30, 4.0f},
        {"new em height", StoredGlyphOnResize::ScaleWhenFaceMissing, "NoSuchFace", 20, -30, 4.0f},
        {"no old height", StoredGlyphOnResize::ScaleWhenFaceMissing, "NoSuchFace", 0, 30, 4.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        CFontstyle style;
        LoadGlyphStyle(style, row.Face, row.OldHeight);
        CFontstyle current;
        current.LogFont.lfHeight = row.NewHeight;
        StyleChanges size;
        size.Size = true;
        // The one style serves as both characters and effects, and only Size is set, so nothing
        // else of current is carried over.
        ApplyStyleChanges(size, current, style, style, row.Glyph);
        EXPECT_EQ(style.LogFont.lfHeight, row.NewHeight);
        CArray<PointF> points;
        style.GlyphOutlineToPoints(points);
        // Two points are the start at (0, 0) and the stored one. The assertion stops the test
        // before points[1] is read from a shorter array.
        ASSERT_EQ(points.GetSize(), 2);
        EXPECT_EQ(points[1], PointF(row.ExpectedX, 0));
    }
}

} // namespace
