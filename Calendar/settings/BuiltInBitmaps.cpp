/*
 * Paints the small control pictures with QPainter each time one is asked for, picked by resource
 * id in a switch; nothing is cached between calls.
 */
#include "Calendar/settings/BuiltInBitmaps.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace
{

QImage DropDownArrow(QColor arrow, QColor background)
{
    QImage image(14, 18, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the ground is filled even when it is fully
    // transparent.
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(arrow);
    painter.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(11, 7), QPointF(7, 12)}));
    return image;
}

// A round blue knob with a light rim, on a transparent ground.
QImage CartoonKnob()
{
    QImage image(14, 14, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the ellipse's edge, which runs from 1 to 13: at 1.5 wide the rim spans
    // 0.25 to 13.75 and stays inside the 14 pixels.
    painter.setPen(QPen(QColor(255, 255, 255), 1.5));
    painter.setBrush(QColor(0x2F, 0x6F, 0xD0));
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    return image;
}

} // namespace

QImage LoadBuiltInBitmap(WORD id)
{
    switch (id)
    {
    case IDB_DROPDOWN_ARROW:
        return DropDownArrow(QColor(64, 64, 64), QColor(0, 0, 0, 0));
    case IDB_DROPDOWN_ARROW_ACTIVE:
        return DropDownArrow(QColor(255, 255, 255), QColor(0x3B, 0x6E, 0xA5));
    case IDB_CARTOON_KNOB:
        return CartoonKnob();
    default:
        return QImage();
    }
}
