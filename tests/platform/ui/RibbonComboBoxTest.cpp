#include "platform/ui/RibbonComboBox.h"

#include "RibbonTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace
{

struct Notice
{
    CommandCode Code;
    int Selection;
    QString Text;
    bool operator==(const Notice&) const = default;
};

// Opens the list and picks an item with the keyboard (a click right after opening is taken for the
// release of the opening click and ignored).
void PickListItem(QComboBox* combo, int index)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    for (int i = std::max(0, combo->currentIndex()); i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
}

} // namespace

// A pick reports the item; text typed and confirmed reports the text with no item selected; code that
// selects or sets text reports nothing.
TEST_F(RibbonTest, ComboReportsPicksAndTypedText)
{
    auto* month = Find<RibbonComboBox>(35231);
    auto* size = Find<RibbonComboBox>(1413);
    ASSERT_NE(month, nullptr);
    ASSERT_NE(size, nullptr);
    std::vector<Notice> notices;
    Frame().OnCommandRange(35231, 35231,
                           [&](const CommandEvent& e) {
                               notices.push_back({e.Code, month->GetCurSel(), month->GetEditText()});
                           });
    Frame().OnCommandRange(1413, 1413,
                           [&](const CommandEvent& e) {
                               notices.push_back({e.Code, size->GetCurSel(), size->GetEditText()});
                           });
    WaitForIdlePass();

    month->SelectItem(0); // by code: no notice
    PickListItem(month->ComboBox(), 2);
    EXPECT_EQ(notices, (std::vector<Notice>{{CommandCode::SelectionChanged, 2, u"3月"_s}}));

    notices.clear();
    // Keys reach the combo box, which passes them to its edit part.
    QComboBox* combo = size->ComboBox();
    QLineEdit* edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(combo, u"15"_s);
    QTest::keyClick(combo, Qt::Key_Return);
    // Typing an item's text picks that item.
    edit->selectAll();
    QTest::keyClicks(combo, u"12"_s);
    QTest::keyClick(combo, Qt::Key_Return);
    // Typing a prefix of an item is not completed to it.
    edit->selectAll();
    QTest::keyClicks(combo, u"1"_s);
    QTest::keyClick(combo, Qt::Key_Enter);
    EXPECT_EQ(notices, (std::vector<Notice>{{CommandCode::TextEntered, -1, u"15"_s},
                                            {CommandCode::SelectionChanged, 2, u"12"_s},
                                            {CommandCode::TextEntered, -1, u"1"_s}}));

    notices.clear();
    size->SelectItem(u"10"_s);
    size->SetEditText(u"33"_s);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(size->GetCurSel(), 1);
    EXPECT_FALSE(size->SelectItem(u"99"_s));
    EXPECT_EQ(size->GetCurSel(), -1);
}

// The font combo lists the scalable families with the designer's aliases, so "宋体" is offered.
TEST_F(RibbonTest, FontComboOffersAliases)
{
    auto* fonts = Find<RibbonComboBox>(1412);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->GetKind(), RibbonKind::FontComboBox);
    EXPECT_GE(fonts->FindItem(u"宋体"_s), 0);
    EXPECT_GE(fonts->FindItem(u"黑体"_s), 0);
    EXPECT_TRUE(fonts->SelectItem(u"宋体"_s));
    EXPECT_EQ(fonts->GetEditText(), u"宋体"_s);
    // The edit part is as wide as the layout asks, beside the arrow.
    EXPECT_GE(fonts->ComboBox()->width(), 108);
}
