// Calendar block format: the block's values written back into the calendar parameters, and the current
// style applied to the block or to its selected item.

#include "CalendarBlockTestSupport.h"

#include "Calendar/settings/DesignerView.h"

#include <gtest/gtest.h>

namespace
{

// Runs a calendar block's CopyFormat and ApplyFormat against the global theEnvParam, which holds
// the calendar parameters, current style, change flags and current view. CopyFormat goes from
// block to globals, so its tests build a block, put other values into the parameters and then look
// for the block's own. ApplyFormat goes the other way: the current style and flags are set first,
// then the block's style or the selected item is inspected. This view reports a settable text-edit
// state, 1 by default, which decides whether CopyFormat keeps the selected item or handles the
// whole block.
class EditingView : public DesignerView
{
public:
    int CanvasTextEditState() const override { return State; }
    int State = 1;
};

// A block built from parameters that differ from the defaults in every written-back field.
std::unique_ptr<CCalendarImage> BuildDistinctBlock()
{
    // A reference into the global parameters, not a copy. BuildContent(TRUE) below takes its
    // values from them, so every assignment has to come before that call.
    CalendarSettings& p = theEnvParam.CalendarParams;
    p.Year = 2012;
    p.Month = 1;
    p.WeekLayout = 1;
    p.ShowLunar = 1;
    p.TitleHeight = 41.0f;
    p.WeekdayHeight = 31.0f;
    p.DateHeight = 42.0f;
    p.DateWidth = 43.0f;
    p.SixthWeekMode = 2;
    p.MonthNameStyle = 2;
    p.WeekdayNameStyle = 1;
    p.GridStyle = 3;
    p.GridWidth = 2;
    p.GridColor = 0x0A0B0C;
    p.TitleAlign = 7;
    p.DateAlign = 2;
    p.LunarAlign = 0;
    p.CellVAlign = 2;
    p.TitleFill->FillType = 1;
    p.TitleFill->FillColor = 0x111111;
    p.WeekdayFill->FillColor = 0x222222;
    p.DateFill->FillTransparency = 33;
    p.SundayColor = 0x000001;
    p.SaturdayColor = 0x000002;
    p.HolidayColor = 0x000003;
    p.TitleColor = 0x000004;
    p.WeekdayColor = 0x000005;
    p.DateColor = 0x000006;
    p.TitleFace = "黑体";
    p.WeekdayFace = "楷体";
    p.DateFace = "仿宋体";
    p.LunarFace = "新宋体";
    p.TitleSize = 31;
    p.WeekdaySize = 18;
    p.DateSize = 23;
    p.LunarSize = 13;
    p.Bold[1] = 1;
    p.Italic[3] = 1;
    p.LunarOwnLine = 1;
    p.Horizontal = 0;
    p.MonthPrefix = "##";
    p.MonthSuffix = "#x";
    auto block = std::make_unique<CCalendarImage>();
    block->BuildContent(TRUE);
    return block;
}

TEST_F(CalendarBlockTest, CopyFormatWritesTheBlockBackIntoTheParameters)
{
    auto block = BuildDistinctBlock();
    // A second title line in its own style.
    block->Items[0]->Text += "\r\nsub";
    CFontstyle* sub = block->Items[0]->GetCharStyle(1, 0);
    sub->SetFaceName("宋体");
    sub->LogFont.lfHeight = 19;
    // New cells carry one alignment; the first with two gives the date, lunar and vertical alignments.
    block->Items[9]->LineAligns.Add(6);

    // Wipes what BuildDistinctBlock put into the globals. Without this the checks below would pass
    // even if CopyFormat wrote nothing.
    theEnvParam.SetCalendarDefaults();
    P().Month = 7;
    P().Year = 1999;
    block->CopyFormat();

    const CalendarSettings& p = P();
    EXPECT_EQ(p.Month, 1);
    EXPECT_EQ(p.Year, 2012);
    EXPECT_FLOAT_EQ(p.TitleHeight, 41.0f);
    EXPECT_FLOAT_EQ(p.WeekdayHeight, 31.0f);
    EXPECT_FLOAT_EQ(p.DateHeight, 42.0f);
    EXPECT_FLOAT_EQ(p.DateWidth, 43.0f);
    EXPECT_EQ(p.ShowLunar, 1);
    EXPECT_EQ(p.SixthWeekMode, 2);
    EXPECT_EQ(p.MonthNameStyle, 2);
    EXPECT_EQ(p.WeekdayNameStyle, 1);
    EXPECT_EQ(p.GridStyle, 3);
    EXPECT_EQ(p.GridWidth, 2);
    EXPECT_EQ(p.GridColor, 0x0A0B0Cu);
    EXPECT_EQ(p.TitleAlign, 7);
    EXPECT_EQ(p.DateAlign, 2);
    EXPECT_EQ(p.LunarAlign, 0);
    EXPECT_EQ(p.CellVAlign, 2);
    EXPECT_EQ(p.TitleFill->FillType, 1);
    EXPECT_EQ(p.TitleFill->FillColor, 0x111111u);
    EXPECT_EQ(p.WeekdayFill->FillColor, 0x222222u);
    EXPECT_EQ(p.DateFill->FillTransparency, 33);
    EXPECT_EQ(p.SundayColor, 0x000001u);
    EXPECT_EQ(p.SaturdayColor, 0x000002u);
    EXPECT_EQ(p.HolidayColor, 0x000003u);
    EXPECT_EQ(p.TitleColor, 0x000004u);
    EXPECT_EQ(p.WeekdayColor, 0x000005u);
    EXPECT_EQ(p.DateColor, 0x000006u);
    EXPECT_EQ(p.TitleFace, "黑体");
    EXPECT_EQ(p.WeekdayFace, "楷体");
    EXPECT_EQ(p.DateFace, "仿宋体");
    EXPECT_EQ(p.LunarFace, "新宋体");
    EXPECT_EQ(p.TitleSubFace, "宋体");
    EXPECT_EQ(p.TitleSize, 31);
    EXPECT_EQ(p.WeekdaySize, 18);
    EXPECT_EQ(p.DateSize, 23);
    EXPECT_EQ(p.LunarSize, 13);
    EXPECT_EQ(p.TitleSubSize, 19);
    EXPECT_EQ(p.Bold[1], 1);
    EXPECT_EQ(p.Italic[3], 1);
    EXPECT_EQ(p.LunarOwnLine, 1);
    EXPECT_EQ(p.Horizontal, 0);
    EXPECT_EQ(p.MonthPrefix, "##");
    EXPECT_EQ(p.MonthSuffix, "#x");
    // The fills are copies, not the block's own.
    EXPECT_NE(p.TitleFill.get(), &block->TitleFill);

    // The block's own format went into the current style, created for a block that had none.
    ASSERT_EQ(block->Styles.GetSize(), 1);
    EXPECT_EQ(block->Styles[0]->FillType, -1);
    EXPECT_EQ(block->Styles[0]->LineStyle, 5);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillType, -1);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, 0xFFFFFFu);
}

TEST_F(CalendarBlockTest, CopyFormatTakesEachColourFromTheFirstCellOfItsKind)
{
    auto block = Build(2012, 1, 1, 1);
    // The cell kinds and the parameter each one feeds: ITEM_DAY gives DateColor, ITEM_DAY + 1
    // SundayColor and ITEM_DAY + 3 HolidayColor.
    const struct
    {
        int kind;
        COLORREF color;
    } kinds[] = {{ITEM_DAY, 0x0000A0}, {ITEM_DAY + 1, 0x0000A1}, {ITEM_DAY + 3, 0x0000A3}};
    for (const auto& k : kinds)
    {
        // Starts afresh for each kind. Items are walked in index order, so the first match is the
        // lowest index; 0x777777 in a parameter would mean a later cell had overwritten it.
        bool first = true;
        for (const auto& cell : block->Items)
            if (cell->ItemKind == k.kind)
            {
                // Only the first cell of each kind counts; later ones get another colour.
                cell->GetCharStyle(0, 0)->FillColor = first ? k.color : 0x777777;
                first = false;
            }
    }
    block->CopyFormat();
    EXPECT_EQ(P().DateColor, 0x0000A0u);
    EXPECT_EQ(P().SundayColor, 0x0000A1u);
    EXPECT_EQ(P().HolidayColor, 0x0000A3u);
}

TEST_F(CalendarBlockTest, CopyFormatWritesBackTheShortestMonthButNotAShorterBlock)
{
    // February 2015 starts on a Sunday and has 28 days: the fewest items a month has. A block that lost
    // an item is not a whole month and writes nothing back.
    const struct
    {
        // Items taken off the end before the call; the other fields are the parameters expected
        // after it. With 0 removed the block's February 2015 and its colour arrive, with 1 removed
        // the September 2026 values set below stay.
        int Removed;
        int Month, Year;
        COLORREF DateColor;
    } cases[] = {{0, 2, 2015, 0x654321}, {1, 9, 2026, 0x123456}};
    for (const auto& c : cases)
    {
        auto block = Build(2015, 2);
        // One title, seven headers and 28 days, with no blank cells before the first day.
        ASSERT_EQ(block->Items.GetSize(), 36);
        // Taking items from the end leaves the indices before them unchanged, so item 9 can still
        // be coloured below.
        for (int i = 0; i < c.Removed; ++i)
            block->Items.RemoveAt(block->Items.GetUpperBound());
        // Set after the build, so the block stands for February 2015 while the parameters hold
        // something else.
        P().Month = 9;
        P().Year = 2026;
        P().DateColor = 0x123456;
        // Item 8 is Sunday the 1st and counts as a Sunday cell; item 9, Monday the 2nd, is the
        // first ordinary day and so the source of DateColor.
        block->Items[9]->GetCharStyle(0, 0)->FillColor = 0x654321;
        block->CopyFormat();
        EXPECT_EQ(P().Month, c.Month) << c.Removed;
        EXPECT_EQ(P().Year, c.Year) << c.Removed;
        EXPECT_EQ(P().DateColor, c.DateColor) << c.Removed;
    }
}

TEST_F(CalendarBlockTest, CopyFormatWithoutTextEditingForgetsTheSelectedItem)
{
    auto block = Build(2012, 1);
    // Gives the block a format of its own, so the colour found in the current style at the end
    // must have been copied from it.
    block->Styles.Add(std::make_unique<CFontstyle>());
    block->Styles[0]->FillColor = 0x3456;
    block->SelectedItem = 10;

    EditingView view;
    // State 0 means no text is being edited, so the selection of item 10 is dropped and the
    // block's format is used.
    view.State = 0;
    theEnvParam.CurrentView = &view;
    block->CopyFormat();
    EXPECT_EQ(block->SelectedItem, -1);
    EXPECT_EQ(theEnvParam.CurrentStyle->FillColor, 0x3456u);
}

TEST_F(CalendarBlockTest, CopyFormatWhileEditingAnItemLeavesTheParametersAlone)
{
    auto block = Build(2012, 1);
    block->SelectedItem = 10;
    EditingView view;
    theEnvParam.CurrentView = &view;
    // The block was built for January, so a 4 that survives the call shows that no write-back took
    // place.
    P().Month = 4;
    block->CopyFormat();
    EXPECT_EQ(block->SelectedItem, 10);
    EXPECT_EQ(P().Month, 4);
    EXPECT_EQ(block->Styles.GetSize(), 0);
}

TEST_F(CalendarBlockTest, ApplyFormatTakesTheFlaggedFieldsIntoTheBlockFormat)
{
    auto block = Build(2012, 1);
    // Cleared after the build, so that a set mark at the end can only come from ApplyFormat.
    block->Dirty = FALSE;
    CFontstyle& current = *theEnvParam.CurrentStyle;
    current.FillType = 1;
    current.FillColor = 0x00FF00;
    current.LineColor = 0x0000FF;
    current.LineWidth = 7.0f;
    current.ShadowColor = 0x333333;
    current.ShadowOffsetX = 9.0f;
    current.CharSpacing = 55;
    current.FillTransparency = 40; // part of the fill group
    theEnvParam.FillChanged = 1;
    theEnvParam.LineColorChanged = 1;
    theEnvParam.ShadowColorChanged = 1;
    // No alignment is checked afterwards; the flag is raised so that the loop at the end can see
    // it cleared.
    theEnvParam.AlignChanged = 1;
    block->ApplyFormat(TRUE);

    ASSERT_EQ(block->Styles.GetSize(), 1);
    const CFontstyle* style = block->Styles[0];
    EXPECT_EQ(style->FillType, 1);
    EXPECT_EQ(style->FillColor, 0x00FF00u);
    EXPECT_EQ(style->LineColor, 0x0000FFu);
    EXPECT_EQ(style->ShadowColor, 0x333333u);
    // Unflagged fields keep the defaults.
    EXPECT_FLOAT_EQ(style->LineWidth, 1.0f);
    EXPECT_FLOAT_EQ(style->ShadowOffsetX, 5.0f);
    EXPECT_EQ(style->CharSpacing, 20);
    EXPECT_EQ(style->FillTransparency, 40);
    EXPECT_TRUE(block->Dirty);
    // The flags are requests for one call. If one stayed set, the next ApplyFormat would apply the
    // same group again.
    for (int* flag : {&theEnvParam.AlignChanged, &theEnvParam.FillChanged, &theEnvParam.LineColorChanged,
                      &theEnvParam.ShadowColorChanged, &theEnvParam.SameHeightChanged})
        EXPECT_EQ(*flag, 0);
    EXPECT_EQ(block->ShapeId, -1);
}

TEST_F(CalendarBlockTest, ApplyFormatTurnsOnTheOutlineAndShadowThatGetAColour)
{
    const struct
    {
        // Line style 5 and shadow type 0 are the "off" values: a new colour turns them into 0 and
        // 1. The second case has both already on, and its 2 and 3 must survive.
        int lineStyle;
        int shadowType;
        int lineStyleAfter;
        int shadowTypeAfter;
    } cases[] = {{5, 0, 0, 1}, {2, 3, 2, 3}};
    for (const auto& c : cases)
    {
        auto block = Build(2012, 1);
        block->Styles.Add(std::make_unique<CFontstyle>());
        block->Styles[0]->LineStyle = c.lineStyle;
        block->Styles[0]->ShadowType = c.shadowType;
        // Raised on every pass, because ApplyFormat clears the flags it has handled.
        theEnvParam.LineColorChanged = 1;
        theEnvParam.ShadowColorChanged = 1;
        block->ApplyFormat(FALSE);
        EXPECT_EQ(block->Styles[0]->LineStyle, c.lineStyleAfter);
        EXPECT_EQ(block->Styles[0]->ShadowType, c.shadowTypeAfter);
    }
}

TEST_F(CalendarBlockTest, ApplyFormatWithASelectedItemGoesToTheItem)
{
    auto block = Build(2012, 1);
    block->SelectedItem = 12;
    // Cleared first, so the mark checked below shows that the fill change reached item 12. The
    // block starts without any style, and an empty Styles afterwards shows the change did not go
    // there as well.
    block->Items[12]->Dirty = FALSE;
    theEnvParam.FillChanged = 1;
    block->ApplyFormat(FALSE);
    EXPECT_TRUE(block->Items[12]->Dirty);
    EXPECT_EQ(block->Styles.GetSize(), 0) << "the block's own format is untouched";
}

} // namespace
