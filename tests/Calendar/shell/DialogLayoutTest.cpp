// Every dialog of the designer, opened headless in each of its looks: no two visible controls overlap,
// and every control lies inside the window or page that holds it. A group box frames its controls: those
// lie inside it, which is no overlap.

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CAboutDlg.h"
#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"
#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"
#include "Calendar/shell/dialogs/CCanvasAttr.h"
#include "Calendar/shell/dialogs/CColorMenu.h"
#include "Calendar/shell/dialogs/CFillmodeSet.h"
#include "Calendar/shell/dialogs/CLinetypeMenu.h"
#include "Calendar/shell/dialogs/CSetfontLeading.h"
#include "tests/platform/ui/RibbonTestSupport.h"

#include <QGroupBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// Names a widget for the failure messages. The label is added only for buttons that have text;
// other controls show their class and place alone. The position is relative to the parent, the
// same coordinates CheckControls compares in, so the printed numbers can be checked by hand.
std::string Describe(const QWidget* widget)
{
    const QRect r = widget->geometry();
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty())
        text += QStringLiteral(" \"") + button->text() + QStringLiteral("\"");
    return text.toStdString() + " at (" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " +
           std::to_string(r.width()) + " x " + std::to_string(r.height());
}

// Windows and pages whose children are laid out by the designer's code, not by a Qt control of its own.
bool HoldsControls(const QWidget* widget)
{
    // dynamic_cast asks the C++ type itself, so it also works for a page class that has no
    // meta-object of its own. A control for which this returns false is still checked as one
    // rectangle, but its inner widgets are not looked at.
    return widget->isWindow() || qobject_cast<const QGroupBox*>(widget) ||
           dynamic_cast<const FillEffectsPage*>(widget);
}

// Checks the visible children of a window, page or group box against each other and against their
// holder, then the children of the pages and group boxes among them.
void CheckControls(const QWidget* holder, const std::string& where)
{
    // isVisible() is true only once the ancestors are shown as well, so the dialog must be on
    // screen before this runs. On a hidden dialog the list would stay empty and the check would
    // pass without having compared anything.
    std::vector<const QWidget*> controls;
    // Direct children only: their geometries share the holder's coordinates, while those of
    // grandchildren are relative to another parent and could not be compared.
    for (const QWidget* child : holder->findChildren<const QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible())
            controls.push_back(child);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const QWidget* a = controls[i];
        // The holder's rect starts at (0, 0) and touching its edge is allowed. In a holder 200
        // wide, a control at x 150 may be 50 wide, its last pixel being 199; at 51 it fails.
        EXPECT_TRUE(holder->rect().contains(a->geometry()))
            << where << ": " << Describe(a) << " lies outside its holder of " << holder->width() << " x "
            << holder->height();
        // Starting after i compares each pair once and never a control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            const QWidget* b = controls[j];
            // Here the group box is a sibling of the controls it surrounds, not their parent. Only
            // a control wholly inside the box is excused; one that sticks out across the frame
            // goes on to the overlap check and fails there.
            const auto frames = [](const QWidget* box, const QWidget* inner)
            { return qobject_cast<const QGroupBox*>(box) && box->geometry().contains(inner->geometry()); };
            if (frames(a, b) || frames(b, a))
                continue;
            // Neighbours may touch: a control at x 10 with width 20 covers pixels 10 to 29, so the
            // next one may start at x 30.
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << where << ": " << Describe(a) << " overlaps " << Describe(b);
        }
        if (HoldsControls(a))
            CheckControls(a, where + " / " + a->metaObject()->className());
    }
}

// One look of one dialog. Nothing is built until open is called, so the settings a look needs are
// written just before its own dialog is made.
struct DialogCase
{
    const char* name;
    // Opens the dialog as its command does, up to the modal loop.
    std::function<std::unique_ptr<QWidget>()> open;
};

// The mode is set before OnInitDialog, which would otherwise run with the mode the constructor
// left.
std::unique_ptr<QWidget> FormatDialog(int mode)
{
    auto dialog = std::make_unique<CArtfontstylesetDlg>();
    dialog->Mode = mode;
    dialog->OnInitDialog();
    return dialog;
}

// Writes the fill into the shared current style before the dialog exists, so that both its
// constructor and OnInitDialog meet these values. The fixture puts the style back afterwards.
std::unique_ptr<QWidget> FillEffects(int fillType, int colorMode)
{
    theEnvParam.CurrentStyle->FillType = fillType;
    theEnvParam.CurrentStyle->GradientColorMode = colorMode;
    auto dialog = std::make_unique<CFillmodeSet>();
    dialog->OnInitDialog();
    return dialog;
}

// With everything off, the fourth flag alone stays on. The two heights come to 244 + 28 = 272 and
// 56 + 28 = 84.
std::unique_ptr<QWidget> Palette(bool everything)
{
    auto palette = std::make_unique<CColorMenu>();
    const int all[5] = {1, 1, 1, 1, 1};
    const int fewest[5] = {0, 0, 0, 1, 0};
    const CString captions[3] = {CString("无填充颜色"), CString("其它颜色..."), CString("填充效果...")};
    palette->SetOptions(everything ? all : fewest, captions, RGB(0, 0, 0), COLORTARGET_FILL);
    palette->Create(nullptr);
    // The heights the owners give, with the recent colours the test sets.
    palette->ShowAt(QPoint(0, 0), CColorMenu::Width, everything ? 244 + 28 : 56 + 28);
    return palette;
}

std::unique_ptr<QWidget> LineStyles()
{
    auto popup = std::make_unique<CLinetypeMenu>();
    popup->Create(nullptr);
    popup->ShowAt(QPoint(0, 0), CLinetypeMenu::Width, CLinetypeMenu::Height);
    return popup;
}

// Keeps the global settings that the cases overwrite and restores them after the test, so that
// tests run later in the same process do not inherit them.
class DialogLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is created.
        TestApp();
        m_savedStyle.Copy(*theEnvParam.CurrentStyle);
    }
    void TearDown() override
    {
        theEnvParam.CurrentStyle->Copy(m_savedStyle);
        theEnvParam.RecentColorCount = m_savedRecentCount;
    }

private:
    CFontstyle m_savedStyle;
    // Read when the fixture is constructed, which is before the test body sets its own count.
    int m_savedRecentCount = theEnvParam.RecentColorCount;
};
} // namespace

TEST_F(DialogLayoutTest, ControlsNeitherOverlapNorLeaveTheirDialog)
{
    // Set before the loop, since the palettes are opened there with a height that counts on recent
    // colours being present.
    theEnvParam.RecentColorCount = 3;
    const DialogCase cases[] = {
        {"设置艺术字格式", [] { return FormatDialog(CArtfontstylesetDlg::ModeWordArt); }},
        {"设置艺术字背景格式", [] { return FormatDialog(CArtfontstylesetDlg::ModeBackground); }},
        {"设置图形格式", [] { return FormatDialog(CArtfontstylesetDlg::ModeShape); }},
        {"字间距与行间距设置",
         []
         {
             auto dialog = std::make_unique<CSetfontLeading>();
             dialog->OnInitDialog();
             return std::unique_ptr<QWidget>(std::move(dialog));
         }},
        {"画布属性设置",
         []
         {
             auto dialog = std::make_unique<CCanvasAttr>();
             dialog->Width = 290.0f;
             dialog->Height = 210.0f;
             dialog->Resolution = 300.0f;
             dialog->OnInitDialog();
             return std::unique_ptr<QWidget>(std::move(dialog));
         }},
        {"日历参数设定",
         []
         {
             auto dialog = std::make_unique<CCalendarSetupDlg>();
             dialog->OnInitDialog();
             return std::unique_ptr<QWidget>(std::move(dialog));
         }},
        {"填充效果: 渐变, 单色", [] { return FillEffects(2, 1); }},
        {"填充效果: 渐变, 双色", [] { return FillEffects(2, 2); }},
        {"填充效果: 渐变, 预设", [] { return FillEffects(2, 3); }},
        {"填充效果: 纹理", [] { return FillEffects(3, 1); }},
        {"填充效果: 图案", [] { return FillEffects(4, 1); }},
        {"联系我们", [] { return std::unique_ptr<QWidget>(std::make_unique<CAboutDlg>()); }},
        {"colour palette, every part", [] { return Palette(true); }},
        {"colour palette, fewest parts", [] { return Palette(false); }},
        {"line styles", [] { return LineStyles(); }},
    };
    for (const DialogCase& c : cases)
    {
        // Passing through CString and QString turns the narrow literal into UTF-8 for the
        // messages.
        const std::string name = ToQString(CString(c.name)).toStdString();
        SCOPED_TRACE(name);
        // Destroyed at the end of each pass, so one look is gone before the next opens.
        const std::unique_ptr<QWidget> dialog = c.open();
        dialog->show();
        // A window that never appears ends the whole test here, whereas layout failures are only
        // recorded and the remaining dialogs still get checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        CheckControls(dialog.get(), name);
    }
}
