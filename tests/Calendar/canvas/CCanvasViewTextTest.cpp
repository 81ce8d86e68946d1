// In-place text editing from the keyboard, through the canvas widget with the real canvas: typed and
// composed characters in code page 936, the editing and caret keys with and without Shift, Escape, the
// caret blink ticked by hand; and on the canvas core: nudging the selection and scrolling with the
// arrows, the caret record and the text-delete command.

#include "CanvasInputSupport.h"
#include "CanvasWidgetSupport.h"

#include "Calendar/pageobjects/CCartoonImage.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include <string>
#include <variant>

namespace
{
// A place in the text, both numbers counted from zero. Column counts bytes and not characters, so
// the place after "a中" is column 3.
struct Position
{
    int Line = 0;
    int Column = 0;
    // Lets EXPECT_EQ compare both fields at once.
    bool operator==(const Position&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Position; without it a failure would print raw bytes.
void PrintTo(const Position& p, std::ostream* out)
{
    *out << "(" << p.Line << "," << p.Column << ")";
}

// One key as the platform delivers it: the key with its modifiers and the text it types.
struct Stroke
{
    // Key_unknown marks a stroke that is text alone; Send uses it to choose how the event is
    // built.
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
};

Stroke Typed(const char16_t* text)
{
    return Stroke{Qt::Key_unknown, {}, QString::fromUtf16(text)};
}
// The editing keys carry the control character that arrives along with the key. The handling of a
// stroke has to act once and not a second time for this text.
const Stroke Backspace{Qt::Key_Backspace, {}, QStringLiteral("\b")};
const Stroke Enter{Qt::Key_Return, {}, QStringLiteral("\r")};
const Stroke Escape{Qt::Key_Escape, {}, QString(QChar(0x1B))};
const Stroke Delete{Qt::Key_Delete, {}, QString(QChar(0x7F))};
const Stroke Left{Qt::Key_Left, {}, {}};
const Stroke Right{Qt::Key_Right, {}, {}};
const Stroke Up{Qt::Key_Up, {}, {}};
const Stroke Down{Qt::Key_Down, {}, {}};
// Takes the stroke by value, so the shared constants keep their own modifiers.
Stroke Shift(Stroke stroke)
{
    stroke.Modifiers |= Qt::ShiftModifier;
    return stroke;
}
// Control with a letter types a control code on X11.
const Stroke CtrlA{Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01))};

// Styles are told apart by a tag in their fill colour: byte i of the starting text has tag i; a style
// made for a typed byte reads as -1 in expectations, which match any tag.
constexpr COLORREF TagBase = 0x100;
// Used in expected lists only; TagsMatch skips the comparison at such a place but still counts it.
constexpr int NewStyle = -1;

// The bytes of a text that carry a style: all but the line breaks.
int StyledBytes(const CString& text)
{
    // Works on a copy, since Replace changes the string in place. "ab\r\n中" has six bytes, of
    // which four carry a style.
    CString flat = text;
    flat.Replace("\r\n", "");
    return flat.GetLength();
}

// The tags of the styles of the text's bytes. (Rendering may add plain styles past the text's end.)
std::vector<int> Tags(const CArtfont& text)
{
    std::vector<int> tags;
    // The smaller count keeps the loop inside the array when styles are lacking. The list is then
    // too short, and TagsMatch fails on the size.
    const int count = std::min(StyledBytes(text.Text), text.Styles.GetSize());
    for (int i = 0; i < count; ++i)
        tags.push_back(static_cast<int>(text.Styles[i]->FillColor) - static_cast<int>(TagBase));
    return tags;
}

// Sizes are compared first, which also keeps the indexing of both lists in range. {0, 5, 1}
// matches {0, NewStyle, 1}, while {0, 1} does not.
bool TagsMatch(const std::vector<int>& actual, const std::vector<int>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < actual.size(); ++i)
        if (expected[i] != NewStyle && actual[i] != expected[i])
            return false;
    return true;
}

std::string Bytes(const CString& text)
{
    // Built with the explicit length, so the comparison covers the whole text even if it held a
    // zero byte.
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Sends real Qt events to the widget, so that a stroke passes through the translation to code page
// 936 before it reaches the canvas in View. The results are then read directly from View and the
// word art.
class TextEditWidgetTest : public CanvasWidgetFixture<CCanvasView>
{
protected:
    // Word art holding the text, one tagged style per byte, on top of the page.
    CArtfont* PutText(const char* bytes, RectF frame = RectF(40.0f, 40.0f, 240.0f, 80.0f))
    {
        auto art = std::make_unique<CArtfont>();
        art->Text = bytes;
        for (int i = 0; i < StyledBytes(art->Text); ++i)
        {
            auto style = std::make_unique<CFontstyle>();
            style->FillColor = TagBase + static_cast<COLORREF>(i);
            art->Styles.Add(std::move(style));
        }
        art->Frame = frame;
        // The plain pointer is taken before ownership goes to Elements; it is valid as long as the
        // element stays in that array.
        CArtfont* raw = art.get();
        // The paint order holds indexes into Elements, and the index that Add returns goes to its
        // end, the top.
        View->ZOrder.Add(static_cast<UINT>(View->Elements.Add(std::move(art))));
        return raw;
    }
    // Focuses the word art and starts editing it with the caret at the position and the selection given.
    void Edit(CArtfont* art, Position caret, Position selStart, Position selEnd)
    {
        // Takes the last element, not a search for art, so Edit has to be called for the word art
        // that PutText added most recently.
        View->FocusIndex = View->Elements.GetSize() - 1;
        View->SelectElement(View->FocusIndex, FALSE);
        // The caret is set before the edit starts because BeginTextEdit keeps the line and column
        // it finds here.
        View->Caret.Line = caret.Line;
        View->Caret.Column = caret.Column;
        View->BeginTextEdit(art, 0, 0);
        // The selection is written after BeginTextEdit, so the ends given by the caller are the
        // ones in force when the first key arrives.
        art->SelStartLine = selStart.Line;
        art->SelStartCol = selStart.Column;
        art->SelEndLine = selEnd.Line;
        art->SelEndCol = selEnd.Column;
    }
    // A selection whose two ends both lie at the caret is an empty one.
    void Edit(CArtfont* art, Position caret) { Edit(art, caret, caret, caret); }

    void Send(const Stroke& stroke)
    {
        if (stroke.Key == Qt::Key_unknown)
        {
            // Text without a key is sent as a single press. sendEvent delivers it at once, so the
            // result can be checked without running the event loop.
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, stroke.Text);
            QApplication::sendEvent(Widget.get(), &typed);
        }
        else
            QTest::sendKeyEvent(QTest::Click, Widget.get(), stroke.Key, stroke.Text, stroke.Modifiers);
    }
    void Send(const std::vector<Stroke>& strokes)
    {
        // Strokes go out one by one, and each finds the caret and selection as the one before left
        // them.
        for (const Stroke& stroke : strokes)
            Send(stroke);
    }

    Position CaretAt() const { return {View->Caret.Line, View->Caret.Column}; }
    static Position SelStart(const CArtfont& a) { return {a.SelStartLine, a.SelStartCol}; }
    static Position SelEnd(const CArtfont& a) { return {a.SelEndLine, a.SelEndCol}; }
    // Counts the WM_SELECTIONCHANGED messages the parent has received, which stand for redraws of
    // the page. Only differences between two readings mean anything, as starting an edit may add
    // some.
    size_t Redraws() const { return Parent.Of(WM_SELECTIONCHANGED).size(); }
};

// ExpectedCaret serves three checks, since after an edit the caret and both ends of the selection
// coincide. ExpectedTags has one entry per byte left, line breaks excluded.
struct TypingCase
{
    const char* What;
    const char* Text;
    Position Caret;
    Position SelStart, SelEnd;
    std::vector<Stroke> Strokes;
    const char* ExpectedText;
    Position ExpectedCaret;
    std::vector<int> ExpectedTags;
};

// The tags show which bytes went and not just how many. In "a中b" the bytes have tags 0, 1, 2 and
// 3; typing x over columns 1 to 3 leaves {0, new, 3}, and the 3 proves that b kept its own style.
// A line break has no style, so splitting or joining lines leaves the tags as they were.
TEST_F(TextEditWidgetTest, TypingAndEditingKeysWorkOnWholeCharacters)
{
    // "中" is D6 D0 and "文" CE C4 in code page 936.
    const TypingCase cases[] = {
        {"a letter at the caret",
         "ab",
         {0, 1},
         {0, 1},
         {0, 1},
         {Typed(u"x")},
         "axb",
         {0, 2},
         {0, NewStyle, 1}},
        {"a double-byte character takes two bytes and two styles",
         "ab",
         {0, 1},
         {0, 1},
         {0, 1},
         {Typed(u"中")},
         "a中b",
         {0, 3},
         {0, NewStyle, NewStyle, 1}},
        {"typing replaces the selection",
         "a中b",
         {0, 3},
         {0, 1},
         {0, 3},
         {Typed(u"x")},
         "axb",
         {0, 2},
         {0, NewStyle, 3}},
        {"Backspace after a double-byte character takes both bytes",
         "a中b",
         {0, 3},
         {0, 3},
         {0, 3},
         {Backspace},
         "ab",
         {0, 1},
         {0, 3}},
        {"Backspace after a letter behind a double-byte character takes one byte",
         "中b",
         {0, 3},
         {0, 3},
         {0, 3},
         {Backspace},
         "中",
         {0, 2},
         {0, 1}},
        {"Backspace removes the selection alone",
         "a中bc",
         {0, 4},
         {0, 0},
         {0, 3},
         {Backspace},
         "bc",
         {0, 0},
         {3, 4}},
        {"Backspace at a line's start joins it to the line above",
         "ab\r\n中",
         {1, 0},
         {1, 0},
         {1, 0},
         {Backspace},
         "ab中",
         {0, 2},
         {0, 1, 2, 3}},
        {"Backspace at the very start changes nothing",
         "ab",
         {0, 0},
         {0, 0},
         {0, 0},
         {Backspace},
         "ab",
         {0, 0},
         {0, 1}},
        {"Delete before a double-byte character takes both bytes",
         "a中b",
         {0, 1},
         {0, 1},
         {0, 1},
         {Delete},
         "ab",
         {0, 1},
         {0, 3}},
        {"Delete at a line's end joins the next line",
         "a\r\n中",
         {0, 1},
         {0, 1},
         {0, 1},
         {Delete},
         "a中",
         {0, 1},
         {0, 1, 2}},
        {"Delete with a selection removes it", "abc", {0, 2}, {0, 1}, {0, 2}, {Delete}, "ac", {0, 1}, {0, 2}},
        {"Enter splits the line after a double-byte character",
         "a中b",
         {0, 3},
         {0, 3},
         {0, 3},
         {Enter},
         "a中\r\nb",
         {1, 0},
         {0, 1, 2, 3}},
        {"Enter then Backspace gives the line back",
         "a中b",
         {0, 3},
         {0, 3},
         {0, 3},
         {Enter, Backspace},
         "a中b",
         {0, 3},
         {0, 1, 2, 3}},
        {"control codes are not text", "ab", {0, 1}, {0, 1}, {0, 1}, {CtrlA}, "ab", {0, 1}, {0, 1}},
        {"a caret off the text changes nothing",
         "ab",
         {2, 0},
         {0, 0},
         {0, 0},
         {Typed(u"x"), Backspace, Enter},
         "ab",
         {2, 0},
         {0, 1}},
    };
    for (const TypingCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        // Both arrays are emptied together, because the paint order holds indexes that would
        // otherwise point at elements already gone.
        View->Elements.RemoveAll();
        View->ZOrder.RemoveAll();
        CArtfont* art = PutText(c.Text);
        Edit(art, c.Caret, c.SelStart, c.SelEnd);
        Send(c.Strokes);
        EXPECT_EQ(Bytes(art->Text), std::string(c.ExpectedText));
        EXPECT_EQ(CaretAt(), c.ExpectedCaret);
        // Every byte added or removed took its own style with it.
        EXPECT_TRUE(TagsMatch(Tags(*art), c.ExpectedTags)) << ::testing::PrintToString(Tags(*art));
        // The selection is left empty at the caret.
        EXPECT_EQ(SelStart(*art), c.ExpectedCaret);
        // This also holds for the caret off the text: the edit began with the selection at (0, 0),
        // and afterwards both ends are at the caret's (2, 0).
        EXPECT_EQ(SelEnd(*art), c.ExpectedCaret);
        EXPECT_EQ(View->TextEditState, 1);
    }
}

// The canvas gets characters byte by byte. The first half of a double-byte character is stored at
// once with a style of its own and moves the caret, but the redraw is held back until the second
// half completes the character.
TEST_F(TextEditWidgetTest, ALeadByteWaitsForItsSecondByte)
{
    CArtfont* art = PutText("ab");
    Edit(art, {0, 1});
    const size_t before = Redraws();
    // Compared as a difference, since rendering may have added styles beyond the two of the text.
    const int styles = art->Styles.GetSize();
    View->OnChar(0xD6, 1, 0);
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow, and
    // b is one of them.
    EXPECT_EQ(Bytes(art->Text), "a\xD6"
                                "b");
    EXPECT_EQ(art->Styles.GetSize(), styles + 1);
    EXPECT_EQ(CaretAt(), (Position{0, 2}));
    EXPECT_EQ(Redraws(), before);

    View->OnChar(0xD0, 1, 0);
    EXPECT_EQ(Bytes(art->Text), "a中b");
    EXPECT_EQ(art->Styles.GetSize(), styles + 2);
    EXPECT_EQ(CaretAt(), (Position{0, 3}));
    // The two halves together cause one redraw, not two.
    EXPECT_EQ(Redraws(), before + 1);

    // A lead byte left alone goes with one Backspace.
    View->OnChar(0xCE, 1, 0);
    // The lone byte 0xCE is followed by b and has no second half of its own. Backspace must take
    // one byte here and must not reach back into the complete character before it.
    Send(Backspace);
    EXPECT_EQ(Bytes(art->Text), "a中b");
    EXPECT_EQ(art->Styles.GetSize(), styles + 2);
    EXPECT_EQ(CaretAt(), (Position{0, 3}));
}

// Composed text comes in one event without key presses. Two characters of two bytes each add four
// styles and move the caret from column 1 to 5; the dropped emoji leaves no byte, style or caret
// step behind.
TEST_F(TextEditWidgetTest, AnInputMethodCommitArrivesAsCodePage936Bytes)
{
    CArtfont* art = PutText("ab");
    Edit(art, {0, 1});
    const int styles = art->Styles.GetSize();
    QInputMethodEvent commit;
    // The emoji has no code in code page 936 and is dropped.
    commit.setCommitString(QString::fromUtf16(u"中\U0001F600文"));
    QApplication::sendEvent(Widget.get(), &commit);
    EXPECT_EQ(Bytes(art->Text), "a中文b");
    EXPECT_EQ(art->Styles.GetSize(), styles + 4);
    EXPECT_EQ(CaretAt(), (Position{0, 5}));
}

struct CaretCase
{
    const char* What;
    Position Caret;
    Position SelStart, SelEnd;
    std::vector<Stroke> Strokes;
    Position ExpectedCaret;
    Position ExpectedSelStart, ExpectedSelEnd;
    // Tells whether the strokes are expected to change the selection, and so to redraw the page.
    bool Redrawn;
};

TEST_F(TextEditWidgetTest, CaretKeysStepOverCharactersAndShiftSelects)
{
    // Line 0 "ab中d" and line 2 "l中nger" hold a double-byte character at bytes 2-3 and 1-2.
    const char* const text = "ab中d\r\nxyzw\r\nl中nger";
    const CaretCase cases[] = {
        {"Left steps over a double-byte character",
         {0, 4},
         {0, 4},
         {0, 4},
         {Left},
         {0, 2},
         {0, 2},
         {0, 2},
         false},
        {"Right steps over a double-byte character",
         {0, 2},
         {0, 2},
         {0, 2},
         {Right},
         {0, 4},
         {0, 4},
         {0, 4},
         false},
        {"Left at a line's start stays on the line",
         {1, 0},
         {1, 0},
         {1, 0},
         {Left},
         {1, 0},
         {1, 0},
         {1, 0},
         false},
        {"Right at a line's end stays on the line",
         {1, 4},
         {1, 4},
         {1, 4},
         {Right},
         {1, 4},
         {1, 4},
         {1, 4},
         false},
        {"Up from a longer line ends at the shorter line's end",
         {2, 7},
         {2, 7},
         {2, 7},
         {Up},
         {1, 4},
         {1, 4},
         {1, 4},
         false},
        {"Up lands before a character it would split",
         {1, 3},
         {1, 3},
         {1, 3},
         {Up},
         {0, 2},
         {0, 2},
         {0, 2},
         false},
        {"Down lands before a character it would split",
         {1, 2},
         {1, 2},
         {1, 2},
         {Down},
         {2, 1},
         {2, 1},
         {2, 1},
         false},
        {"Down on the last line stays", {2, 3}, {2, 3}, {2, 3}, {Down}, {2, 3}, {2, 3}, {2, 3}, false},
        {"Left with a selection goes to its start",
         {0, 4},
         {0, 1},
         {0, 4},
         {Left},
         {0, 1},
         {0, 1},
         {0, 1},
         true},
        {"Right with a selection goes to its end",
         {0, 1},
         {0, 1},
         {0, 4},
         {Right},
         {0, 4},
         {0, 4},
         {0, 4},
         true},
        {"Up with a selection goes to its start, then up",
         {2, 3},
         {1, 1},
         {2, 3},
         {Up},
         {0, 1},
         {0, 1},
         {0, 1},
         true},
        {"Shift+Left selects the character before the caret",
         {0, 4},
         {0, 4},
         {0, 4},
         {Shift(Left)},
         {0, 2},
         {0, 2},
         {0, 4},
         true},
        {"Shift+Right twice and Shift+Left once",
         {0, 1},
         {0, 1},
         {0, 1},
         {Shift(Right), Shift(Right), Shift(Left)},
         {0, 2},
         {0, 1},
         {0, 2},
         true},
        {"Shift+Down then Shift+Up selects nothing again",
         {0, 1},
         {0, 1},
         {0, 1},
         {Shift(Down), Shift(Up)},
         {0, 1},
         {0, 1},
         {0, 1},
         true},
        {"Shift+Up from the end of a selection shrinks it",
         {2, 1},
         {0, 1},
         {2, 1},
         {Shift(Up)},
         {1, 1},
         {0, 1},
         {1, 1},
         true},
        {"Shift+Up from the start of a selection extends it",
         {1, 1},
         {1, 1},
         {2, 1},
         {Shift(Up)},
         {0, 1},
         {0, 1},
         {2, 1},
         true},
        {"Shift+Left past the selection's other end turns it over",
         {0, 4},
         {0, 2},
         {0, 4},
         {Shift(Left), Shift(Left)},
         {0, 1},
         {0, 1},
         {0, 2},
         true},
        {"Shift+Left at a line's start changes nothing",
         {1, 0},
         {1, 0},
         {1, 3},
         {Shift(Left)},
         {1, 0},
         {1, 0},
         {1, 3},
         false},
    };
    for (const CaretCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        View->Elements.RemoveAll();
        View->ZOrder.RemoveAll();
        CArtfont* art = PutText(text);
        Edit(art, c.Caret, c.SelStart, c.SelEnd);
        // A value that differs from the 10 a caret move sets, so the check below can see whether
        // the blink was restarted.
        View->CaretTicks = 3;
        // Read after Edit, so that messages from selecting the element and starting the edit are
        // not counted.
        const size_t before = Redraws();
        Send(c.Strokes);
        EXPECT_EQ(CaretAt(), c.ExpectedCaret);
        EXPECT_EQ(SelStart(*art), c.ExpectedSelStart);
        EXPECT_EQ(SelEnd(*art), c.ExpectedSelEnd);
        // A plain move is shown by the next caret tick; a selection change redraws the page.
        EXPECT_EQ(Redraws() > before, c.Redrawn);
        // A move or a selection change sets the count to 10, so the next tick shows the caret at
        // its new place. Shift+Down followed by Shift+Up ends where it began but has redrawn, so
        // it expects 10 too; a key without effect leaves the 3.
        EXPECT_EQ(View->CaretTicks, c.ExpectedCaret == c.Caret && !c.Redrawn ? 3 : 10);
        EXPECT_EQ(Bytes(art->Text), std::string(text));
    }
}

TEST_F(TextEditWidgetTest, EscapeEndsTheEditAndAnEmptiedWordArtGoes)
{
    CArtfont* kept = PutText("ab", RectF(20.0f, 20.0f, 100.0f, 40.0f));
    // The whole text is selected, so that the equal ends checked after Escape show the selection
    // was dropped, while the unchanged text shows that nothing was deleted with it.
    Edit(kept, {0, 2}, {0, 0}, {0, 2});
    View->MorphFlag = 1;
    Send(Escape);
    EXPECT_EQ(View->TextEditState, 0);
    EXPECT_EQ(View->MorphFlag, 0);
    EXPECT_FALSE(kept->Deleted);
    EXPECT_EQ(Bytes(kept->Text), "ab");
    EXPECT_EQ(SelStart(*kept), SelEnd(*kept));

    CArtfont* emptied = PutText("a", RectF(150.0f, 100.0f, 100.0f, 40.0f));
    Edit(emptied, {0, 1});
    Send({Backspace, Escape});
    EXPECT_EQ(Bytes(emptied->Text), "");
    // The element is flagged and not removed from the array, so the pointer can still be read
    // afterwards.
    EXPECT_TRUE(emptied->Deleted);
    EXPECT_EQ(View->TextEditState, 0);
    // Keys no longer edit.
    Send(Typed(u"x"));
    EXPECT_EQ(Bytes(emptied->Text), "");
}

// The darkest pixel within two pixels of a point of the grabbed canvas window, by lightness.
int DarkestNear(const QImage& image, QPoint p)
{
    // Starts at the lightest value and skips points outside the image, so a place wholly off the
    // image reads as 255, meaning no caret. Scanning five pixels across allows for rounding of the
    // caret's position.
    int darkest = 255;
    for (int dx = -2; dx <= 2; ++dx)
        if (image.rect().contains(p + QPoint(dx, 0)))
            darkest = std::min(darkest, image.pixelColor(p + QPoint(dx, 0)).lightness());
    return darkest;
}

TEST_F(TextEditWidgetTest, TheCaretBlinksFiveTicksOnAndSixOff)
{
    // The caret stands between two blanks, so that only the caret darkens its place.
    CArtfont* art = PutText("a  b");
    Edit(art, {0, 2});
    // The ticks are given by hand.
    Widget->KillTimer(IDT_CARETBLINK);
    // The middle of the caret line in window pixels. It is worked out anew at each call, because
    // the caret record changes when text is typed.
    const auto caretPoint = [&]
    {
        const POINT top = View->CanvasToClient(View->Caret.TopX, View->Caret.TopY);
        const POINT bottom = View->CanvasToClient(View->Caret.BottomX, View->Caret.BottomY);
        return QPoint((top.x + bottom.x) / 2, (top.y + bottom.y) / 2);
    };
    // The view as the canvas last composed it; the window shows it at its next paint.
    const auto caretShown = [&] { return DarkestNear(View->ViewImage, caretPoint()) < 192; };

    // With the count at 10 the next tick measures the caret and starts the shown phase; Found is
    // cleared so that the 1 checked afterwards must come from this tick.
    View->CaretTicks = 10;
    View->Caret.Found = 0;
    View->OnTimer(IDT_CARETBLINK);
    ASSERT_EQ(View->Caret.Found, 1);
    EXPECT_GT(View->Caret.BottomY, View->Caret.TopY);
    // Grabs the painted widget once, to check that the caret reaches the window. The samples that
    // follow read the composed view image instead.
    EXPECT_LT(DarkestNear(Widget->viewport()->grab().toImage(), caretPoint()), 192);
    std::string pattern;
    for (int tick = 0; tick < 12; ++tick)
    {
        // Sampled before the tick, so the first mark shows the state left by the tick above the
        // loop.
        pattern += caretShown() ? '#' : '.';
        View->OnTimer(IDT_CARETBLINK);
    }
    // Five ticks on and six off make a round of eleven, so the twelfth sample is the first of the
    // next round.
    EXPECT_EQ(pattern, "#####......#");

    // A typed character shows the caret after it at the next tick.
    for (int tick = 0; tick < 5; ++tick)
        View->OnTimer(IDT_CARETBLINK);
    // One tick before the loop, twelve in it and five here make eighteen. After eleven a new round
    // begins, and the eighteenth tick is the seventh of that round, two into the hidden phase. A
    // caret seen after typing is therefore due to the typing.
    ASSERT_FALSE(caretShown());
    const float before = View->Caret.TopX;
    Send(Typed(u"中"));
    View->OnTimer(IDT_CARETBLINK);
    EXPECT_TRUE(caretShown());
    // The new x shows that the tick measured the caret again behind the typed character and did
    // not just draw it at its old place.
    EXPECT_GT(View->Caret.TopX, before);
}

// ---------------------------------------------------------------------------------------------------
// The canvas core with recording hosts

class TextKeysTest : public CanvasInputFixture
{
protected:
    // NudgeStep lives in a global that outlasts the test. The base is set up first, then the value
    // is saved and set to 1, so expected distances do not depend on what was there before.
    void SetUp() override
    {
        CanvasInputFixture::SetUp();
        m_savedStep = theEnvParam.NudgeStep;
        theEnvParam.NudgeStep = 1;
    }
    // Undoes SetUp in reverse: the saved step goes back before the base is torn down.
    void TearDown() override
    {
        theEnvParam.NudgeStep = m_savedStep;
        CanvasInputFixture::TearDown();
    }
    // Calls the key handler of the canvas directly, with no widget and no Qt event between.
    void Key(UINT key) { Canvas->OnKeyDown(key, 1, 0); }

private:
    int m_savedStep = 1;
};

struct NudgeCase
{
    float Zoom;
    bool Grid;
    UINT Key;
    float ExpectedX, ExpectedY;
};

// Distances are in page units, so the results at zoom 1 and 2.5 agree. Without the grid 52 becomes
// 53 or 51. With it 52 is itself a line, 4 + 16 * 3, so the picture goes on to the neighbouring
// lines at 68 or 36.
TEST_F(TextKeysTest, ArrowsNudgeTheSelectionByAStepOrToTheNextGridLine)
{
    // The grid: 100 pixels at 300 dpi on a page of 2 units a millimetre is 16 units, its lines at 4 + 16n
    // (GridLineX and GridLineY are 500). The picture starts on grid lines with a size of whole cells.
    const NudgeCase cases[] = {
        {1.0f, false, VK_RIGHT, 53.0f, 52.0f}, {1.0f, false, VK_LEFT, 51.0f, 52.0f},
        {1.0f, false, VK_DOWN, 52.0f, 53.0f},  {1.0f, false, VK_UP, 52.0f, 51.0f},
        {2.5f, false, VK_RIGHT, 53.0f, 52.0f}, {2.5f, false, VK_LEFT, 51.0f, 52.0f},
        {2.5f, false, VK_DOWN, 52.0f, 53.0f},  {2.5f, false, VK_UP, 52.0f, 51.0f},
        {1.0f, true, VK_RIGHT, 68.0f, 52.0f},  {1.0f, true, VK_LEFT, 36.0f, 52.0f},
        {1.0f, true, VK_DOWN, 52.0f, 68.0f},   {1.0f, true, VK_UP, 52.0f, 36.0f},
        {2.5f, true, VK_RIGHT, 68.0f, 52.0f},  {2.5f, true, VK_UP, 52.0f, 36.0f},
    };
    theEnvParam.GridSpacing = 100;
    for (const NudgeCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "zoom " << c.Zoom << (c.Grid ? " grid" : " no grid") << " key " << c.Key);
        // Elements, paint order and selection refer to each other by index, so all three are
        // emptied before the next case adds its two pictures.
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        Canvas->Selection.RemoveAll();
        Zoom(c.Zoom);
        theEnvParam.ShowGrid = c.Grid ? 1 : 0;
        CRendImage* picture = AddPicture(RectF(52.0f, 52.0f, 32.0f, 16.0f));
        CRendImage* other = AddPicture(RectF(200.0f, 100.0f, 20.0f, 20.0f));
        Focus(picture);
        // Added to the selection without taking the focus picture out of it, so that one key has
        // two objects to move.
        Canvas->SelectElement(IndexOf(other), TRUE);
        // The last press was somewhere between pixels.
        Canvas->DragStartX = 61.3f;
        Canvas->DragStartY = 57.7f;

        // The result must not depend on the fractional drag start just set: 53 is expected and not
        // a value shifted by the .3 or .7 of the last press.
        Key(c.Key);
        EXPECT_FLOAT_EQ(picture->Frame.X, c.ExpectedX);
        EXPECT_FLOAT_EQ(picture->Frame.Y, c.ExpectedY);
        // The whole selection moved and stays selected.
        EXPECT_FLOAT_EQ(other->Frame.X - picture->Frame.X, 200.0f - 52.0f);
        EXPECT_FLOAT_EQ(other->Frame.Y - picture->Frame.Y, 100.0f - 52.0f);
        EXPECT_EQ(Selected().size(), 2u);
        // A nudge is finished within the key press and leaves no drag mode behind.
        EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    }

    // Repeated presses keep moving from where the last one ended.
    theEnvParam.ShowGrid = 0;
    Zoom(2.5f);
    CRendImage* picture = AddPicture(RectF(10.0f, 10.0f, 20.0f, 20.0f));
    Focus(picture);
    for (int i = 0; i < 3; ++i)
        Key(VK_RIGHT);
    EXPECT_FLOAT_EQ(picture->Frame.X, 13.0f);
}

// The arrows move the page by ten pixels when there is no focused object to nudge. Scrolling keeps
// two records, the bar positions in pixels and the page point at the centre, and both have to move
// together.
TEST_F(TextKeysTest, ArrowsWithNothingSelectedScrollAndKeepTheCentreInStep)
{
    Canvas->SetZoom(3);
    Canvas->OnHScroll(SB_THUMBTRACK, 100);
    Canvas->OnVScroll(SB_THUMBTRACK, 100);
    // Stops here if the zoomed page does not reach this far, since the steps of ten in both
    // directions need room around 100.
    ASSERT_EQ(Canvas->ScrollPosX, 100);
    ASSERT_EQ(Canvas->ScrollPosY, 100);
    Canvas->FocusIndex = -1;
    // Page units covered by one screen pixel, used to turn the scroll step into the expected shift
    // of the centre.
    const float perPixel = Canvas->PageParams.GetPageScale() / Canvas->ZoomFactor();

    const struct
    {
        UINT Key;
        // DX and DY are the steps in pixels; Axis is the expected LastScrollAxis, 0 for sideways
        // and 1 for up and down.
        int DX, DY, Axis;
    } cases[] = {{VK_RIGHT, 10, 0, 0}, {VK_DOWN, 0, 10, 1}, {VK_LEFT, -10, 0, 0}, {VK_UP, 0, -10, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Key);
        // Read anew in each case, because the page is not scrolled back in between: x goes from
        // 100 to 110 and back to 100, and y does the same.
        const int x = Canvas->ScrollPosX, y = Canvas->ScrollPosY;
        const float cx = Canvas->ScrollX, cy = Canvas->ScrollY;
        Key(c.Key);
        EXPECT_EQ(Canvas->ScrollPosX, x + c.DX);
        EXPECT_EQ(Canvas->ScrollPosY, y + c.DY);
        EXPECT_EQ(Canvas->LastScrollAxis, c.Axis);
        // The page point at the centre follows, so the next zoom stays where the user scrolled to.
        EXPECT_NEAR(Canvas->ScrollX - cx, c.DX * perPixel, 1e-3f);
        EXPECT_NEAR(Canvas->ScrollY - cy, c.DY * perPixel, 1e-3f);
    }
    // Delete outside text editing does nothing in the canvas.
    const int invalidations = Window.Invalidations;
    Key(VK_DELETE);
    EXPECT_EQ(Window.Invalidations, invalidations);
}

TEST_F(TextKeysTest, KeysDoNothingWhenTheEditedObjectHasNoText)
{
    // A comic shape not editing a part text.
    CRendImage* comic = Add(std::make_unique<CCartoonImage>(), RectF(50.0f, 50.0f, 60.0f, 40.0f));
    Focus(comic);
    // The edit state is set by hand, without BeginTextEdit, to get a canvas that counts as editing
    // while its element offers no text.
    Canvas->EditElement = IndexOf(comic);
    Canvas->TextEditState = 1;
    Key(VK_RIGHT);
    Canvas->OnChar('x', 1, 0);
    // The comic is focused, so outside an edit the Right key would have nudged it. Here the key
    // neither moves the object nor scrolls the page, and no undo step is recorded.
    EXPECT_FLOAT_EQ(comic->Frame.X, 50.0f);
    EXPECT_EQ(Canvas->ScrollPosX, 0);
    EXPECT_EQ(Canvas->UndoIndex, 0);
}

TEST_F(TextKeysTest, TheFirstBlinkTickAfterAnEditStartsShowsTheCaret)
{
    struct Case
    {
        const char* Name;
        bool NewText;
    };
    // BeginTextEdit is entered in two ways: with existing word art, and with nullptr and a page
    // point, which starts a new text. Both have to restart the blink count.
    for (const Case& c : {Case{"editing word art", false}, Case{"a new text", true}})
    {
        SCOPED_TRACE(c.Name);
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        // The first case leaves the canvas in an edit, so the state is reset before the second
        // begins.
        Canvas->TextEditState = 0;
        // A count left over from an earlier edit, in the hidden phase.
        Canvas->CaretTicks = 3;
        if (c.NewText)
            Canvas->BeginTextEdit(nullptr, 60, 60);
        else
        {
            auto* art = Add(std::make_unique<CArtfont>(), RectF(50.0f, 50.0f, 100.0f, 40.0f));
            art->Text = "ab";
            Focus(art);
            Canvas->BeginTextEdit(art, 0, 0);
        }
        ASSERT_EQ(Canvas->TextEditState, 1);
        // Cleared so that the 1 checked after the tick can come only from a new measurement.
        Canvas->Caret.Found = 0;
        Canvas->OnTimer(IDT_CARETBLINK);
        EXPECT_EQ(Canvas->Caret.Found, 1);
        // The tick measured the caret and started the shown phase.
        EXPECT_EQ(Canvas->CaretTicks, 0);
    }
}

TEST_F(TextKeysTest, TheCaretTimerRunsOnlyWhileTextIsEditedWithTheFocus)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(50.0f, 50.0f, 100.0f, 40.0f));
    art->Text = "ab";
    Focus(art);
    Canvas->BeginTextEdit(art, 0, 0);
    // The recording host keeps each timer as its id and period; 100 milliseconds is one blink
    // tick.
    ASSERT_EQ(Input.Timers.back(), (std::pair<UINT, UINT>{IDT_CARETBLINK, 100}));

    Canvas->OnKillFocus();
    EXPECT_EQ(Input.Killed, std::vector<UINT>{IDT_CARETBLINK});
    // The records are cleared between the steps, so each check sees only the calls made since.
    Input.Timers.clear();
    Canvas->CaretTicks = 2;
    Canvas->OnSetFocus();
    EXPECT_EQ(Input.Timers.size(), 1u);
    // Getting the focus back restarts the count as well as the timer, so the caret shows at the
    // next tick whatever phase it was in.
    EXPECT_EQ(Canvas->CaretTicks, 10);

    // A tick after the edit ended stops the timer.
    Canvas->EndTextEdit();
    Input.Killed.clear();
    // EndTextEdit may leave a tick on its way. The handler then finds no edit and stops the timer
    // itself.
    Canvas->OnTimer(IDT_CARETBLINK);
    EXPECT_EQ(Input.Killed, std::vector<UINT>{IDT_CARETBLINK});
    // Without an edit the focus handlers leave the timer alone.
    Input.Timers.clear();
    Input.Killed.clear();
    Canvas->OnSetFocus();
    Canvas->OnKillFocus();
    EXPECT_TRUE(Input.Timers.empty());
    EXPECT_TRUE(Input.Killed.empty());
}

TEST_F(TextKeysTest, TheRibbonSeesTheCaretOnlyWhileTextIsEdited)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(50.0f, 50.0f, 100.0f, 40.0f));
    art->Text = "ab\r\ncd";
    Focus(art);
    Canvas->Caret.Line = 1;
    Canvas->Caret.Column = 1;
    Canvas->BeginTextEdit(art, 0, 0);
    // At this count the next tick measures the caret, which fills the coordinates that
    // GetCaretInfo is to copy.
    Canvas->CaretTicks = 10;
    Canvas->OnTimer(IDT_CARETBLINK);
    ASSERT_EQ(Canvas->Caret.Found, 1);

    CaretInfo out;
    // A value put in beforehand, so that the comparison with Caret.TopX shows the field was
    // overwritten.
    out.TopX = 99.0f;
    // The caller supplies the record and gets its own pointer back.
    ASSERT_EQ(Canvas->GetCaretInfo(&out), &out);
    EXPECT_EQ(out.Found, 1);
    EXPECT_EQ(out.Line, 1);
    EXPECT_EQ(out.TopX, Canvas->Caret.TopX);

    Canvas->EndTextEdit();
    CaretInfo cleared;
    cleared.Line = 7;
    // Filled with values other than zero so that clearing them can be seen. Outside an edit the
    // coordinates and Found are reset, while Line is not touched.
    cleared.TopX = cleared.HitY = cleared.CellX = 5.0f;
    cleared.Found = 1;
    Canvas->GetCaretInfo(&cleared);
    EXPECT_EQ(cleared.Found, 0);
    EXPECT_EQ(cleared.TopX, 0.0f);
    EXPECT_EQ(cleared.HitY, 0.0f);
    EXPECT_EQ(cleared.CellX, 0.0f);
    // The line is the caller's own.
    EXPECT_EQ(cleared.Line, 7);
}

TEST_F(TextKeysTest, TheTextDeleteCommandRemovesTheSelectionAsOneUndoStep)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(50.0f, 50.0f, 100.0f, 40.0f));
    art->Text = "a中b";
    // Tops the styles up to one for each of the four bytes, however many the word art already has,
    // before they are tagged.
    for (int i = art->Styles.GetSize(); i < 4; ++i)
        art->Styles.Add(std::make_unique<CFontstyle>());
    for (int i = 0; i < 4; ++i)
        art->Styles[i]->FillColor = TagBase + static_cast<COLORREF>(i);
    Focus(art);
    Canvas->Caret.Column = 3;
    Canvas->BeginTextEdit(art, 0, 0);
    art->SelStartCol = 1;
    art->SelEndCol = 3;
    // Read once the edit is running, so the difference counts the command alone and the removal of
    // two bytes has to be a single step.
    const int steps = Canvas->UndoIndex;

    EXPECT_TRUE(Canvas->OnCommand(IDC_CANVAS_TEXTDELETE));
    EXPECT_EQ(std::string(art->Text.GetString()), "ab");
    EXPECT_EQ(Tags(*art), (std::vector<int>{0, 3}));
    EXPECT_EQ(Canvas->Caret.Column, 1);
    EXPECT_EQ(Canvas->UndoIndex, steps + 1);
    Canvas->Undo();
    // Undo may put another object in the element's place, so the text is looked up again through
    // the array and not read through art.
    auto* restored = dynamic_cast<CArtfont*>(Canvas->Elements[Canvas->FocusIndex]);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(std::string(restored->Text.GetString()), "a中b");
}
// LineAligns has one entry per line and has to grow and shrink with the line breaks. Enter gives
// the new line the alignment of the line it was split from, so {1, 2} becomes {1, 1, 2}. Joining
// drops the entry of the lower line, and the upper line keeps its own.
TEST_F(TextKeysTest, LinesSplitAndJoinedKeepTheirAlignments)
{
    auto* art = Add(std::make_unique<CArtfont>(), RectF(50.0f, 50.0f, 100.0f, 40.0f));
    art->Text = "ab\r\ncd";
    // Line 0 centred, line 1 right-aligned.
    art->LineAligns.RemoveAll();
    art->LineAligns.Add(1);
    art->LineAligns.Add(2);
    Focus(art);
    Canvas->Caret.Column = 1;
    Canvas->BeginTextEdit(art, 0, 0);
    // Copies the entries into a vector at each call, so that a check compares the whole list as it
    // is then.
    const auto aligns = [&] { return std::vector<UINT>(art->LineAligns.begin(), art->LineAligns.end()); };

    Canvas->OnChar(VK_RETURN, 1, 0);
    EXPECT_EQ(std::string(art->Text.GetString()), "a\r\nb\r\ncd");
    EXPECT_EQ(aligns(), (std::vector<UINT>{1, 1, 2}));
    // Enter left the caret at the start of the new line, so Backspace joins it straight back to
    // the line above.
    Canvas->OnChar(VK_BACK, 1, 0);
    EXPECT_EQ(std::string(art->Text.GetString()), "ab\r\ncd");
    EXPECT_EQ(aligns(), (std::vector<UINT>{1, 2}));
    // Delete at the end of line 0 joins line 1 into it.
    Canvas->Caret.Column = 2;
    Canvas->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(std::string(art->Text.GetString()), "abcd");
    EXPECT_EQ(aligns(), (std::vector<UINT>{1}));
}
} // namespace
