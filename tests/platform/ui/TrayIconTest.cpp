#include "platform/ui/TrayIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace
{

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after main has returned is not safe.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF local(5, 5);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The offscreen platform has no notification area: the stand-in window takes the icon's place, shows the
// texts and reports the same mouse messages a tray icon would.
TEST(TrayIconTest, StandInWithoutNotificationArea)
{
    App();
    TrayIcon tray;
    ASSERT_FALSE(tray.InSystemTray());
    ASSERT_NE(tray.StandIn(), nullptr);

    std::vector<int> messages;
    QObject::connect(&tray, &TrayIcon::Notified, [&](int message) { messages.push_back(message); });

    tray.SetToolTip(u"已下载升级文件：0k......"_s);
    tray.ShowBalloon(u"Velmo日历制作"_s, u"正在进行Velmo日历制作升级数据......"_s);
    tray.Show();
    QWidget* standIn = tray.StandIn();
    EXPECT_TRUE(standIn->isVisible());
    EXPECT_EQ(standIn->toolTip(), u"已下载升级文件：0k......"_s);
    const auto shownText = [standIn]
    {
        QString text;
        for (const QLabel* label : standIn->findChildren<QLabel*>())
            text += label->text();
        return text;
    };
    // The balloon's title and text and the tip, the text the notification would have shown included.
    EXPECT_EQ(shownText(), u"Velmo日历制作\n正在进行Velmo日历制作升级数据......\n已下载升级文件：0k......"_s);
    // Placed inside the work area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(standIn->frameGeometry()));

    SendMouse(standIn, QEvent::MouseMove, Qt::NoButton);
    SendMouse(standIn, QEvent::MouseButtonPress, Qt::LeftButton);
    SendMouse(standIn, QEvent::MouseButtonRelease, Qt::LeftButton); // not reported
    SendMouse(standIn, QEvent::MouseButtonPress, Qt::RightButton);  // not reported
    SendMouse(standIn, QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(messages,
              (std::vector<int>{TrayIcon::MouseMove, TrayIcon::LeftButtonDown, TrayIcon::RightButtonUp}));

    tray.SetToolTip(u"已下载升级文件：12k/40k......"_s);
    EXPECT_EQ(standIn->toolTip(), u"已下载升级文件：12k/40k......"_s);
    // A balloon whose text the tip repeats shows it once.
    tray.ShowBalloon(u"Velmo日历制作"_s, u"已下载升级文件：12k/40k......"_s);
    EXPECT_EQ(shownText(), u"Velmo日历制作\n已下载升级文件：12k/40k......"_s);

    tray.Hide();
    EXPECT_FALSE(standIn->isVisible());
    EXPECT_FALSE(tray.IsVisible());
}
