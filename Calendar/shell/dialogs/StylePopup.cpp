#include "Calendar/shell/dialogs/StylePopup.h"

#include <QEvent>
#include <QPainter>

void StylePopup::AttachTo(QWidget* parent)
{
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint);
    // Showing the popup leaves its owner dialog active.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (m_ownerWindow)
        m_ownerWindow->removeEventFilter(this);
    m_ownerWindow = parent ? parent->window() : nullptr;
    m_owned = parent != nullptr;
    if (m_ownerWindow)
        m_ownerWindow->installEventFilter(this);
}

bool StylePopup::OwnerShowing() const
{
    return !m_owned || (m_ownerWindow && m_ownerWindow->isVisible());
}

bool StylePopup::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous hide is the window being minimised; the dialog is still running.
    if (watched == m_ownerWindow && event->type() == QEvent::Hide && !event->spontaneous())
    {
        m_closingWithOwner = true;
        hide();
        m_closingWithOwner = false;
        OnOwnerClosed();
    }
    return QWidget::eventFilter(watched, event);
}

void StylePopup::ShowAt(const QPoint& screenPoint, int width, int height)
{
    setGeometry(screenPoint.x(), screenPoint.y(), width, height);
    show();
    raise();
}

void StylePopup::PaintFrameAndFace(QPainter& painter)
{
    painter.fillRect(rect(), QColor(106, 140, 203));
    painter.fillRect(rect().adjusted(Border, Border, -Border, -Border), QColor(246, 246, 246));
    painter.translate(Border, Border);
}

void StylePopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Owners take a pick over when their popup hides; a dialog that has ended takes nothing.
    if (!m_closingWithOwner)
        emit Hidden();
}
