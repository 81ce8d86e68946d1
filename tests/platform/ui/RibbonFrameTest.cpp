#include "platform/ui/RibbonFrame.h"

#include "platform/system/AppProfile.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonCheckBox.h"
#include "platform/ui/RibbonKeyTips.h"

#include "RibbonTestSupport.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// Clicks a button's drop-down arrow; the menu runs modally, so what the test does in it is queued first.
void OpenMenuAndRun(QToolButton* button, std::function<void(QMenu*)> inside)
{
    QMenu* menu = button->menu();
    QTimer::singleShot(0, menu,
                       [menu, inside]
                       {
                           inside(menu);
                           menu->close();
                       });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
}

QAction* ActionOf(RibbonElement* element)
{
    return element != nullptr ? element->Action() : nullptr;
}

} // namespace

// A command goes to the first receiver with a handler: active view, document, frame, application.
TEST_F(RibbonTest, RoutingOrderIsViewDocumentFrameApplication)
{
    const struct
    {
        bool View, Document, Frame, Application;
        const char* Expected;
    } cases[] = {
        {true, true, true, true, "view"},    {false, true, true, true, "document"},
        {false, false, true, true, "frame"}, {false, false, false, true, "application"},
        {true, false, false, true, "view"},  {false, false, false, false, ""},
    };
    for (const auto& row : cases)
    {
        m_frame = MakeFrame();
        std::string reached;
        CommandTarget view, document, application;
        const auto handle = [&reached](CommandTarget& target, const char* name)
        { target.OnCommand(57635, [&reached, name] { reached += name; }); };
        if (row.View)
            handle(view, "view");
        if (row.Document)
            handle(document, "document");
        if (row.Frame)
            handle(Frame(), "frame");
        if (row.Application)
            handle(application, "application");
        Frame().Router().SetTarget(CommandRouter::View, &view);
        Frame().Router().SetTarget(CommandRouter::Document, &document);
        Frame().Router().SetTarget(CommandRouter::Application, &application);
        WaitForIdlePass();

        auto* cut = Find<RibbonButton>(57635);
        ASSERT_NE(cut, nullptr);
        // Without any handler the idle pass has disabled the button.
        EXPECT_EQ(cut->Button()->isEnabled(), std::string(row.Expected) != "");
        QTest::mouseClick(cut->Button(), Qt::LeftButton);
        EXPECT_EQ(reached, row.Expected);
        m_frame.reset();
    }
}

// A command that its update rule disables is refused from every source, even while its widget still
// shows it enabled (no idle pass has run since the rule changed its mind).
TEST_F(RibbonTest, DisabledCommandIsRefusedFromEverySource)
{
    Frame().AddAccelerator(QKeySequence(u"Ctrl+V"_s), 57637);
    const struct
    {
        const char* Source;
        UINT Id;
        CommandSource Expected;
        std::function<void(RibbonTest&)> Invoke;
    } cases[] = {
        {"click", 57637, CommandSource::Click,
         [](RibbonTest& t) { QTest::mouseClick(t.Find<RibbonButton>(57637)->Button(), Qt::LeftButton); }},
        {"key tip", 57637, CommandSource::KeyTip,
         [](RibbonTest& t)
         {
             QTest::keyClick(&t.Frame(), Qt::Key_Alt);
             QTest::keyClick(&t.Frame(), Qt::Key_H);
             QTest::keyClick(&t.Frame(), Qt::Key_V);
         }},
        {"quick-access bar", 57643, CommandSource::QuickAccess,
         [](RibbonTest& t)
         {
             for (RibbonElement* element : t.Bar().FindAllByID(57643))
                 if (element->Source() == CommandSource::QuickAccess)
                     QTest::mouseClick(static_cast<RibbonButton*>(element)->Button(), Qt::LeftButton);
         }},
        {"accelerator", 57637, CommandSource::Accelerator,
         [](RibbonTest& t) { QTest::keyClick(&t.Frame(), Qt::Key_V, Qt::ControlModifier); }},
        {"check box", 35239, CommandSource::Click,
         [](RibbonTest& t) { QTest::mouseClick(t.Find<RibbonCheckBox>(35239)->CheckBox(), Qt::LeftButton); }},
        {"menu item", 33012, CommandSource::Click,
         [](RibbonTest& t)
         {
             auto* button = t.Find<RibbonButton>(432);
             OpenMenuAndRun(button->Button(),
                            [&t](QMenu* menu)
                            {
                                QAction* action = ActionOf(t.Find(33012));
                                QTest::mouseClick(menu, Qt::LeftButton, {},
                                                  menu->actionGeometry(action).center());
                            });
         }},
    };
    for (const auto& row : cases)
    {
        Frame().OnCommand(432, [] {}); // the menu's button
        bool disabled = false;
        std::vector<CommandSource> runs;
        Frame().OnCommandRange(row.Id, row.Id,
                               [&runs](const CommandEvent& event) { runs.push_back(event.Source); });
        Frame().OnUpdate(row.Id, [&disabled](CCmdUI* cmdUI) { cmdUI->Enable(!disabled); });
        // Every element (the menu's too) is enabled on screen.
        WaitForIdlePass();
        disabled = true;
        row.Invoke(*this);
        EXPECT_TRUE(runs.empty()) << row.Source;

        disabled = false;
        row.Invoke(*this);
        ASSERT_EQ(runs.size(), 1u) << row.Source;
        EXPECT_EQ(runs[0], row.Expected) << row.Source;
        m_frame = MakeFrame();
        Frame().AddAccelerator(QKeySequence(u"Ctrl+V"_s), 57637);
    }
}

// The idle pass applies what each rule says to the element; an id without a rule is enabled exactly
// while a receiver handles it.
TEST_F(RibbonTest, IdlePassAppliesEnableCheckRadioAndText)
{
    CommandTarget application;
    Frame().Router().SetTarget(CommandRouter::Application, &application);
    const struct
    {
        const char* What;
        UINT Id;
        UINT Last; // the rule covers Id to Last
        bool Handled;
        CommandTarget::UpdateRule Rule; // null: a handler only
        std::function<bool(RibbonTest&)> Shown;
    } cases[] = {
        {"disabled button", 57635, 57635, true, [](CCmdUI* c) { c->Enable(FALSE); },
         [](RibbonTest& t) { return !t.Find<RibbonButton>(57635)->Button()->isEnabled(); }},
        {"handled, no rule: enabled", 57634, 57634, true, nullptr,
         [](RibbonTest& t) { return t.Find<RibbonButton>(57634)->Button()->isEnabled(); }},
        {"rule silent, no handler: disabled", 57642, 57642, false, [](CCmdUI*) {},
         [](RibbonTest& t) { return !t.Find<RibbonButton>(57642)->Button()->isEnabled(); }},
        {"checked check box", 35239, 35239, true, [](CCmdUI* c) { c->SetCheck(1); },
         [](RibbonTest& t) { return t.Find<RibbonCheckBox>(35239)->CheckBox()->isChecked(); }},
        {"checked button", 32807, 32807, true, [](CCmdUI* c) { c->SetCheck(1); },
         [](RibbonTest& t) { return t.Find<RibbonButton>(32807)->Button()->isChecked(); }},
        {"radio menu items", 216, 219, true, [](CCmdUI* c) { c->SetRadio(c->m_nID == 216); },
         [](RibbonTest& t)
         {
             QAction* action = ActionOf(t.Find(216));
             return action->isChecked() && action->actionGroup() != nullptr &&
                    action->actionGroup()->isExclusive();
         }},
        {"text and description", 33000, 33000, true,
         [](CCmdUI* c)
         {
             c->SetText(u"展开功能区"_s);
             c->SetDescription(u"显示功能区。"_s);
         },
         [](RibbonTest& t)
         {
             auto* button = t.Find<RibbonButton>(33000)->Button();
             return button->text() == u"展开功能区"_s && button->toolTip().contains(u"显示功能区。"_s);
         }},
        {"status pane text", 124, 124, false,
         [](CCmdUI* c)
         {
             c->Enable();
             c->SetText(u"250%"_s);
         },
         [](RibbonTest& t)
         { return t.Frame().FindByID(124)->Widget()->findChild<QLabel*>()->text() == u"250%"_s; }},
    };
    for (const auto& row : cases)
    {
        // The rule belongs to the frame, the handler to the application.
        if (row.Handled)
            application.OnCommand(row.Id, [] {});
        if (row.Rule)
            Frame().OnUpdateRange(row.Id, row.Last, row.Rule);
    }
    WaitForIdlePass();
    for (const auto& row : cases)
        EXPECT_TRUE(row.Shown(*this)) << row.What;
    // The other radio items are unmarked; 215 has no rule and no handler.
    EXPECT_FALSE(ActionOf(Find(217))->isChecked());
    EXPECT_FALSE(ActionOf(Find(215))->isEnabled());
    // A pane whose rule enables it keeps its text from the rule.
    EXPECT_TRUE(Frame().FindByID(124)->IsEnabled());
}

// The frame's standard commands: the status-bar toggle with its check mark, and exit; a frame may
// replace them with its own handlers.
TEST_F(RibbonTest, StandardCommandsCanBeReplaced)
{
    WaitForIdlePass();
    auto* toggle = Find<RibbonCheckBox>(ID_VIEW_STATUS_BAR);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->CheckBox()->isChecked());
    QTest::mouseClick(toggle->CheckBox(), Qt::LeftButton);
    EXPECT_FALSE(Frame().GetStatusBar()->isVisible());
    WaitForIdlePass();
    EXPECT_FALSE(toggle->CheckBox()->isChecked());

    int exits = 0;
    Frame().OnCommand(ID_APP_EXIT, [&exits] { ++exits; });
    EXPECT_TRUE(Frame().ExecuteCommand(ID_APP_EXIT));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(Frame().isVisible());
    m_frame = MakeFrame();
    EXPECT_TRUE(Frame().ExecuteCommand(ID_APP_EXIT));
    EXPECT_FALSE(Frame().isVisible());
}

// A menu's items are brought up to date as it opens, before it shows.
TEST_F(RibbonTest, MenusAreUpdatedWhenTheyOpen)
{
    bool breakEnabled = true;
    Frame().OnCommand(432, [] {});
    Frame().OnCommand(33013, [] {});
    Frame().OnUpdate(33013, [&breakEnabled](CCmdUI* c) { c->Enable(breakEnabled); });
    WaitForIdlePass();
    QAction* breakItem = ActionOf(Find(33013));
    ASSERT_NE(breakItem, nullptr);
    EXPECT_TRUE(breakItem->isEnabled());

    breakEnabled = false;
    auto* button = Find<RibbonButton>(432);
    std::optional<bool> enabledAtShow;
    // Connected after the kit's own handler: sees the menu as it is about to show.
    QObject::connect(button->Menu(), &QMenu::aboutToShow, [&] { enabledAtShow = breakItem->isEnabled(); });
    OpenMenuAndRun(button->Button(), [](QMenu*) {});
    ASSERT_TRUE(enabledAtShow.has_value());
    EXPECT_FALSE(*enabledAtShow);
}

// Alt shows the tips of the application button, the quick-access bar, the tabs and the elements right of
// the tabs; a tab's letter opens it and shows its elements' tips; the next letter runs one.
TEST_F(RibbonTest, KeyTipsOpenTabsAndRunCommands)
{
    std::vector<UINT> runs;
    Frame().OnCommandRange(57600, 57700, [&runs](const CommandEvent& e) { runs.push_back(e.Id); });
    WaitForIdlePass();
    RibbonKeyTips* tips = Frame().KeyTips();

    QTest::keyClick(&Frame(), Qt::Key_Alt);
    ASSERT_TRUE(tips->IsActive());
    QStringList shown;
    for (QLabel* label : tips->VisibleTips())
        shown.append(label->text());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"A"_s, u"F"_s, u"H"_s, u"S"_s, u"T"_s, u"W"_s}));

    // The second tab, then back to the top with Escape, then the first tab.
    QTest::keyClick(&Frame(), Qt::Key_W);
    EXPECT_EQ(Bar().GetActiveCategory(), 1);
    QTest::keyClick(&Frame(), Qt::Key_Escape);
    EXPECT_TRUE(tips->IsActive());
    QTest::keyClick(&Frame(), Qt::Key_H);
    EXPECT_EQ(Bar().GetActiveCategory(), 0);
    shown.clear();
    for (QLabel* label : tips->VisibleTips())
        shown.append(label->text());
    EXPECT_TRUE(shown.contains(u"V"_s) && shown.contains(u"X"_s) && shown.contains(u"N"_s))
        << shown.join(u' ').toStdString();

    // A key no tip begins with changes nothing.
    QTest::keyClick(&Frame(), Qt::Key_Q);
    EXPECT_TRUE(tips->IsActive());
    EXPECT_TRUE(runs.empty());
    QTest::keyClick(&Frame(), Qt::Key_X);
    EXPECT_FALSE(tips->IsActive());
    EXPECT_TRUE(tips->VisibleTips().isEmpty());
    EXPECT_EQ(runs, (std::vector<UINT>{57635}));

    // A quick-access tip runs its command too (the third shown command is undo).
    QTest::keyClick(&Frame(), Qt::Key_Alt);
    QTest::keyClick(&Frame(), Qt::Key_3);
    EXPECT_EQ(runs, (std::vector<UINT>{57635, 57643}));
    // Alt pressed together with another key shows no tips.
    QTest::keyClick(&Frame(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_FALSE(tips->IsActive());
}

// Minimised and the quick-access commands shown survive a restart through the profile.
TEST_F(RibbonTest, RibbonStateSurvivesRestart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"profile.ini"_s);
    {
        AppProfile profile(path);
        Bar().AttachProfile(&profile);
        EXPECT_FALSE(Bar().IsMinimized());
        // Double-clicking a tab minimises the ribbon.
        QTest::mouseDClick(Bar().TabStrip(), Qt::LeftButton, {}, Bar().TabRect(0).center());
        EXPECT_TRUE(Bar().IsMinimized());
        EXPECT_FALSE(Bar().PanelArea()->isVisible());
        // The bar's menu shows redo and hides open.
        QMenu* menu = Bar().QuickAccessMenu();
        for (QAction* action : menu->actions())
            if (action->text() == u"重做"_s || action->text() == u"打开(&O)"_s)
                action->trigger();
        EXPECT_TRUE(Bar().IsQuickAccessShown(57644));
        EXPECT_FALSE(Bar().IsQuickAccessShown(1004));
        Bar().AttachProfile(nullptr);
        m_frame.reset();
    }
    AppProfile profile(path);
    m_frame = MakeFrame();
    EXPECT_FALSE(Bar().IsMinimized());
    Bar().AttachProfile(&profile);
    EXPECT_TRUE(Bar().IsMinimized());
    EXPECT_FALSE(Bar().PanelArea()->isVisible());
    EXPECT_TRUE(Bar().IsQuickAccessShown(57644));
    EXPECT_FALSE(Bar().IsQuickAccessShown(1004));
    EXPECT_TRUE(Bar().IsQuickAccessShown(1003));
    for (RibbonElement* element : Bar().FindAllByID(57644))
    {
        if (element->Source() == CommandSource::QuickAccess)
        {
            EXPECT_TRUE(element->Widget()->isVisible());
        }
    }

    // While minimised a tab click shows its panels until a command runs.
    Frame().OnCommand(57635, [] {});
    WaitForIdlePass();
    QTest::mouseClick(Bar().TabStrip(), Qt::LeftButton, {}, Bar().TabRect(0).center());
    EXPECT_TRUE(Bar().IsPanelPoppedUp());
    EXPECT_TRUE(Bar().PanelArea()->isVisible());
    QTest::mouseClick(Find<RibbonButton>(57635)->Button(), Qt::LeftButton);
    EXPECT_FALSE(Bar().PanelArea()->isVisible());
    Bar().AttachProfile(nullptr);
}

// A dialog, popup or palette over the frame takes the keyboard; when it closes, the window it came up
// over is active again with the keyboard where it was: on the widget that had it, or, where the frame
// itself had it, on the central widget (here handing its focus to the page). A dialog over a dialog
// gives the keyboard back to that dialog, and so does a palette of a dialog that took the keyboard.
TEST_F(RibbonTest, TheKeyboardGoesBackWhereItWasWhenAWindowOverTheFrameCloses)
{
    auto* central = new QWidget;
    auto* page = new QLineEdit(central);
    auto* box = new QLineEdit(central);
    box->move(0, 40);
    central->setFocusProxy(page);
    Frame().setCentralWidget(central);
    const auto activeWithFocus = [](QWidget& window, QWidget* focus)
    {
        return QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == &window && QApplication::focusWidget() == focus; });
    };
    // A window shown as the program shows its file dialog: without a parent, application-modal.
    const auto showModal = [](QDialog& dialog)
    {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        return QTest::qWaitFor([&] { return dialog.isActiveWindow(); });
    };

    const struct
    {
        const char* What;
        QWidget* Before;
        QWidget* After;
    } rows[] = {
        {"the frame itself", &Frame(), page},
        {"the page", page, page},
        {"a box", box, box},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Frame().isActiveWindow(); }));
        row.Before->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), row.Before);

        QDialog outer;
        auto* field = new QLineEdit(&outer);
        ASSERT_TRUE(showModal(outer));
        field->setFocus();
        {
            QDialog inner;
            ASSERT_TRUE(showModal(inner));
            inner.hide();
            EXPECT_TRUE(activeWithFocus(outer, field));
        }
        {
            // A palette of the dialog, shown without taking the keyboard, until a click gives it the
            // keyboard.
            QWidget palette(&outer, Qt::Tool | Qt::FramelessWindowHint);
            palette.setAttribute(Qt::WA_ShowWithoutActivating);
            palette.show();
            palette.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return palette.isActiveWindow(); }));
            palette.hide();
            EXPECT_TRUE(activeWithFocus(outer, field));
        }
        outer.hide();
        EXPECT_TRUE(activeWithFocus(Frame(), row.After));
    }
}
