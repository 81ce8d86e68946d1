/*
 * Checks how the main frame's ribbon mirrors the canvas selection and the shared settings in
 * theEnvParam. The tests put objects on the fixture's canvas, set selection, focus and current
 * style, then call UpdateRibbonFromSelection, which fills combos and image indexes, or ask
 * UpdateCommandUI, Probe and the router for enable and check states. A table of page setups
 * against one command per rule covers the enable rules in one loop. A comic's edited text is
 * reached through an installed query, which the last test removes to exercise FrameSelection by
 * itself. Canvas and settings carry over between the steps of a test, so step order matters.
 */
#include "tests/Calendar/shell/MainFrameTestSupport.h"

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/shell/FrameSelection.h"

#include <QClipboard>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace
{

// Puts a face name into the current style. The array is zeroed first and at most its size minus
// one bytes are copied, so the name ends in a zero byte even when it is too long, and no tail of a
// longer earlier name remains.
void SetFace(const char* face)
{
    LOGFONT& font = theEnvParam.CurrentStyle->LogFont;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
}

// The comic text under edit, as the comic classes would report it.
CRendImage* EditingComic = nullptr;
// The answer given for EditingComic. It is a plain pointer, so the test must keep the object alive
// while the frame may ask for it.
CArtfont* EditedComicText = nullptr;
CArtfont* TestComicText(CRendImage* comic)
{
    // A comic other than the one named gets null, so it counts as a shape and not as text.
    return comic == EditingComic ? EditedComicText : nullptr;
}

} // namespace

// Fixture for the selection tests. A test starts with the stub query installed and ends with both
// comic pointers cleared, so a comic set by one test can't be taken for text in the next.
class MainFrameSelectionTest : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // Replaces the comic's own answer, so a bare KIND_CARTOON object can pass for a comic
        // under text edit without having parts or an edit mode.
        SetComicEditedTextQuery(&TestComicText);
    }
    void TearDown() override
    {
        // Cleared before the base tears the frame down: the text may belong to the test body, as
        // in ComicTextUnderEditIsText, and is gone by now.
        EditingComic = nullptr;
        EditedComicText = nullptr;
        MainFrameTest::TearDown();
    }

    CArtfont* AddWordArt()
    {
        auto* art = AddElement(std::make_unique<CArtfont>());
        return art;
    }
    // The calendar holds one word-art item in both cases; the flag decides whether SelectedItem
    // points at it (0) or at nothing (-1). The cases without an item therefore test a missing
    // selection, not an empty Items list.
    CCalendarImage* AddCalendar(bool withSelectedItem)
    {
        auto calendar = std::make_unique<CCalendarImage>();
        calendar->Items.Add(std::make_unique<CArtfont>());
        calendar->SelectedItem = withSelectedItem ? 0 : -1;
        return AddElement(std::move(calendar));
    }
    // Dereferenced without a check, so the id must belong to a combo box on the ribbon.
    RibbonComboBox& Combo(UINT id) { return *Find<RibbonComboBox>(id); }
    int Image(UINT id) { return Find(id)->GetImageIndex(); }
};

TEST_F(MainFrameSelectionTest, FontComboFollowsTheFaceOnlyWhenItIsTheSameThroughout)
{
    AddWordArt();
    Select({0}, 0);
    SetFace("黑体");
    // At 0 the face still reaches the edit text, but no list entry is selected, since one entry
    // can't stand for several faces.
    theEnvParam.SelectionSameFace = 0;
    Frame().UpdateRibbonFromSelection();
    EXPECT_EQ(Combo(ID_COMBO2).GetCurSel(), -1) << "mixed faces select nothing";
    EXPECT_EQ(Combo(ID_COMBO2).GetEditText(), u"黑体"_s);

    theEnvParam.SelectionSameFace = 1;
    Frame().UpdateRibbonFromSelection();
    EXPECT_EQ(Combo(ID_COMBO2).GetItem(Combo(ID_COMBO2).GetCurSel()), u"黑体"_s);

    // The flag is still 1 here, so the -1 below comes from a face that isn't in the list and not
    // from mixed faces.
    SetFace("没有这种字体");
    Frame().UpdateRibbonFromSelection();
    EXPECT_EQ(Combo(ID_COMBO2).GetCurSel(), -1);
    EXPECT_EQ(Combo(ID_COMBO2).GetEditText(), u"没有这种字体"_s);
}

TEST_F(MainFrameSelectionTest, SizeComboSelectsListedSizesAndShowsOthersAsText)
{
    AddWordArt();
    Select({0}, 0);
    // 36 is the fourteenth entry of the size list, hence index 13. 30 falls between 28 and 36 and
    // isn't listed, so -1. 36 with SameSize 0 gives -1 although it is listed. The edit text shows
    // the height in all four cases.
    const struct
    {
        LONG Height;
        int SameSize;
        int Selected; // index in the size list, -1 none
    } cases[] = {{36, 1, 13}, {30, 1, -1}, {36, 0, -1}, {8, 1, 0}};
    for (const auto& c : cases)
    {
        theEnvParam.CurrentStyle->LogFont.lfHeight = c.Height;
        theEnvParam.SelectionSameSize = c.SameSize;
        Frame().UpdateRibbonFromSelection();
        EXPECT_EQ(Combo(ID_COMBO3).GetCurSel(), c.Selected) << c.Height << " " << c.SameSize;
        EXPECT_EQ(Combo(ID_COMBO3).GetEditText(), QString::number(c.Height)) << c.Height;
    }
}

TEST_F(MainFrameSelectionTest, BoldItalicAndEqualHeightImages)
{
    AddWordArt();
    Select({0}, 0);
    // Bold begins above 600: 600 keeps image 0, while 601 and 700 give 8. Italic moves from 1 to 9
    // and equal height from 6 to 11. The rows combine the inputs differently, so an image driven
    // by the wrong field shows up, as in the last row with italic but no bold.
    const struct
    {
        LONG Weight;
        BYTE Italic;
        int SameHeight;
        int Bold, ItalicImage, SameHeightImage;
    } cases[] = {{600, 0, 0, 0, 1, 6}, {601, 1, 1, 8, 9, 11}, {700, 0, 1, 8, 1, 11}, {400, 1, 0, 0, 9, 6}};
    for (const auto& c : cases)
    {
        theEnvParam.CurrentStyle->LogFont.lfWeight = c.Weight;
        theEnvParam.CurrentStyle->LogFont.lfItalic = c.Italic;
        theEnvParam.CurrentStyle->SameHeight = c.SameHeight;
        Frame().UpdateRibbonFromSelection();
        EXPECT_EQ(Image(IDC_FONTBOLD), c.Bold) << c.Weight;
        EXPECT_EQ(Image(IDC_FONTITALIC), c.ItalicImage) << c.Weight;
        EXPECT_EQ(Image(IDC_SAMEHEIGHT), c.SameHeightImage) << c.Weight;
    }
}

TEST_F(MainFrameSelectionTest, HorizontalAlignmentImageFollowsTheCaretLine)
{
    AddWordArt();
    Select({0}, 0);
    // Line codes: horizontal + 3 x vertical.
    theEnvParam.CurrentLineAligns.RemoveAll();
    for (UINT code : {0u, 1u + 3u, 2u})
        theEnvParam.CurrentLineAligns.Add(code);
    const struct
    {
        int EditState;
        int Found;
        int Line;
        int Image;
    } cases[] = {
        {1, 1, 2, 18}, {1, 1, 1, 17},  {3, 1, 2, 18}, // caret in lines 2 and 1
        {1, 1, 5, 16}, {1, 1, -1, 16},                // line past the list, no line: the first code
        {1, 0, 2, 16},                                // no caret reported
        {0, 1, 2, 16}, {2, 1, 1, 16},                 // not editing: the first code
    };
    for (const auto& c : cases)
    {
        m_canvas.TextEditState = c.EditState;
        m_canvas.Caret.Found = c.Found;
        m_canvas.Caret.Line = c.Line;
        Frame().UpdateRibbonFromSelection();
        EXPECT_EQ(Image(IDC_FONTALIGNMENT), c.Image) << c.EditState << " " << c.Found << " " << c.Line;
    }
    // With no codes there is no first line to fall back on, and the image must be the one for code
    // 0.
    theEnvParam.CurrentLineAligns.RemoveAll();
    m_canvas.TextEditState = 0;
    Frame().UpdateRibbonFromSelection();
    EXPECT_EQ(Image(IDC_FONTALIGNMENT), 16) << "no codes: left";
}

TEST_F(MainFrameSelectionTest, VerticalAlignmentImageFollowsTheFirstLine)
{
    AddWordArt();
    Select({0}, 0);
    // The image is 13 plus the first code divided by 3, held at 15: 5 / 3 = 1 gives 14, 6 / 3 = 2
    // gives 15, and 12 / 3 = 4 still gives 15.
    const struct
    {
        int First; // -1: no codes
        int Image;
    } cases[] = {{-1, 13}, {0, 13}, {2, 13}, {3, 14}, {5, 14}, {6, 15}, {12, 15}};
    for (const auto& c : cases)
    {
        theEnvParam.CurrentLineAligns.RemoveAll();
        if (c.First >= 0)
        {
            theEnvParam.CurrentLineAligns.Add(static_cast<UINT>(c.First));
            // A second line whose code would give 13. The rows from 3 upward therefore pass when
            // the first line is read and fail when the last one is.
            theEnvParam.CurrentLineAligns.Add(0);
        }
        Frame().UpdateRibbonFromSelection();
        EXPECT_EQ(Image(IDC_TEXTALIGNMENT), c.Image) << c.First;
    }
}

TEST_F(MainFrameSelectionTest, CalendarWithoutItemSetsYearAndMonthAndKeepsTheFontControls)
{
    AddWordArt();
    Select({0}, 0);
    SetFace("黑体");
    theEnvParam.SelectionSameFace = 1;
    theEnvParam.CurrentStyle->LogFont.lfHeight = 30;
    // This pass puts 黑体 and 30 into the font controls, so that the next one has a visible state to
    // leave alone.
    Frame().UpdateRibbonFromSelection();

    // ZOrder holds indexes into Elements, so both are emptied together before a page is rebuilt.
    m_canvas.Elements.RemoveAll();
    m_canvas.ZOrder.RemoveAll();
    AddCalendar(false);
    Select({0}, 0);
    theEnvParam.CalendarParams.Year = 2031;
    theEnvParam.CalendarParams.Month = 11;
    // Differs from what the combos show: if a calendar without a selected item were treated as
    // text, 宋体 and 12 would appear.
    SetFace("宋体");
    theEnvParam.CurrentStyle->LogFont.lfHeight = 12;
    Frame().UpdateRibbonFromSelection();
    EXPECT_EQ(Combo(IDC_CALENDARYEAR).GetItem(Combo(IDC_CALENDARYEAR).GetCurSel()), u"2031年"_s);
    EXPECT_EQ(Combo(IDC_CALENDARMONTH).GetItem(Combo(IDC_CALENDARMONTH).GetCurSel()), u"11月"_s);
    EXPECT_EQ(Combo(ID_COMBO2).GetEditText(), u"黑体"_s) << "the font controls keep their state";
    EXPECT_EQ(Combo(ID_COMBO3).GetEditText(), u"30"_s);

    // With a selected item the text controls follow too.
    m_canvas.Elements.RemoveAll();
    m_canvas.ZOrder.RemoveAll();
    // No new Select is needed, because selection and focus still name index 0, where this calendar
    // now stands.
    AddCalendar(true);
    Frame().UpdateRibbonFromSelection();
    EXPECT_EQ(Combo(ID_COMBO2).GetEditText(), u"宋体"_s);
    EXPECT_EQ(Combo(ID_COMBO3).GetEditText(), u"12"_s);
}

TEST_F(MainFrameSelectionTest, ComicTextUnderEditIsText)
{
    CRendImage* comic = AddObject(KIND_CARTOON);
    Select({0}, 0);
    auto text = std::make_unique<CArtfont>();
    // Set before the comic counts as text, so the first pass has a face that it could wrongly
    // show.
    SetFace("黑体");
    theEnvParam.SelectionSameFace = 1;
    Frame().UpdateRibbonFromSelection();
    EXPECT_NE(Combo(ID_COMBO2).GetEditText(), u"黑体"_s) << "a comic shape without text under edit";

    EditingComic = comic;
    EditedComicText = text.get();
    Frame().UpdateRibbonFromSelection();
    EXPECT_EQ(Combo(ID_COMBO2).GetEditText(), u"黑体"_s);
}

// The selections of the update-rule table: which objects are on the page, which are selected and which
// has the focus.
enum class Page
{
    NoView,
    Nothing,
    WordArt,
    CalendarItem,
    CalendarNoItem,
    ComicEditing,
    ComicShape,
    Picture,
    Shape,
    Shapes,
    ShapeAndPicture,
    Compound,
    Group,
    DeletedFocus,
};

// One row of the table. The adjacent literals join into a single string whose character i is the
// expected state of RuleColumns[i], so a new column needs a new digit in each row, at the same
// position.
struct RuleRow
{
    Page Selection;
    const char* Name;
    // Expected enable states of the columns below, as a string of 0 and 1.
    const char* Enabled;
};

// Columns of the table, one command of each rule.
constexpr UINT RuleColumns[] = {
    ID_COMBO2,           // text
    IDC_FONTMORPH,       // word art
    IDC_FONTBACKGRD,     // word art or calendar item
    IDC_SHAPESTYLE,      // shape style
    IDC_PHOTOCLIP,       // crop gallery
    IDC_PHOTOCLIPSWITCH, // crop inversion
    IDC_FONTEDIT,        // insert character
    IDC_CALENDARYEAR,    // calendar
    IDC_CALENDAR_MAIN_COLOR,
    ID_EDIT_COPY,          // focus object
    ID_EDIT_CLEAR,         // selection
    IDD_ALIGNLEFT,         // several selected
    IDD_FILLMODEALTERNATE, // several shapes
    IDD_FILLMODECOMBINE,
    IDD_FILLMODEBREAK,
    IDC_MOVETOP,
    IDC_MOVEBOTTOM,
    IDC_TEXTALIGNMENT_TOP,
    IDC_AUTOADJUST, // no element: asked through the router
    IDC_WEEK_SINGLE,
};

// clang-format off
const RuleRow RuleTable[] = {
    //                                                     text morph back style clip switch edit year colour copy clear multi group combine break top bottom valign auto week
    {Page::NoView,          "no view",                     "0" "0"  "0"   "0"   "0"  "0"   "0"  "0"  "0"    "0"  "0"   "0"   "0"   "0"     "0"   "0" "0"    "0"    "0"  "0"},
    {Page::Nothing,         "nothing selected",            "0" "0"  "0"   "0"   "0"  "0"   "0"  "0"  "0"    "0"  "0"   "0"   "0"   "0"     "0"   "0" "0"    "0"    "0"  "0"},
    {Page::WordArt,         "word art",                    "1" "1"  "1"   "0"   "1"  "1"   "1"  "0"  "0"    "1"  "1"   "0"   "0"   "0"     "0"   "1" "0"    "1"    "1"  "0"},
    {Page::CalendarItem,    "calendar with an item",       "1" "0"  "1"   "0"   "1"  "1"   "1"  "1"  "1"    "1"  "1"   "0"   "0"   "0"     "0"   "1" "0"    "1"    "1"  "1"},
    {Page::CalendarNoItem,  "calendar without an item",    "0" "0"  "0"   "1"   "0"  "0"   "1"  "1"  "1"    "1"  "1"   "0"   "0"   "0"     "0"   "1" "0"    "0"    "0"  "1"},
    {Page::ComicEditing,    "comic text under edit",       "1" "0"  "0"   "0"   "0"  "1"   "1"  "0"  "0"    "1"  "1"   "0"   "0"   "0"     "0"   "1" "0"    "1"    "0"  "0"},
    {Page::ComicShape,      "comic shape",                 "0" "0"  "0"   "1"   "0"  "0"   "1"  "0"  "0"    "1"  "1"   "0"   "0"   "0"     "0"   "1" "0"    "0"    "0"  "0"},
    {Page::Picture,         "picture",                     "0" "0"  "0"   "0"   "0"  "0"   "0"  "0"  "0"    "1"  "1"   "0"   "0"   "0"     "0"   "1" "0"    "0"    "0"  "0"},
    {Page::Shape,           "one shape",                   "0" "0"  "0"   "1"   "0"  "0"   "0"  "0"  "0"    "1"  "1"   "0"   "0"   "0"     "0"   "1" "0"    "0"    "0"  "0"},
    {Page::Shapes,          "several shapes",              "0" "0"  "0"   "1"   "0"  "0"   "0"  "0"  "0"    "1"  "1"   "1"   "1"   "1"     "0"   "0" "0"    "0"    "0"  "0"},
    {Page::ShapeAndPicture, "a shape and a picture",       "0" "0"  "0"   "1"   "0"  "0"   "0"  "0"  "0"    "1"  "1"   "1"   "0"   "1"     "0"   "0" "0"    "0"    "0"  "0"},
    {Page::Compound,        "compound shape",              "0" "0"  "0"   "1"   "0"  "0"   "0"  "0"  "0"    "1"  "1"   "0"   "0"   "1"     "1"   "1" "0"    "0"    "0"  "0"},
    {Page::Group,           "group",                       "0" "0"  "0"   "0"   "0"  "0"   "0"  "0"  "0"    "1"  "1"   "0"   "0"   "0"     "1"   "1" "0"    "0"    "0"  "0"},
    {Page::DeletedFocus,    "deleted focus object",        "0" "0"  "0"   "0"   "0"  "0"   "0"  "0"  "0"    "0"  "1"   "0"   "0"   "0"     "0"   "0" "0"    "0"    "0"  "0"},
};
// clang-format on

class UpdateRuleTest : public MainFrameSelectionTest
{
protected:
    // Builds the page: the selected objects first, then one picture that is neither selected nor the
    // focus, drawn above them.
    void BuildPage(Page page)
    {
        // The first two cases return early because they select nothing. The others break out to
        // the shared code below, which selects whatever they have added.
        switch (page)
        {
        case Page::NoView:
            // This is a missing view, not an empty canvas. The caller puts the view back before it
            // builds the next row.
            theEnvParam.CurrentView = nullptr;
            return;
        case Page::Nothing:
            AddObject(KIND_PICTURE);
            Select({}, -1);
            return;
        case Page::WordArt:
            AddWordArt();
            break;
        case Page::CalendarItem:
            AddCalendar(true);
            break;
        case Page::CalendarNoItem:
            AddCalendar(false);
            break;
        case Page::ComicEditing:
            EditingComic = AddObject(KIND_CARTOON);
            // A fixture member, since the frame asks for the text after this method has returned.
            EditedComicText = &m_comicText;
            break;
        case Page::ComicShape:
            AddObject(KIND_CARTOON);
            break;
        case Page::Picture:
            AddObject(KIND_PICTURE);
            break;
        case Page::Shape:
            AddElement(std::make_unique<CShapeImage>(700));
            break;
        case Page::Shapes:
            AddElement(std::make_unique<CShapeImage>(700));
            // Next to a CShapeImage, a CShapeBlock is one of several shapes that can be combined.
            // Alone, as in the Compound case, it is the compound shape for which the break command
            // opens.
            AddElement(std::make_unique<CShapeBlock>());
            break;
        case Page::ShapeAndPicture:
            AddElement(std::make_unique<CShapeImage>(701));
            AddObject(KIND_PICTURE);
            break;
        case Page::Compound:
            AddElement(std::make_unique<CShapeBlock>());
            break;
        case Page::Group:
            AddElement(std::make_unique<CBlockImage>());
            break;
        case Page::DeletedFocus:
            // The object stays in Elements, selected and focused, with its flag set. Its row
            // expects clear to be enabled through the selection, but copy and the arrange
            // commands, which go by the focus object, to be disabled.
            AddObject(KIND_PICTURE)->Deleted = TRUE;
            break;
        }
        // Counted before the extra picture is added, so indexes 0 to selected - 1 are the row's
        // own objects. For Shapes the count is 2: indexes 0 and 1 get selected and the picture
        // becomes index 2.
        const int selected = m_canvas.Elements.GetSize();
        // Gives a lone selected object something above it. Without this picture it would be
        // topmost, and the rows that expect top 1 and bottom 0 would fail.
        AddObject(KIND_PICTURE);
        m_canvas.Selection.RemoveAll();
        for (int i = 0; i < selected; ++i)
            m_canvas.Selection.Add(static_cast<UINT>(i));
        m_canvas.FocusIndex = 0;
    }

    CArtfont m_comicText;
};

TEST_F(UpdateRuleTest, EnableStatesFollowTheSelection)
{
    // Fixed at 0 because fitting to the frame disables the crop and vertical alignment commands,
    // which the word art and calendar item rows expect to be enabled.
    theEnvParam.CurrentFitToFrame = 0;
    for (const RuleRow& row : RuleTable)
    {
        SCOPED_TRACE(row.Name);
        // One frame and canvas serve all rows, so the leavings of the previous row are undone
        // first, including the null view of NoView and the comic of ComicEditing.
        m_canvas.Elements.RemoveAll();
        m_canvas.ZOrder.RemoveAll();
        m_canvas.Selection.RemoveAll();
        m_canvas.FocusIndex = -1;
        theEnvParam.CurrentView = &m_view;
        EditingComic = nullptr;
        BuildPage(row.Selection);
        Frame().UpdateCommandUI();
        // Stops the test before the loop could index past a string that is shorter than the column
        // list. Both lengths are 20.
        ASSERT_EQ(std::strlen(row.Enabled), std::size(RuleColumns));
        for (size_t i = 0; i < std::size(RuleColumns); ++i)
        {
            const UINT id = RuleColumns[i];
            const bool expected = row.Enabled[i] == '1';
            RibbonElement* element = Find(id);
            // A command without a ribbon element has no shown state, so its update rule is asked
            // directly, and no answer counts as disabled.
            const bool enabled =
                element != nullptr ? element->IsEnabled() : Probe(id).EnabledSet().value_or(false);
            EXPECT_EQ(enabled, expected) << "command " << id;
            // The router has to agree with the shown state, so that a command can't run while its
            // control is greyed out.
            EXPECT_EQ(Frame().Router().IsEnabled(id), expected) << "command " << id << " when run";
        }
    }
}

TEST_F(UpdateRuleTest, FitToFrameSwitchesTheTextPathAndCropRules)
{
    AddWordArt();
    Select({0}, 0);
    theEnvParam.CurrentFitToFrame = 1;
    // In these checks the default is the opposite of the expected value, so a rule that gives no
    // answer fails the test instead of passing by chance.
    EXPECT_TRUE(Probe(IDC_ARTSHAPE).EnabledSet().value_or(false));
    EXPECT_FALSE(Probe(IDC_PHOTOCLIP).EnabledSet().value_or(true));
    EXPECT_FALSE(Probe(IDC_PHOTOCLIPSWITCH).EnabledSet().value_or(true));
    EXPECT_FALSE(Probe(IDC_TEXTALIGNMENT_MID).EnabledSet().value_or(true));
    EXPECT_EQ(Probe(IDC_AUTOADJUST).CheckSet().value_or(-1), 1);
    theEnvParam.CurrentFitToFrame = 0;
    EXPECT_FALSE(Probe(IDC_ARTSHAPE).EnabledSet().value_or(true));
    EXPECT_EQ(Probe(IDC_AUTOADJUST).CheckSet().value_or(-1), 0);
    // Fit to frame is 0 again, a state in which the table expects this command to be enabled for
    // word art, so the flag alone turns it off.
    m_canvas.MorphFlag = 1;
    EXPECT_FALSE(Probe(IDC_AUTOADJUST).EnabledSet().value_or(true)) << "not while glyphs are edited";
}

TEST_F(UpdateRuleTest, ChecksAndRadiosFollowTheSettings)
{
    CCalendarImage* calendar = AddCalendar(true);
    Select({0}, 0);
    theEnvParam.CurrentFitToFrame = 0;
    // In the order of WeekLayout 1 to 4, so layout n marks weeks[n - 1].
    const UINT weeks[] = {IDC_WEEK_SINGLE, IDC_WEEK_TWO, IDC_WEEK_THREE, IDC_WEEK_ALL};
    for (int layout = 1; layout <= 4; ++layout)
    {
        // The other settings flip with odd and even layouts. Layout 3 turns lunar, rulers and
        // inversion on and the grid off; layout 4 does the reverse. The grid runs against the rest
        // so that swapped fields would show.
        theEnvParam.CalendarParams.WeekLayout = layout;
        theEnvParam.CalendarParams.ShowLunar = layout % 2;
        theEnvParam.ShowRulers = layout % 2;
        theEnvParam.ShowGrid = 1 - layout % 2;
        calendar->Items[0]->ClipMode = layout % 2 ? 4 : 0;
        Frame().UpdateCommandUI();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Find(weeks[i])->IsRadio(), i == layout - 1) << layout;
        EXPECT_EQ(Find(IDC_SIMPLECALENDAR)->GetCheck(), layout % 2);
        EXPECT_EQ(Find(IDC_RULER)->GetCheck(), layout % 2);
        EXPECT_EQ(Find(IDC_GRID)->GetCheck(), 1 - layout % 2);
        EXPECT_EQ(Find(IDC_PHOTOCLIPSWITCH)->GetCheck(), layout % 2) << "the calendar item's inversion";
    }

    // Word art leaves the inversion mark as it was.
    m_canvas.Elements.RemoveAll();
    m_canvas.ZOrder.RemoveAll();
    // The last pass was layout 4, so the mark was already 0 and that value alone proves little.
    // The empty CheckSet below shows that the rule sets no check for word art.
    AddWordArt()->ClipMode = 0;
    Frame().UpdateCommandUI();
    EXPECT_EQ(Find(IDC_PHOTOCLIPSWITCH)->GetCheck(), 0) << "left from the last pass";
    EXPECT_FALSE(Probe(IDC_PHOTOCLIPSWITCH).CheckSet().has_value());
}

TEST_F(UpdateRuleTest, ArrangeOrderFollowsThePaintOrderAndTheBackdropFlag)
{
    // Later objects are painted above earlier ones, so index 1 is on top and index 0 at the
    // bottom.
    CRendImage* a = AddObject(KIND_PICTURE);
    AddObject(KIND_PICTURE);
    Select({1}, 1); // the topmost one
    EXPECT_FALSE(Frame().Router().IsEnabled(IDC_MOVETOP));
    EXPECT_FALSE(Frame().Router().IsEnabled(IDC_MOVEUP));
    EXPECT_TRUE(Frame().Router().IsEnabled(IDC_MOVEBOTTOM));
    EXPECT_TRUE(Frame().Router().IsEnabled(IDC_MOVEDOWN));
    m_canvas.Elements[1]->BackdropFlag = 1;
    EXPECT_TRUE(Frame().Router().IsEnabled(IDC_MOVETOP)) << "a backdrop can come forward";
    Select({0}, 0);
    EXPECT_TRUE(Frame().Router().IsEnabled(IDC_MOVEUP));
    EXPECT_FALSE(Frame().Router().IsEnabled(IDC_MOVEDOWN));
    // The other picture still lies above this one, so the deletion mark alone is what closes the
    // command.
    a->Deleted = TRUE;
    EXPECT_FALSE(Frame().Router().IsEnabled(IDC_MOVEUP));
}

TEST_F(UpdateRuleTest, ZoomUndoRedoAndPasteRules)
{
    // Level 1 can't be reduced, and level 6 can't be enlarged once its factor is 5. At 3.75 level
    // 6 can still grow, so the rule looks at the factor as well as the level.
    const struct
    {
        int Level;
        float Factor6;
        bool Reduce, Enlarge;
    } zooms[] = {
        {1, 5.0f, false, true}, {3, 5.0f, true, true}, {6, 5.0f, true, false}, {6, 3.75f, true, true}};
    for (const auto& z : zooms)
    {
        m_canvas.ZoomLevel = z.Level;
        theEnvParam.ZoomFactors[6] = z.Factor6;
        // The ids read the opposite way to their effect: IDC_ZOOMIN makes the page smaller and
        // IDC_ZOOMOUT makes it larger, as their ribbon labels say.
        EXPECT_EQ(Frame().Router().IsEnabled(IDC_ZOOMIN), z.Reduce) << z.Level << " " << z.Factor6;
        EXPECT_EQ(Frame().Router().IsEnabled(IDC_ZOOMOUT), z.Enlarge) << z.Level << " " << z.Factor6;
    }
    theEnvParam.CurrentView = nullptr;
    EXPECT_FALSE(Frame().Router().IsEnabled(IDC_ZOOMIN));
    EXPECT_FALSE(Frame().Router().IsEnabled(IDC_ZOOMOUT));

    // The current view is still null here, so undo and redo have to follow CanUndo and CanRedo
    // without one.
    for (int state : {0, 1})
    {
        theEnvParam.CanUndo = state;
        theEnvParam.CanRedo = 1 - state;
        Frame().UpdateCommandUI();
        EXPECT_EQ(Find(ID_EDIT_UNDO)->IsEnabled(), state == 1);
        EXPECT_EQ(Find(ID_EDIT_REDO)->IsEnabled(), state == 0);
    }

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"plain text"_s);
    EXPECT_FALSE(Frame().Router().IsEnabled(ID_EDIT_PASTE));
    // Allocated with new because setMimeData passes ownership to the clipboard; the test must not
    // delete it.
    auto* data = new QMimeData;
    data->setData(m_application.AlbumImageFormat, QByteArray("/tmp/~olepaste.tmp"));
    clipboard->setMimeData(data);
    EXPECT_TRUE(Frame().Router().IsEnabled(ID_EDIT_PASTE));
    // The clipboard outlives the test, and its content could otherwise enable paste in a later
    // one.
    clipboard->clear();
}

namespace
{
// The main view's stand-in with the canvas's text-editing state set by the test.
class TextEditingView : public DesignerView
{
public:
    // The frame's selection code asks the view, not the canvas, for this state, which is why the
    // test below needs both objects.
    int CanvasTextEditState() const override { return State; }
    int State = 0;
};
} // namespace

// With no query installed, the frame asks the comic itself: its part text counts as text only while the
// canvas edits it.
TEST(FrameSelectionTest, AComicsPartTextCountsWhileTheCanvasEditsIt)
{
    // The query is global and the fixture above installs a stub, so it is removed here in case
    // those tests ran first.
    SetComicEditedTextQuery(nullptr);
    CCanvasView canvas;
    TextEditingView view;
    view.CanvasView = &canvas;
    // Put back at the end, because view is a local object that the global pointer would outlive.
    DesignerView* saved = theEnvParam.CurrentView;
    theEnvParam.CurrentView = &view;

    auto comic = std::make_unique<CCartoonImage>();
    auto part = std::make_unique<CCartoonElement>();
    part->Text = std::make_unique<CArtfont>();
    // Taken before the part moves into the comic. Moving the owner leaves the text at the same
    // address, so the pointer can still be compared later.
    CArtfont* text = part->Text.get();
    comic->Parts.Add(std::move(part));
    // From here the comic itself is in text edit on part 0, so the null answer below comes from
    // the view's state 0 alone.
    comic->EditMode = CCartoonImage::EDIT_TEXT;
    comic->EditPart = 0;
    // Add returns the new index, 0 on this empty canvas, and the paint order has to name the same
    // index.
    canvas.FocusIndex = canvas.Elements.Add(std::move(comic));
    canvas.ZOrder.Add(0);

    EXPECT_EQ(FrameSelection::Of(&canvas).ComicText, nullptr);
    EXPECT_FALSE(FrameSelection::Of(&canvas).IsText());
    view.State = 1;
    EXPECT_EQ(FrameSelection::Of(&canvas).ComicText, text);
    EXPECT_TRUE(FrameSelection::Of(&canvas).IsText());
    theEnvParam.CurrentView = saved;
}
