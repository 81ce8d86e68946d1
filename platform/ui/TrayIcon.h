#pragma once
// TrayIcon: a notification-area icon that reports mouse activity as the mouse-message numbers a tray
// callback receives (MouseMove 512, LeftButtonDown 513, RightButtonUp 517), with a tip and a balloon.
//
// Where the desktop offers a notification area the icon is a QSystemTrayIcon. That icon reports no
// hover, so while it is shown a MouseMove notice is sent every second to keep the tip current. Where no
// notification area exists (a desktop without one, the offscreen platform) a small stand-in window
// takes its place at the bottom right of the screen's work area: it shows the icon, the balloon's title
// and text and the tip, and reports hover, left press and right release over itself the same way, so a
// program behaves alike with and without a tray.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QSystemTrayIcon;
class QTimer;

class TrayIcon : public QObject
{
    Q_OBJECT

public:
    enum MouseMessage
    {
        MouseMove = 512,
        LeftButtonDown = 513,
        RightButtonUp = 517
    };

    // useSystemTray false forces the stand-in window even where a notification area exists.
    explicit TrayIcon(QObject* parent = nullptr, bool useSystemTray = true);
    ~TrayIcon() override;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& tip);
    QString ToolTip() const { return m_tip; }
    // Shows the balloon (an information notice) with its title and text.
    void ShowBalloon(const QString& title, const QString& text);
    QString BalloonTitle() const { return m_balloonTitle; }
    QString BalloonText() const { return m_balloonText; }

    void Show();
    void Hide();
    bool IsVisible() const { return m_visible; }

    // True when the icon sits in a real notification area.
    bool InSystemTray() const { return m_systemIcon != nullptr; }
    // The stand-in window, or null when the icon sits in a notification area.
    QWidget* StandIn() const { return m_standIn; }

signals:
    // A mouse message (MouseMove, LeftButtonDown or RightButtonUp) on the icon.
    void Notified(int mouseMessage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateStandIn();

    QSystemTrayIcon* m_systemIcon = nullptr;
    QPointer<QWidget> m_standIn;
    QLabel* m_standInIcon = nullptr;
    QLabel* m_standInText = nullptr;
    QTimer* m_hoverTimer = nullptr;
    QIcon m_icon;
    QString m_tip;
    QString m_balloonTitle;
    QString m_balloonText;
    bool m_visible = false;
};
