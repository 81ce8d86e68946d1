// The canvas's menus shown as Qt menus: items as the model gives them (greyed, checked, in submenus),
// chosen with keys, dismissed with Escape; a right click on the real canvas widget opens the canvas's
// menu, whose paste item follows the system clipboard, and runs the chosen command.

#include "CanvasTestSupport.h"

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/canvas/CanvasMenuPopup.h"
#include "platform/core/CString.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{
// Runs step with the next menu that opens (other than skip), from inside the menu's own event loop. When
// none opens within ten seconds every open popup is closed, so that the test fails instead of hanging.
void WhenMenuOpens(const std::function<void(QMenu&)>& step, QMenu* skip = nullptr)
{
    // The timer lives on the heap because this function returns before the menu opens. Whichever
    // branch of its handler ends the wait also schedules its deletion.
    auto* timer = new QTimer;
    const auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, deadline, step, skip]
                     {
                         // Qt reports the innermost open popup. While a submenu is still to come,
                         // that is its parent menu, which skip keeps from being taken for it.
                         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                         if (menu && menu != skip && menu->isVisible())
                         {
                             // Stopped first, because the step's key presses may run events and a
                             // live timer could start the step a second time. deleteLater leaves
                             // this lambda and its captured step alive until control is back in an
                             // event loop.
                             timer->stop();
                             timer->deleteLater();
                             step(*menu);
                         }
                         else if (deadline->hasExpired())
                         {
                             timer->stop();
                             timer->deleteLater();
                             ADD_FAILURE() << "no menu opened";
                             // Each pass closes the innermost popup, so a submenu goes before the
                             // menu that holds it.
                             while (QWidget* popup = QApplication::activePopupWidget())
                                 popup->close();
                         }
                     });
    // Nothing fires until an event loop runs, so callers arm this before the call that opens the
    // menu and blocks. The ten seconds count from arming.
    timer->start(1);
}

// Compares the whole text and looks only at this menu's own entries. A submenu is found by its
// title, its items only through the submenu itself. Gives null when nothing matches.
QAction* ActionLabelled(QMenu& menu, const char* label)
{
    for (QAction* action : menu.actions())
        if (action->text() == ToQString(CString(label)))
            return action;
    return nullptr;
}

// Makes the item the menu's current one and presses the key; a menu still open afterwards is dismissed.
void Press(QMenu& menu, const char* label, int key)
{
    QAction* action = ActionLabelled(menu, label);
    EXPECT_TRUE(action) << label;
    if (action)
    {
        menu.setActiveAction(action);
        QTest::keyClick(&menu, static_cast<Qt::Key>(key));
    }
}

// For steps whose key may leave the menu open, such as Return on a greyed item: the blocking
// TrackPopup call returns only once the menu is closed.
void DismissIfOpen(QMenu& menu)
{
    if (menu.isVisible())
        QTest::keyClick(&menu, Qt::Key_Escape);
}

CanvasMenu SampleMenu()
{
    CanvasMenu menu;
    menu.MenuId = 1;
    menu.Title = "弹出";
    const auto add = [&menu](UINT id, const char* label, BOOL enabled, BOOL checked, const char* submenu)
    {
        CanvasMenuItem item;
        item.Id = id;
        item.Label = label;
        item.Enabled = enabled;
        item.Checked = checked;
        item.Submenu = submenu;
        menu.Items.push_back(item);
    };
    add(101, "甲", TRUE, FALSE, "");
    add(102, "乙", FALSE, FALSE, "");
    add(103, "丙", TRUE, TRUE, "");
    // This item and the next name the same submenu, so the two share one entry in the top menu.
    add(104, "丁", TRUE, FALSE, "子菜单");
    add(105, "戊", TRUE, FALSE, "子菜单");
    return menu;
}

class MenuPopupTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is made.
        App();
        CanvasFixture::SetUp();
        Owner = std::make_unique<QWidget>();
        Owner->resize(200, 100);
        Owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Owner.get()));
    }
    void TearDown() override
    {
        // The clipboard belongs to the whole process or desktop, so what a test put there would
        // outlast it.
        QGuiApplication::clipboard()->clear();
        Owner.reset();
        CanvasFixture::TearDown();
    }
    std::unique_ptr<QWidget> Owner;
};

TEST_F(MenuPopupTest, ItemsFollowTheModelAndKeysChooseOne)
{
    CanvasMenuPopup popup(Owner.get());
    const struct
    {
        const char* what;
        std::function<void(QMenu&)> step;
        // The id TrackPopup must return, 0 when the menu closes without a choice.
        UINT chosen;
    } cases[] = {
        {"Return on an item", [](QMenu& menu) { Press(menu, "甲", Qt::Key_Return); }, 101},
        {"Return on a checked item", [](QMenu& menu) { Press(menu, "丙", Qt::Key_Return); }, 103},
        {"Return on a greyed item",
         [](QMenu& menu)
         {
             Press(menu, "乙", Qt::Key_Return);
             DismissIfOpen(menu);
         },
         0},
        {"Escape", [](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); }, 0},
        {"an item of the submenu",
         [](QMenu& menu)
         {
             // Armed before the Right key opens the submenu. The id chosen there must still come
             // back from the outer TrackPopup call.
             WhenMenuOpens([](QMenu& submenu) { Press(submenu, "戊", Qt::Key_Return); }, &menu);
             Press(menu, "子菜单", Qt::Key_Right);
         },
         105},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Shows that the step ran. Without it the cases expecting 0 could pass with no menu shown
        // at all.
        bool inspected = false;
        WhenMenuOpens(
            [&](QMenu& menu)
            {
                inspected = true;
                // Five model items give four entries: 101, 102 and 103, plus one submenu holding
                // 104 and 105.
                ASSERT_EQ(menu.actions().size(), 4);
                EXPECT_TRUE(ActionLabelled(menu, "甲")->isEnabled());
                EXPECT_FALSE(ActionLabelled(menu, "乙")->isEnabled());
                EXPECT_TRUE(ActionLabelled(menu, "丙")->isChecked());
                EXPECT_FALSE(ActionLabelled(menu, "甲")->isChecked());
                QMenu* submenu = ActionLabelled(menu, "子菜单")->menu();
                ASSERT_TRUE(submenu);
                EXPECT_EQ(submenu->actions().size(), 2);
                EXPECT_EQ(menu.pos(), QPoint(40, 30));
                c.step(menu);
            });
        // Blocks while the menu is open, so the step runs inside this call and its references to
        // locals stay valid.
        EXPECT_EQ(popup.TrackPopup(SampleMenu(), POINT{40, 30}), c.chosen);
        EXPECT_TRUE(inspected);
    }
}

TEST_F(MenuPopupTest, ClientPointsMapToTheScreenThroughTheClientWidget)
{
    CanvasMenuPopup popup(Owner.get());
    // Taken from the widget itself, so the test holds wherever the desktop places the window.
    const QPoint expected = Owner->mapToGlobal(QPoint(7, 9));
    const POINT screen = popup.ClientToScreen(POINT{7, 9});
    EXPECT_EQ(QPoint(screen.x, screen.y), expected);
}

// A right click on the widget: the canvas menu with paste greyed until the clipboard holds copied page
// objects under the application's format; the chosen "删除图片" deletes the selected object.
TEST_F(MenuPopupTest, ARightClickOnTheCanvasWidgetRunsTheChosenCommand)
{
    // A canvas apart from the fixture's, with no fake window host. Declared before the widget, it
    // outlives it. The fixture's Layout and AddObject act on the other canvas, so their steps are
    // repeated here.
    CCanvasView view(CanvasHosts{&Parent, &Doc, nullptr, nullptr});
    CCanvasWidget widget(view);
    widget.MenuPopup().SetClipboardFormat("AlbumImage", QStringLiteral("application/x-test-albumimage"));
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    Document->CurrentPage = 0;
    widget.MoveWindow(view.LayoutPage(&Album(), 0, TRUE), TRUE);
    view.UpdateScrollSizes();
    auto object = std::make_unique<CRendImage>();
    object->Frame = RectF(20.0f, 20.0f, 40.0f, 30.0f);
    object->Styles.Add(std::make_unique<CFontstyle>());
    view.ZOrder.Add(static_cast<UINT>(view.Elements.Add(std::move(object))));
    view.FocusIndex = 0;
    view.SelectElement(0, FALSE);
    // The frame spans 20 to 60 across and 20 to 50 down, so page point (30, 30) falls on the
    // selected object.
    const POINT at = view.CanvasToClient(30.0f, 30.0f);
    const auto rightClick = [&]
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(at.x, at.y),
                                widget.viewport()->mapToGlobal(QPoint(at.x, at.y)));
        // sendEvent delivers at once, so the menu has opened and closed by the time rightClick
        // returns.
        QApplication::sendEvent(widget.viewport(), &event);
    };

    for (const bool offered : {false, true})
    {
        SCOPED_TRACE(offered ? "objects on the clipboard" : "text on the clipboard");
        // The clipboard takes ownership, so each pass needs a new object and none is deleted here.
        auto* data = new QMimeData;
        data->setText(QStringLiteral("text"));
        if (offered)
            data->setData(QStringLiteral("application/x-test-albumimage"), QByteArray("/tmp/x"));
        QGuiApplication::clipboard()->setMimeData(data);
        // Starts as the opposite of the expected value, so the check fails if the step never runs.
        bool pasteEnabled = !offered;
        WhenMenuOpens(
            [&](QMenu& menu)
            {
                pasteEnabled = ActionLabelled(menu, "粘贴图片")->isEnabled();
                QTest::keyClick(&menu, Qt::Key_Escape);
            });
        rightClick();
        EXPECT_EQ(pasteEnabled, offered);
    }
    // Both menus so far were left with Escape, which must run no command.
    EXPECT_FALSE(view.Elements[0]->Deleted);

    WhenMenuOpens([](QMenu& menu) { Press(menu, "删除图片", Qt::Key_Return); });
    rightClick();
    // Deleting only marks the object: it keeps its place in Elements, so index 0 is still valid.
    EXPECT_TRUE(view.Elements[0]->Deleted);
}
} // namespace
