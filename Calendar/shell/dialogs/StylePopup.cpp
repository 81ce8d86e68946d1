#include "Calendar/shell/dialogs/StylePopup.h"

#include <QPainter>

void StylePopup::AttachTo(QWidget* parent)
{
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint);
    // Showing the popup leaves its owner dialog active.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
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
    emit Hidden();
}
