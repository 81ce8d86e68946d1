#include "Calendar/shell/dialogs/OwnerDrawHelpers.h"

#include <QPainter>

QImage DropDownArrowBitmap(WORD id)
{
    const bool active = id == IDB_DROPDOWN_ARROW_ACTIVE;
    QImage image(14, 18, QImage::Format_ARGB32);
    image.fill(active ? QColor(193, 210, 238) : QColor(235, 240, 248));
    QPainter painter(&image);
    // A one-pixel edge on the left and, while active, the navy frame of the highlighted arrow.
    painter.fillRect(QRect(0, 0, 1, 18), active ? QColor(49, 106, 197) : QColor(205, 215, 230));
    if (active)
    {
        painter.setPen(QColor(49, 106, 197));
        painter.drawRect(0, 0, 13, 17);
    }
    // The arrow: rows of 7, 5, 3 and 1 pixels centred under the middle.
    const QColor arrow = active ? QColor(0, 0, 128) : QColor(77, 97, 133);
    for (int row = 0; row < 4; ++row)
        painter.fillRect(QRect(4 + row, 8 + row, 7 - 2 * row, 1), arrow);
    return image;
}

HoverTrackingButton::HoverTrackingButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
}

void HoverTrackingButton::OnMouseHover()
{
    Hover = 1;
    update();
}

void HoverTrackingButton::OnMouseLeave()
{
    Hover = 0;
    Tracking = 0;
    update();
}

void HoverTrackingButton::mouseMoveEvent(QMouseEvent* event)
{
    // The hover time is one millisecond: the highlight starts with the first move inside.
    if (!Tracking)
    {
        Tracking = 1;
        OnMouseHover();
    }
    QPushButton::mouseMoveEvent(event);
}

void HoverTrackingButton::leaveEvent(QEvent* event)
{
    OnMouseLeave();
    QPushButton::leaveEvent(event);
}
