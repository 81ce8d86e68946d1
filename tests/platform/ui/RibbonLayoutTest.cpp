/*
 * Checks how a layout is parsed and how the elements built from it are found and described. The
 * plain tests load a RibbonLayout directly and need no window, while the fixture tests query a
 * live frame and its bar. Parsing is tested both ways: a complete layout must yield the expected
 * definitions, and damaged text must fail with an error message.
 */
#include "platform/ui/RibbonLayout.h"

#include "RibbonTestSupport.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

TEST(RibbonLayoutTest, ReadsEveryPartOfTheTestLayout)
{
    RibbonLayout layout;
    ASSERT_TRUE(layout.Load(TestLayoutPath)) << layout.ErrorText().toStdString();
    EXPECT_EQ(layout.Application.Label, u"文件"_s);
    EXPECT_EQ(layout.Application.KeyTip, u"F"_s);
    // A wrong count stops the test here, because index 3 is read next and would be out of range.
    // Reads through value(0) need no such guard: on an empty list they give a default entry, and
    // the comparison fails.
    ASSERT_EQ(layout.Application.Items.size(), 4);
    EXPECT_EQ(layout.Application.Items[3].Items.size(), 3); // the print item's label and two sub-items
    EXPECT_EQ(layout.Application.BottomItems.value(0).Id, 57665u);
    EXPECT_TRUE(layout.Application.HasRecentList);
    EXPECT_EQ(layout.Application.RecentWidth, 300);
    EXPECT_EQ(layout.QuickAccess.size(), 5);
    EXPECT_FALSE(layout.QuickAccess[3].Shown);
    ASSERT_EQ(layout.Tabs.size(), 2);
    EXPECT_EQ(layout.Tabs[0].Panels.size(), 5);

    const RibbonElementDef* gallery = layout.FindElement(35270);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->Kind, RibbonKind::Gallery);
    EXPECT_EQ(gallery->IconGroups.size(), 2);
    EXPECT_EQ(gallery->Items.value(0).Id, 35273u);
    const RibbonElementDef* combo = layout.FindElement(35231);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Width, 40);
    EXPECT_FALSE(combo->Editable);
    EXPECT_EQ(combo->Items.size(), 3);
    EXPECT_EQ(layout.FindElement(35241)->Label, u"左对齐(&L)"_s); // a menu item, found by its id
    EXPECT_EQ(layout.FindElement(9999), nullptr);

    ASSERT_EQ(layout.StatusBar.size(), 7);
    const RibbonStatusDef& slider = layout.StatusBar[6];
    EXPECT_EQ(slider.Kind, RibbonStatusKind::Slider);
    EXPECT_TRUE(slider.RightSide);
    EXPECT_EQ(slider.Maximum, 50);
    EXPECT_TRUE(slider.ZoomButtons);
}

TEST(RibbonLayoutTest, RefusesDamagedLayouts)
{
    // In order: no text, an unknown element kind, an unclosed element, a wrong root, a slider
    // whose maximum 0 is below its minimum 10, and a button placed directly in a tab. Several are
    // well-formed XML, so the loader has to check content as well as syntax.
    const char* const damaged[] = {
        "",
        "<ribbon><tab label='x'><panel><element kind='wheel'/></panel></tab></ribbon>",
        "<ribbon><tab label='x'><panel><element id='1'></panel></tab></ribbon>",
        "<notaribbon/>",
        "<ribbon><statusbar><slider min='10' max='0'/></statusbar></ribbon>",
        "<ribbon><tab><button/></tab></ribbon>",
    };
    for (const char* text : damaged)
    {
        // A new layout for each text, so an error message left by an earlier row cannot satisfy
        // the checks.
        RibbonLayout layout;
        EXPECT_FALSE(layout.LoadFromText(QByteArray(text))) << text;
        EXPECT_FALSE(layout.ErrorText().isEmpty()) << text;
        // Holds even where a tab was opened before the fault, as in the second row: a failed load
        // leaves no partial tabs.
        EXPECT_TRUE(layout.Tabs.isEmpty()) << text;
    }
    // Menus nested without end are refused rather than followed.
    QByteArray deep = "<ribbon><tab><panel>";
    for (int i = 0; i < 50; ++i)
        deep += "<element id='1'>";
    // Closing all 50 elements keeps the XML well formed, so the refusal cannot come from a syntax
    // error.
    for (int i = 0; i < 50; ++i)
        deep += "</element>";
    deep += "</panel></tab></ribbon>";
    RibbonLayout layout;
    EXPECT_FALSE(layout.LoadFromText(deep));
}

// Lookup answers null for an id the layout lacks, and a quick-access command without an element is
// left out of the bar.
TEST_F(RibbonTest, LookupFindsElementsAndSkipsMissingOnes)
{
    // The ids come from different places, among them the application menu's bottom row (57665), a
    // gallery's sub-items (35273) and the status bar (120, 125), so the frame's lookup must reach
    // beyond the panels.
    const struct
    {
        UINT Id;
        RibbonKind Kind;
    } present[] = {
        {57637, RibbonKind::Button},      {32810, RibbonKind::Gallery},  {35231, RibbonKind::ComboBox},
        {1412, RibbonKind::FontComboBox}, {35239, RibbonKind::CheckBox}, {32807, RibbonKind::Button},
        {35242, RibbonKind::Button},      {57665, RibbonKind::Button},   {120, RibbonKind::StatusPane},
        {125, RibbonKind::Slider},        {33000, RibbonKind::Button},   {35273, RibbonKind::Button}};
    for (const auto& entry : present)
    {
        RibbonElement* element = Frame().FindByID(entry.Id);
        ASSERT_NE(element, nullptr) << entry.Id;
        EXPECT_EQ(element->GetID(), entry.Id);
        EXPECT_EQ(element->GetKind(), entry.Kind) << entry.Id;
    }
    EXPECT_EQ(Frame().FindByID(9999), nullptr);
    EXPECT_EQ(Frame().FindByID(0), nullptr);
    EXPECT_EQ(Frame().FindByID(4242), nullptr);
    // Commands that start hidden are listed too, such as 57644.
    EXPECT_EQ(Bar().GetQuickAccessCommands(), (QList<UINT>{1003, 1004, 57643, 57644}));

    // The quick-access bar holds its own copies: undo appears twice.
    EXPECT_EQ(Bar().FindAllByID(57643).size(), 2);
}

TEST_F(RibbonTest, TooltipShowsLabelAndDescription)
{
    RibbonElement* paste = Find(57637);
    ASSERT_NE(paste, nullptr);
    const QString tip = paste->Widget()->toolTip();
    EXPECT_TRUE(tip.contains(u"<b>粘贴</b>"_s)) << tip.toStdString();
    EXPECT_TRUE(tip.contains(u"粘贴剪贴板上的内容。"_s));
    EXPECT_TRUE(tip.contains(u"width=\"200\""_s));
    // Without a tooltip text the label is the title, without its mnemonic.
    RibbonElement* item = Find(35241);
    ASSERT_NE(item, nullptr);
    // The layout's label is "左对齐(&L)": the whole "(&L)" goes, not just the ampersand.
    EXPECT_TRUE(item->ToolTipHtml().contains(u"<b>左对齐</b>"_s)) << item->ToolTipHtml().toStdString();
}
