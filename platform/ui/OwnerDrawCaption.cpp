/*
 * Measures and paints single-line button captions. Centring computes a top-left corner from the
 * measured extent and hands it to the corner-based drawing, which measures again with the same
 * font and text.
 */
#include "platform/ui/OwnerDrawCaption.h"

#include <QFontMetrics>
#include <QPainter>

QSize CaptionExtent(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    // The height comes from the font alone, so captions in one font line up whatever letters they
    // contain.
    return QSize(metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, text).width(), metrics.height());
}

void DrawCaptionAt(QPainter& painter, const QFont& font, const QString& text, QPoint topLeft, bool disabled)
{
    if (text.isEmpty())
        return;
    const QSize extent = CaptionExtent(font, text);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
    painter.save();
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QRect at(topLeft, extent);
    if (disabled)
    {
        // The white copy is painted first so that the grey text covers it where the two overlap.
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(at.translated(1, 1), flags, text);
        painter.setPen(QColor(128, 128, 128));
    }
    else
    {
        painter.setPen(QColor(0, 0, 0));
    }
    painter.drawText(at, flags, text);
    painter.restore();
}

void DrawCenteredCaption(QPainter& painter, const QFont& font, const QString& text, const QRect& rect,
                         bool pressed, bool disabled)
{
    if (text.isEmpty())
        return;
    const QSize extent = CaptionExtent(font, text);
    // QRect::right() is one less than this edge. With left 10 and width 75 the edge is 85, and a
    // caption 30 wide starts at 95 / 2 - 15 = 32.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    QPoint topLeft((rect.left() + right) / 2 - extent.width() / 2,
                   (rect.top() + bottom) / 2 - extent.height() / 2);
    if (pressed)
        topLeft += QPoint(1, 1);
    DrawCaptionAt(painter, font, text, topLeft, disabled);
}
