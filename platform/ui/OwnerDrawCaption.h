#pragma once
// Captions of owner-drawn buttons: black text with the mnemonic ampersand underlined, or while the
// button is disabled the embossed look (grey over a white copy one pixel right and down).

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// The extent of a caption (ampersands as mnemonics).
QSize CaptionExtent(const QFont& font, const QString& text);
// Draws the caption with its top-left corner at the point.
void DrawCaptionAt(QPainter& painter, const QFont& font, const QString& text, QPoint topLeft, bool disabled);
// Draws the caption centred in the rectangle: left edge (left + right) / 2 - w / 2 and top edge
// (top + bottom) / 2 - h / 2 in exclusive-edge coordinates, moved one pixel right and down while pressed.
// An empty caption draws nothing.
void DrawCenteredCaption(QPainter& painter, const QFont& font, const QString& text, const QRect& rect,
                         bool pressed, bool disabled);
