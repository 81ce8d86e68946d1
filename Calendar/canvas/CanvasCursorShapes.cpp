#include "Calendar/canvas/CanvasCursorShapes.h"

#include "Calendar/canvas/CanvasMessages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>
#include <map>

namespace
{
constexpr int Side = 32;

// Black shapes with a white rim, so that they show on light and dark pictures alike.
void Stroke(QPainter& painter, const QPainterPath& path, qreal width = 2.0)
{
    painter.setPen(QPen(Qt::white, width + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

void Fill(QPainter& painter, const QPainterPath& path)
{
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.setBrush(Qt::NoBrush);
}

// An arrow head at tip pointing along (dx, dy).
QPainterPath Head(QPointF tip, QPointF direction)
{
    const qreal length = std::hypot(direction.x(), direction.y());
    const QPointF u = direction / length;
    const QPointF n(-u.y(), u.x());
    QPainterPath head;
    head.addPolygon(QPolygonF{tip, tip - u * 6.0 + n * 4.5, tip - u * 6.0 - n * 4.5, tip});
    return head;
}

// A two-headed arrow between two points.
void DoubleArrow(QPainter& painter, QPointF a, QPointF b)
{
    QPainterPath shaft;
    const QPointF u = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    shaft.moveTo(a + u * 5.0);
    shaft.lineTo(b - u * 5.0);
    Stroke(painter, shaft);
    Fill(painter, Head(b, b - a));
    Fill(painter, Head(a, a - b));
}

// A small pointer arrow with its tip at (x, y), `size` pixels tall.
QPainterPath Pointer(qreal x, qreal y, qreal size)
{
    const qreal k = size / 16.0;
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF{QPointF(x, y), QPointF(x, y + 14 * k), QPointF(x + 4 * k, y + 10.5 * k),
                               QPointF(x + 6.5 * k, y + 16 * k), QPointF(x + 8.5 * k, y + 15 * k),
                               QPointF(x + 6 * k, y + 9.5 * k), QPointF(x + 10.5 * k, y + 9.5 * k),
                               QPointF(x, y)});
    return arrow;
}

QCursor Draw(int cursor)
{
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPoint hotSpot(Side / 2, Side / 2);
    switch (cursor)
    {
    case CURSOR_SIZE_WE:
        DoubleArrow(painter, QPointF(4, 16), QPointF(28, 16));
        break;
    case CURSOR_SIZE_NS:
        DoubleArrow(painter, QPointF(16, 4), QPointF(16, 28));
        break;
    case CURSOR_SIZE_DIAG:
        DoubleArrow(painter, QPointF(7, 25), QPointF(25, 7));
        break;
    case CURSOR_ROTATE:
    {
        // Three quarters of a circle with an arrow head at its open end.
        QPainterPath arc;
        arc.arcMoveTo(QRectF(7, 7, 18, 18), 90.0);
        arc.arcTo(QRectF(7, 7, 18, 18), 90.0, 270.0);
        Stroke(painter, arc);
        Fill(painter, Head(QPointF(20.5, 7.5), QPointF(1.0, 0.0)));
        break;
    }
    case CURSOR_HAND:
    {
        // An open hand: palm, four fingers and a thumb.
        QPainterPath hand;
        hand.addRoundedRect(QRectF(9, 14, 14, 12), 4, 4);
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(9.5 + 3.4 * i, 5 + (i == 0 || i == 3 ? 2 : 0), 3, 12), 1.5, 1.5);
        hand.addRoundedRect(QRectF(4, 14, 8, 3.5), 1.75, 1.75);
        Fill(painter, hand.simplified());
        hotSpot = QPoint(16, 14);
        break;
    }
    case CURSOR_SMALL_ARROW:
        Fill(painter, Pointer(2, 2, 12));
        hotSpot = QPoint(2, 2);
        break;
    case CURSOR_PAGE:
    {
        Fill(painter, Pointer(2, 2, 16));
        // A sheet with a folded corner below right of the arrow.
        QPainterPath sheet;
        sheet.addPolygon(QPolygonF{QPointF(14, 14), QPointF(24, 14), QPointF(28, 18), QPointF(28, 30),
                                   QPointF(14, 30), QPointF(14, 14)});
        painter.setPen(QPen(Qt::black, 1.2));
        painter.setBrush(Qt::white);
        painter.drawPath(sheet);
        painter.drawLine(QPointF(24, 14), QPointF(24, 18));
        painter.drawLine(QPointF(24, 18), QPointF(28, 18));
        hotSpot = QPoint(2, 2);
        break;
    }
    case CURSOR_ZOOM:
    {
        // A lens with a plus and a handle down to the right.
        QPainterPath lens;
        lens.addEllipse(QRectF(3, 3, 17, 17));
        painter.setPen(QPen(Qt::black, 2.0));
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawPath(lens);
        QPainterPath plus;
        plus.moveTo(7.5, 11.5);
        plus.lineTo(15.5, 11.5);
        plus.moveTo(11.5, 7.5);
        plus.lineTo(11.5, 15.5);
        Stroke(painter, plus, 1.5);
        QPainterPath handle;
        handle.moveTo(18, 18);
        handle.lineTo(28, 28);
        Stroke(painter, handle, 3.5);
        hotSpot = QPoint(11, 11);
        break;
    }
    default:
        return QCursor(Qt::ArrowCursor);
    }
    painter.end();
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}
} // namespace

QCursor CanvasCursorShape(int cursor)
{
    switch (cursor)
    {
    case IDC_ARROW:
        return QCursor(Qt::ArrowCursor);
    case IDC_IBEAM:
        return QCursor(Qt::IBeamCursor);
    case IDC_CROSS:
        return QCursor(Qt::CrossCursor);
    default:
        break;
    }
    // Drawn once per id on the user-interface thread and kept for the program's life.
    static std::map<int, QCursor> drawn;
    const auto found = drawn.find(cursor);
    if (found != drawn.end())
        return found->second;
    return drawn.emplace(cursor, Draw(cursor)).first->second;
}
