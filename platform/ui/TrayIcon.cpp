/*
 * Keeps one tray icon in one of two forms, chosen for good in the constructor: a system icon with
 * a repeating timer, or a frameless window whose events are filtered. Both end in the same
 * Notified signal. Icon, tip and balloon are stored as they are set, so they can be given before
 * Show, and each setter passes its value to the form in use. Show and Hide switch that form and
 * the timer.
 */
#include "TrayIcon.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace
{

constexpr int kHoverRefreshMs = 1000;
constexpr int kStandInIconSize = 32;

} // namespace

TrayIcon::TrayIcon(QObject* parent, bool useSystemTray) : QObject(parent)
{
    if (useSystemTray && QSystemTrayIcon::isSystemTrayAvailable())
    {
        m_systemIcon = new QSystemTrayIcon(this);
        connect(m_systemIcon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason)
                {
                    // The system icon reports a whole click, not its press and release, so one
                    // notice stands for each: a plain click becomes the left press, a context
                    // request the right release. Other reasons, such as a double click, send
                    // nothing.
                    if (reason == QSystemTrayIcon::Trigger)
                        emit Notified(LeftButtonDown);
                    else if (reason == QSystemTrayIcon::Context)
                        emit Notified(RightButtonUp);
                });
        m_hoverTimer = new QTimer(this);
        m_hoverTimer->setInterval(kHoverRefreshMs);
        connect(m_hoverTimer, &QTimer::timeout, this, [this] { emit Notified(MouseMove); });
        return;
    }

    m_standIn = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_standIn->setObjectName(QStringLiteral("TrayStandIn"));
    m_standIn->setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, Qt sends move events only while a button is held, and hover would go
    // unreported.
    m_standIn->setMouseTracking(true);
    auto* layout = new QHBoxLayout(m_standIn);
    layout->setContentsMargins(6, 4, 6, 4);
    m_standInIcon = new QLabel(m_standIn);
    m_standInIcon->setFixedSize(kStandInIconSize, kStandInIconSize);
    m_standInText = new QLabel(m_standIn);
    m_standInText->setTextFormat(Qt::PlainText);
    // The labels cover most of the window; letting the mouse through them makes its events arrive
    // at the window, where the filter is installed.
    for (QLabel* label : {m_standInIcon, m_standInText})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_standInIcon);
    layout->addWidget(m_standInText, 1);
    m_standIn->installEventFilter(this);
}

TrayIcon::~TrayIcon()
{
    // The window has no parent to delete it. The guarded pointer is null if it was never made or
    // is already gone, and deleting null does nothing.
    delete m_standIn;
}

void TrayIcon::SetIcon(const QIcon& icon)
{
    m_icon = icon;
    if (m_systemIcon)
        m_systemIcon->setIcon(icon);
    else
        UpdateStandIn();
}

void TrayIcon::SetToolTip(const QString& tip)
{
    m_tip = tip;
    if (m_systemIcon)
        m_systemIcon->setToolTip(tip);
    else
        UpdateStandIn();
}

void TrayIcon::ShowBalloon(const QString& title, const QString& text)
{
    m_balloonTitle = title;
    m_balloonText = text;
    if (m_systemIcon)
    {
        // While hidden, the balloon is only stored; Show presents it later, and again on each
        // further Show while its text is not empty.
        if (m_visible)
            m_systemIcon->showMessage(title, text, QSystemTrayIcon::Information);
    }
    else
        UpdateStandIn();
}

void TrayIcon::Show()
{
    m_visible = true;
    if (m_systemIcon)
    {
        m_systemIcon->show();
        m_hoverTimer->start();
        if (!m_balloonText.isEmpty())
            m_systemIcon->showMessage(m_balloonTitle, m_balloonText, QSystemTrayIcon::Information);
        return;
    }
    UpdateStandIn();
    // Sized after the text is filled in, because the position depends on the size: in a work area
    // with right edge 1919, a window 200 wide goes to x = 1919 - 200 - 8 = 1711.
    m_standIn->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
    {
        const QRect area = screen->availableGeometry();
        const QSize size = m_standIn->size();
        m_standIn->move(area.right() - size.width() - 8, area.bottom() - size.height() - 8);
    }
    m_standIn->show();
}

void TrayIcon::Hide()
{
    m_visible = false;
    if (m_systemIcon)
    {
        m_hoverTimer->stop();
        m_systemIcon->hide();
    }
    else if (m_standIn)
        m_standIn->hide();
}

void TrayIcon::UpdateStandIn()
{
    if (!m_standIn)
        return;
    m_standInIcon->setPixmap(m_icon.pixmap(kStandInIconSize, kStandInIconSize));
    // Title, balloon text and tip, one a line; a balloon text that the tip repeats is shown once.
    QStringList lines;
    for (const QString& line : {m_balloonTitle, m_balloonText, m_tip})
    {
        // Whole lines are compared: title "A", text "B" and tip "B" give two lines, while a tip "B
        // 50%" would stay as a third.
        if (!line.isEmpty() && !lines.contains(line))
            lines.append(line);
    }
    m_standInText->setText(lines.join(QLatin1Char('\n')));
    m_standIn->setToolTip(m_tip);
    m_standIn->setWindowTitle(m_balloonTitle);
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_standIn)
    {
        switch (event->type())
        {
        case QEvent::MouseMove:
        case QEvent::Enter:
            emit Notified(MouseMove);
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                emit Notified(LeftButtonDown);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                emit Notified(RightButtonUp);
            break;
        default:
            break;
        }
    }
    // The events are only observed: the base filter returns false, so the window still handles
    // them itself.
    return QObject::eventFilter(watched, event);
}
