/*
 * Shows download progress by polling: a timer that runs from construction copies
 * CEnvParam::Progress into the bar, so whoever changes that value needs no access to the widgets.
 * PlaceAt pins the popup to a rectangle, and the resize and move handlers both go through
 * KeepPinned to restore it.
 */
#include "CdownloadDlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CdownloadDlg::CdownloadDlg(CEnvParam& env, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_env(env)
{
    setObjectName(QStringLiteral("CdownloadDlg"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    ApplyBorder();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ToQString("正在下载升级软件......"), this));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QString::number(IDC_PROGRESS));
    ProgressBar->setRange(0, 200);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    resize(250, 100);
    // Centred at creation.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_timer = new QTimer(this);
    m_timer->setInterval(ProgressTimerMs);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(IDT_PROGRESS); });
    m_timer->start();
}

void CdownloadDlg::ApplyBorder()
{
    // A thin border in place of the sizing frame, which a window without decoration does not have.
    setStyleSheet(QStringLiteral("CdownloadDlg { border: 1px solid palette(mid); }"));
}

void CdownloadDlg::OnTimer(int timerId)
{
    if (timerId == IDT_PROGRESS)
        SetProgress(m_env.Progress);
}

void CdownloadDlg::SetProgress(int position)
{
    // QProgressBar ignores a value outside its range, so without the clamp 230 would leave the bar
    // where it was instead of full.
    ProgressBar->setValue(std::clamp(position, 0, 200));
}

int CdownloadDlg::ProgressPosition() const
{
    return ProgressBar->value();
}

void CdownloadDlg::PlaceAt(const QRect& rect)
{
    // Stored before setGeometry, whose resize and move events would otherwise pull the popup back
    // to the previous rectangle.
    PinnedRect = rect;
    setGeometry(rect);
    show();
}

void CdownloadDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    KeepPinned();
}

void CdownloadDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    KeepPinned();
}

void CdownloadDlg::KeepPinned()
{
    // An empty rectangle means not placed yet. The comparison also ends the recursion, as
    // setGeometry raises further events.
    if (!PinnedRect.isEmpty() && geometry() != PinnedRect)
        setGeometry(PinnedRect);
}
