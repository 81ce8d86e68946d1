// Editing word art in place: the selection rule, typing and deleting over double-byte text and line
// breaks, copying and pasting styled text, and the format exchange with the settings object.

#include "ArtfontTestSupport.h"

#include "Calendar/settings/CEnvParam.h"

#include <memory>
#include <string>

namespace
{

// The tests drive CArtfont through its public fields: Select writes the four selection fields, an
// editing call reads them, and the text, styles, alignment codes and caret are then compared with
// the expected state. SetTaggedText gives each byte's style the byte itself as fill colour, so
// StyleTags shows which style ended up where after an edit. Format tests go through the shared
// theEnvParam: CopyFormat fills it from the word art, the test alters values and raises change
// flags, and ApplyFormat carries them back. Because theEnvParam outlives a test, FormatTest swaps
// its current style and clears its flags around each one.
const LOGFONT Song20 = MakeFont("宋体", 20);
// Must name a face that is not installed: the size test depends on it to reach the stored-glyph
// path, while the installed 宋体 takes the other one.
const char* const UserFace = "VelmoTessaro用户字体";

// Word art whose every byte has its own fill colour (the byte's value), so that styles can be followed
// through edits.
void SetTaggedText(CArtfont& art, const CString& text, const LOGFONT& font = Song20)
{
    SetStyledText(art, text, font);
    // Styles has no entry for a line break, so it needs an index of its own: in "AB\r\nCD" the C
    // is text[4] but Styles[2].
    int k = 0;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        // The cast keeps bytes of double-byte characters in the range 0 to 255. A signed char of
        // 0xD6 would otherwise widen to 0xFFFFFFD6.
        if (text[i] != '\r' && text[i] != '\n')
            art.Styles[k++]->FillColor = static_cast<unsigned char>(text[i]);
    }
}

// The fill colours of all styles, as the bytes they tag.
std::string StyleTags(const CArtfont& art)
{
    std::string tags;
    for (const auto& style : art.Styles)
        tags += static_cast<char>(style->FillColor);
    return tags;
}

// The text without its line breaks: what the styles must follow byte for byte.
std::string TextBytes(const CString& text)
{
    // Drops each \r and \n separately, so it fits only text whose breaks are whole pairs. A lone
    // carriage return does own a style, which is why the insertion test spells out its expected
    // tags instead.
    std::string bytes;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] != '\r' && text[i] != '\n')
            bytes += text[i];
    }
    return bytes;
}

// Columns are byte offsets within the line and the end column is excluded. Equal start and end
// positions make a bare caret.
void Select(CArtfont& art, int startLine, int startCol, int endLine, int endCol)
{
    art.SelStartLine = startLine;
    art.SelStartCol = startCol;
    art.SelEndLine = endLine;
    art.SelEndCol = endCol;
}

std::vector<UINT> Aligns(const CArtfont& art)
{
    return std::vector<UINT>(art.LineAligns.begin(), art.LineAligns.end());
}

TEST(CArtfontEditingTest, SelectionRule)
{
    CArtfont art;
    Select(art, 1, 2, 3, 1);
    struct Case
    {
        int line, column, expected;
    } cases[] = {
        {0, 5, -1}, {1, 1, -1}, {1, 2, 1},  {1, 40, 1}, {2, 0, 1},
        {2, 99, 1}, {3, 0, 1},  {3, 1, -1}, {4, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(art.IsCharSelected(c.column, c.line), c.expected) << c.line << ":" << c.column;

    Select(art, 1, 2, 1, 4); // within one line
    // On a single line both column limits apply at once: 2 and 3 are inside, 1 and 4 are not.
    EXPECT_EQ(art.IsCharSelected(1, 1), -1);
    EXPECT_EQ(art.IsCharSelected(2, 1), 1);
    EXPECT_EQ(art.IsCharSelected(3, 1), 1);
    EXPECT_EQ(art.IsCharSelected(4, 1), -1);
    EXPECT_EQ(art.IsCharSelected(2, 0), -1);

    // The result is 0 here rather than -1, which keeps "there is no selection" apart from "outside
    // the selection".
    Select(art, 0, 2, 0, 2); // the caret alone selects nothing, anywhere
    for (int line = 0; line < 3; ++line)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(art.IsCharSelected(column, line), 0);
}

// At column 0 this call copies the second byte's style, unlike InsertText, which copies the first
// byte's there. The fill tags tell the two apart.
TEST(CArtfontEditingTest, TypedByteInheritsTheStyleBeside)
{
    struct Case
    {
        const char* what;
        const char* face; // of every existing byte
        int column;
        COLORREF expected; // fill of the new style; 0 = the plain default
    } cases[] = {
        {"at the start: the second byte's style", "宋体", 0, 'B'},
        {"inside: the byte before", "宋体", 1, 'A'},
        {"at the end: the last byte", "宋体", 2, 'B'},
        {"a face that is not installed gives the default", "NoSuchFace", 1, 0},
    };
    for (const Case& c : cases)
    {
        CArtfont art;
        SetTaggedText(art, "AB", MakeFont(c.face, 20));
        art.InsertCharStyle(0, c.column, TRUE);
        ASSERT_EQ(art.Styles.GetSize(), 3) << c.what;
        const CFontstyle* added = art.Styles[c.column];
        EXPECT_EQ(added->FillColor, c.expected) << c.what;
        if (c.expected == 0)
        {
            EXPECT_EQ(added->LineStyle, 5) << c.what;
            EXPECT_STRNE(added->LogFont.lfFaceName, c.face) << c.what;
        }
        else
            EXPECT_STREQ(added->LogFont.lfFaceName, c.face) << c.what;
    }

    CArtfont art;
    SetTaggedText(art, "AB\r\nCD");
    art.InsertCharStyle(1, 1, FALSE);
    EXPECT_EQ(StyleTags(art), "ABC");
    art.InsertCharStyle(5, 0, FALSE); // past the end: nothing to remove
    EXPECT_EQ(StyleTags(art), "ABC");
}

// Deleting takes the selected bytes but does not join the lines at its ends. From 0:1 to 2:1 in
// "AB\r\nCD\r\nEF" it removes B, CD and E, leaving "A", an empty line and "F"; only
// removeEmptyLines then drops the emptied line together with its alignment code. Ends inside a
// double-byte character move back to its first byte: columns 1 to 3 of "中文ab" become 0 to 2, so 中
// goes and 文 stays whole.
TEST(CArtfontEditingTest, DeleteSelection)
{
    struct Case
    {
        const char* what;
        const char* text;
        int sl, sc, el, ec;
        BOOL removeEmptyLines;
        std::vector<UINT> aligns;
        const char* expectedText;
        BOOL expectedResult;
        std::vector<UINT> expectedAligns;
        int caretLine, caretCol;
    } cases[] = {
        {"the caret alone deletes nothing",
         "AB\r\nCD",
         0,
         1,
         0,
         1,
         TRUE,
         {0, 1},
         "AB\r\nCD",
         FALSE,
         {0, 1},
         0,
         1},
        {"middle of line 0 to middle of line 2: line 1 goes",
         "AB\r\nCD\r\nEF",
         0,
         1,
         2,
         1,
         TRUE,
         {0, 1, 2},
         "A\r\nF",
         TRUE,
         {0, 2},
         0,
         1},
        {"kept when empty lines stay",
         "AB\r\nCD\r\nEF",
         0,
         1,
         2,
         1,
         FALSE,
         {0, 1, 2},
         "A\r\n\r\nF",
         TRUE,
         {0, 1, 2},
         0,
         1},
        {"a blank line the deletion did not touch stays",
         "AB\r\n\r\nCD",
         0,
         0,
         0,
         1,
         TRUE,
         {0, 1, 2},
         "B\r\n\r\nCD",
         TRUE,
         {0, 1, 2},
         0,
         0},
        {"a whole line from its start goes, the caret moves to the next",
         "AB\r\nCD\r\nEF",
         1,
         0,
         2,
         0,
         TRUE,
         {0, 1, 2},
         "AB\r\nEF",
         TRUE,
         {0, 2},
         1,
         0},
        {"the whole last line: the caret ends the text",
         "AB\r\nCD",
         1,
         0,
         1,
         2,
         TRUE,
         {0, 1},
         "AB",
         TRUE,
         {0},
         0,
         2},
        {"everything: one empty line keeps its code",
         "AB\r\nCD",
         0,
         0,
         1,
         2,
         TRUE,
         {1, 2},
         "",
         TRUE,
         {1},
         0,
         0},
        {"ends on trailing bytes move to their characters",
         "中文ab",
         0,
         1,
         0,
         3,
         TRUE,
         {0},
         "文ab",
         TRUE,
         {0},
         0,
         0},
        {"a double-byte character wholly selected", "a中b", 0, 1, 0, 3, TRUE, {0}, "ab", TRUE, {0}, 0, 1},
    };
    for (const Case& c : cases)
    {
        CArtfont art;
        SetTaggedText(art, c.text);
        // The codes differ from line to line within a case, so the remaining ones show which line
        // was dropped, not just how many.
        for (UINT code : c.aligns)
            art.LineAligns.Add(code);
        Select(art, c.sl, c.sc, c.el, c.ec);
        EXPECT_EQ(art.DeleteSelection(c.removeEmptyLines), c.expectedResult) << c.what;
        EXPECT_EQ(art.Dirty, c.expectedResult) << c.what; // rendered anew only when it changed
        EXPECT_STREQ(art.Text, c.expectedText) << c.what;
        EXPECT_EQ(StyleTags(art), TextBytes(c.expectedText)) << c.what;
        EXPECT_EQ(Aligns(art), c.expectedAligns) << c.what;
        // Both ends of the selection collapse to one caret. It is normally the start of the
        // deletion, but when the last line itself vanishes it moves to the end of the line before,
        // as in 1:0 becoming 0:2.
        EXPECT_EQ(art.SelStartLine, c.caretLine) << c.what;
        EXPECT_EQ(art.SelStartCol, c.caretCol) << c.what;
        EXPECT_EQ(art.SelEndLine, c.caretLine) << c.what;
        EXPECT_EQ(art.SelEndCol, c.caretCol) << c.what;
    }
}

TEST(CArtfontEditingTest, InsertTextWithoutStylesCopiesTheByteBefore)
{
    struct Case
    {
        const char* what;
        const char* text;
        int line, column;
        const char* typed;
        const char* expectedText;
        const char* expectedTags; // the new bytes carry the tag of the style they copied
        int endLine, endCol;
    } cases[] = {
        {"at the start: the first byte", "AB", 0, 0, "x", "xAB", "AAB", 0, 1},
        {"after A", "AB", 0, 1, "xy", "AxyB", "AAAB", 0, 3},
        {"at the start of line 1: the last byte of line 0", "AB\r\nCD", 1, 0, "x", "AB\r\nxCD", "ABBCD", 1,
         1},
        {"a double-byte character after one", "中文", 0, 2, "字", "中字文", "\xD6\xD0\xD0\xD0\xCE\xC4", 0, 4},
        {"a caret on a trailing byte types before its character", "中文", 0, 1, "x", "x中文",
         "\xD6\xD6\xD0\xCE\xC4", 0, 1},
        {"a column past the end of its line types at the end", "AB\r\nCD", 0, 9, "x", "ABx\r\nCD", "ABBCD", 0,
         3},
        {"a lone carriage return is a byte of its line", "AB", 0, 2, "a\rb", "ABa\rb", "ABBBB", 0, 5},
        {"two lines at line 1, column 3", "ABC\r\nDEFG", 1, 3, "x\r\nyz", "ABC\r\nDEFx\r\nyzG", "ABCDEFFFFG",
         2, 2},
    };
    for (const Case& c : cases)
    {
        CArtfont art;
        SetTaggedText(art, c.text);
        Select(art, c.line, c.column, c.line, c.column);
        art.InsertText(c.typed);
        EXPECT_TRUE(art.Dirty) << c.what;
        EXPECT_STREQ(art.Text, c.expectedText) << c.what;
        EXPECT_EQ(StyleTags(art), c.expectedTags) << c.what;
        EXPECT_EQ(art.SelEndLine, c.endLine) << c.what;
        EXPECT_EQ(art.SelEndCol, c.endCol) << c.what;
    }

    // With no byte to copy from, each new byte gets a default style. The two must be separate
    // objects, since the array owns its elements and later edits change styles one by one.
    CArtfont empty;
    Select(empty, 0, 0, 0, 0);
    empty.InsertText("ab");
    ASSERT_EQ(empty.Styles.GetSize(), 2);
    EXPECT_EQ(empty.Styles[0]->FillColor, 0u);
    EXPECT_EQ(empty.Styles[1]->LineStyle, 5);
    EXPECT_NE(empty.Styles[0], empty.Styles[1]);

    CArtfont art;
    SetTaggedText(art, "AB");
    Select(art, 3, 0, 3, 0);
    // A column past the end of its line is pulled back, but a line that does not exist is an
    // error, and it must be raised before the text is touched.
    EXPECT_THROW(art.InsertText("x"), std::exception);
    EXPECT_STREQ(art.Text, "AB");
}

TEST(CArtfontEditingTest, CopyAndPasteStyledTextTwice)
{
    CArtfont source;
    SetTaggedText(source, "AB\r\n\r\nCD");
    // Selects B, the empty line and C. Only B and C have styles, so two come back for a text of
    // four bytes.
    Select(source, 0, 1, 2, 1);
    CString text;
    COwnedObArray<CFontstyle> styles;
    styles.Add(std::make_unique<CFontstyle>()); // replaced by the copies
    EXPECT_STREQ(source.GetSelectedText(text, styles), "B\r\nC");
    EXPECT_STREQ(text, "B\r\nC"); // the empty middle line is not reproduced
    ASSERT_EQ(styles.GetSize(), 2);
    EXPECT_EQ(styles[0]->FillColor, COLORREF('B'));
    EXPECT_EQ(styles[1]->FillColor, COLORREF('C'));
    EXPECT_NE(styles[0], source.Styles[1]); // copies, owned by the caller

    CArtfont target;
    SetTaggedText(target, "XY");
    target.LineAligns.Add(2);
    Select(target, 0, 1, 0, 1);
    target.InsertText(text, &styles);
    EXPECT_STREQ(target.Text, "XB\r\nCY");
    EXPECT_EQ(StyleTags(target), "XBCY");
    EXPECT_EQ(target.SelEndLine, 1);
    EXPECT_EQ(target.SelEndCol, 1);
    EXPECT_EQ(Aligns(target), (std::vector<UINT>{2, 2}));

    // Paste the same styles again after the pasted text.
    Select(target, 1, 1, 1, 1);
    // InsertText must copy the styles it is given and leave the caller's array intact, or this
    // second paste would have nothing to use. Pasting after C turns "XB\r\nCY" into
    // "XB\r\nCB\r\nCY".
    target.InsertText(text, &styles);
    EXPECT_STREQ(target.Text, "XB\r\nCB\r\nCY");
    EXPECT_EQ(StyleTags(target), "XBCBCY");
    EXPECT_EQ(Aligns(target), (std::vector<UINT>{2, 2, 2}));
    EXPECT_NE(target.Styles[1], target.Styles[3]);
    EXPECT_NE(target.Styles[1], styles[0]);

    // Fewer styles than bytes: the last one repeats.
    COwnedObArray<CFontstyle> one;
    // An element belongs to its array, so a style has to be cloned before it can go into a second
    // one.
    one.Add(styles[0]->Clone());
    CArtfont third;
    SetTaggedText(third, "XY");
    Select(third, 0, 2, 0, 2);
    third.InsertText("abc", &one);
    EXPECT_EQ(StyleTags(third), "XYBBB");

    // A selection ending at the start of a line copies no line break.
    CArtfont fourth;
    SetTaggedText(fourth, "AB\r\nCD");
    Select(fourth, 0, 1, 1, 0);
    // Reuses the text and array filled earlier, so the single style found below also shows that
    // the old contents are replaced, not added to.
    EXPECT_STREQ(fourth.GetSelectedText(text, styles), "B");
    EXPECT_EQ(styles.GetSize(), 1);
}

// A plain current style for each test; the one before is put back afterwards.
class FormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Flags left raised by an earlier test would make ApplyFormat change properties this test
        // never meant to touch.
        theEnvParam.SetStyleChangeFlags(0);
        m_savedStyle = std::move(theEnvParam.CurrentStyle);
        theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
    }
    void TearDown() override
    {
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.CurrentStyle = std::move(m_savedStyle);
        // CopyFormat sets StyleTarget to 1, so it is put back here for whichever test runs next.
        theEnvParam.StyleTarget = 0;
    }

private:
    std::unique_ptr<CFontstyle> m_savedStyle;
};

TEST_F(FormatTest, CopyFormatSummarisesTheSelection)
{
    CArtfont art;
    SetTaggedText(art, "AB\r\nC");
    // All three fills agree while height, face and shadow offset differ in one style each. A value
    // shared by the selection is copied to the current style; a mixed one falls back to the
    // default, read from the reference style below.
    art.Styles[0]->FillColor = art.Styles[1]->FillColor = art.Styles[2]->FillColor = 0x123456;
    art.Styles[1]->LogFont.lfHeight = 30;
    art.Styles[2]->SetFaceName("黑体");
    art.Styles[2]->ShadowOffsetX = 9.0f;
    art.SelectionBounds = RectF(1, 2, 3, 4);
    art.ShapeId = 512;
    art.LineAligns.Add(4);
    art.TextDirection = 2;
    art.LineSpacing = 40;
    art.MarginStart = 50;
    art.MarginEnd = 60;
    art.FitToFrame = FALSE;
    const CFontstyle reference;

    Select(art, 0, 0, 0, 1); // A alone
    art.CopyFormat();
    // This reference is used again after the second CopyFormat, so CopyFormat has to fill the
    // existing style object and not put a new one in its place.
    const CFontstyle& current = *theEnvParam.CurrentStyle;
    EXPECT_EQ(current.LogFont.lfHeight, 20);
    EXPECT_EQ(theEnvParam.SelectionSameSize, 1);
    EXPECT_EQ(theEnvParam.SelectionSameFace, 1);

    Select(art, 0, 0, 0, 0); // nothing selected: every character
    art.CopyFormat();
    EXPECT_EQ(current.FillColor, 0x123456u);
    // The heights are 20, 30 and 20, so no single size describes the selection, and
    // SelectionSameSize drops to 0 with it.
    EXPECT_EQ(current.LogFont.lfHeight, reference.LogFont.lfHeight);
    EXPECT_STREQ(current.LogFont.lfFaceName, reference.LogFont.lfFaceName);
    EXPECT_EQ(current.ShadowOffsetX, reference.ShadowOffsetX);
    EXPECT_EQ(theEnvParam.SelectionSameSize, 0);
    EXPECT_EQ(theEnvParam.SelectionSameFace, 0);
    EXPECT_EQ(current.FillRect, RectF(1, 2, 3, 4));
    EXPECT_EQ(theEnvParam.CurrentShapeId, 512);
    EXPECT_EQ(std::vector<UINT>(theEnvParam.CurrentLineAligns.begin(), theEnvParam.CurrentLineAligns.end()),
              std::vector<UINT>{4});
    EXPECT_EQ(theEnvParam.CurrentTextDirection, 2);
    EXPECT_EQ(theEnvParam.CurrentLineSpacing, 40);
    EXPECT_EQ(theEnvParam.CurrentMarginStart, 50);
    EXPECT_EQ(theEnvParam.CurrentMarginEnd, 60);
    EXPECT_EQ(theEnvParam.CurrentFitToFrame, FALSE);
    EXPECT_EQ(theEnvParam.StyleTarget, 1);
}

TEST_F(FormatTest, ApplyFormatChangesTheSelectedCharacters)
{
    CArtfont art;
    SetTaggedText(art, "A B\r\nC");
    // Loads the word art's own direction, spacing and margins into the settings first, so that
    // ApplyFormat finds only the differences made below.
    art.CopyFormat();
    CFontstyle& current = *theEnvParam.CurrentStyle;
    current.FillColor = 0x00FF00;
    current.SetFaceName(UserFace);
    // BoldChanged stays 0, so this weight must be ignored even though the current style holds it.
    current.LogFont.lfWeight = FW_BOLD;
    theEnvParam.FillChanged = 1;
    theEnvParam.FaceChanged = 1;
    theEnvParam.CurrentLineAligns.RemoveAll();
    theEnvParam.CurrentLineAligns.Add(1);

    Select(art, 0, 0, 0, 3); // "A B", not C
    art.ApplyFormat(FALSE);
    EXPECT_EQ(art.Styles[0]->FillColor, 0x00FF00u);
    EXPECT_EQ(art.Styles[2]->FillColor, 0x00FF00u);
    EXPECT_EQ(art.Styles[3]->FillColor, COLORREF('C'));
    EXPECT_STREQ(art.Styles[0]->LogFont.lfFaceName, UserFace);
    EXPECT_STREQ(art.Styles[1]->LogFont.lfFaceName, "宋体"); // the space keeps its face
    EXPECT_EQ(art.Styles[0]->LogFont.lfWeight, FW_NORMAL);   // not flagged
    EXPECT_EQ(Aligns(art), std::vector<UINT>{1});
    // ApplyFormat uses up the flags it acts on, so each further change has to raise its flag
    // again.
    EXPECT_EQ(theEnvParam.FillChanged, 0);
    EXPECT_EQ(theEnvParam.FaceChanged, 0);

    // Nothing selected: every character; fill, line and shadow go to the text box when it is the target.
    theEnvParam.BoldChanged = 1;
    theEnvParam.LineColorChanged = 1;
    theEnvParam.ShadowColorChanged = 1;
    current.LineColor = 0x0000FF;
    current.ShadowColor = 0x808000;
    // Target 0 sends line and shadow to BackgroundStyle, while the bold flag still acts on the
    // characters.
    theEnvParam.StyleTarget = 0;
    Select(art, 1, 0, 1, 0);
    art.ApplyFormat(FALSE);
    for (const auto& style : art.Styles)
    {
        EXPECT_EQ(style->LogFont.lfWeight, FW_BOLD);
        EXPECT_EQ(style->LineColor, 0u);
    }
    EXPECT_EQ(art.BackgroundStyle.LineColor, 0x0000FFu);
    EXPECT_EQ(art.BackgroundStyle.LineStyle, 0); // a line colour gives the box a solid line
    EXPECT_EQ(art.BackgroundStyle.ShadowColor, 0x808000u);
    // As with the line, a new colour alone also sets the type, here from the shadow's side.
    EXPECT_EQ(art.BackgroundStyle.ShadowType, 1);

    // An empty text changes nothing, the text box included.
    CArtfont empty;
    // The flag is raised with the text box still the target, so only the empty text can be what
    // holds the change back.
    theEnvParam.LineColorChanged = 1;
    current.LineColor = 0x00FFFF;
    empty.ApplyFormat(FALSE);
    EXPECT_EQ(empty.BackgroundStyle.LineStyle, 5);
    EXPECT_TRUE(empty.Styles.IsEmpty());
}

TEST_F(FormatTest, SizeChangeScalesAStoredGlyph)
{
    CArtfont art;
    SetTaggedText(art, "AB");
    art.Styles[0]->SetFaceName(UserFace);
    art.Styles[0]->LogFont.lfHeight = 20;
    art.Styles[0]->GlyphMetrics.gmBlackBoxY = 10;
    // One byte is enough to mark the style as having a stored glyph; the test looks only at the
    // metrics.
    art.Styles[0]->GlyphBuffer = std::make_unique<BYTE[]>(1);
    art.Styles[0]->GlyphBufferSize = 1;
    // An em height (negative) scales by its size, never mirrors the glyph.
    art.Styles[1]->Copy(*art.Styles[0]);
    // The scale has to come from the size without its sign: 30 / 20 takes the box height from 10
    // to 15, where 30 / -20 would give a negative factor.
    art.Styles[1]->LogFont.lfHeight = -20;
    art.CopyFormat();
    theEnvParam.CurrentStyle->LogFont.lfHeight = 30;
    theEnvParam.SizeChanged = 1;
    art.ApplyFormat(FALSE);
    EXPECT_EQ(art.Styles[0]->LogFont.lfHeight, 30);
    EXPECT_EQ(art.Styles[0]->GlyphMetrics.gmBlackBoxY, 15u); // scaled by 30 / 20
    EXPECT_EQ(art.Styles[1]->LogFont.lfHeight, 30);
    EXPECT_EQ(art.Styles[1]->GlyphMetrics.gmBlackBoxY, 15u);

    // An installed face is measured anew at its new size: nothing stored is scaled.
    CArtfont installed;
    // Carries the same kind of stored glyph as before but in an installed face, so having a buffer
    // is not by itself a reason to scale.
    SetTaggedText(installed, "A");
    installed.Styles[0]->GlyphMetrics.gmBlackBoxY = 10;
    installed.Styles[0]->GlyphBuffer = std::make_unique<BYTE[]>(1);
    installed.Styles[0]->GlyphBufferSize = 1;
    installed.CopyFormat();
    theEnvParam.CurrentStyle->LogFont.lfHeight = 30;
    theEnvParam.SizeChanged = 1;
    installed.ApplyFormat(FALSE);
    EXPECT_EQ(installed.Styles[0]->LogFont.lfHeight, 30);
    EXPECT_EQ(installed.Styles[0]->GlyphMetrics.gmBlackBoxY, 10u);
}

// Going from direction 1 to 2 adds 90 degrees and going back subtracts 90: 10 becomes 100 or -80.
// The angle is not brought into the range 0 to 360, and an unchanged direction leaves it at 10.
TEST_F(FormatTest, DirectionChangeTurnsTheObject)
{
    struct Case
    {
        int direction, current;
        double expectedAngle;
    } cases[] = {{1, 2, 100.0}, {2, 1, -80.0}, {1, 1, 10.0}};
    for (const Case& c : cases)
    {
        CArtfont art;
        SetTaggedText(art, "AB");
        art.Angle = 10.0;
        art.TextDirection = c.direction;
        // Has to come before the new direction is set, because CopyFormat overwrites
        // CurrentTextDirection with the word art's own.
        art.CopyFormat();
        theEnvParam.CurrentTextDirection = c.current;
        art.ApplyFormat(FALSE);
        EXPECT_DOUBLE_EQ(art.Angle, c.expectedAngle) << c.direction << " to " << c.current;
        EXPECT_EQ(art.TextDirection, c.current);
    }
}

} // namespace
