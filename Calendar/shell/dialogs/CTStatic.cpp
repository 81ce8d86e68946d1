/*
 * Paints a label from its own fields instead of QLabel's drawing: background or rounded frame
 * first, then the text with its DT_ flags translated for Qt.
 */
#include "Calendar/shell/dialogs/CTStatic.h"

#include "Calendar/shell/dialogs/OwnerDrawHelpers.h"
#include "platform/ui/LogicalFont.h"

#include <QPainter>

CTStatic::CTStatic(QWidget* parent) : QLabel(parent), TextFont(MakeCaptionLogFont("宋体", 12)) {}

void CTStatic::SetText(const CString& text, UINT format)
{
    TextFormat = format;
    Text = text;
    update();
}

namespace
{
// DT_CENTER wins over DT_RIGHT, and vertical placement counts just for single lines; other text
// starts at the top. Centre, single line and vertical centre together give AlignHCenter,
// TextSingleLine and AlignVCenter. An ampersand marks the mnemonic.
int ToQtTextFlags(UINT format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE)
    {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    }
    else
    {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    return flags | Qt::TextShowMnemonic;
}
} // namespace

void CTStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect c = rect();
    if (Rounded)
    {
        painter.setPen(ToQColor(FrameColor));
        painter.setBrush(ToQColor(FillColor));
        // One pixel smaller, as the outline would otherwise fall outside the right and bottom
        // edges.
        painter.drawRoundedRect(c.adjusted(0, 0, -1, -1), 2, 2);
    }
    else
    {
        painter.fillRect(c, ToQColor(FillColor));
    }
    // Once Text is filled, a later setText no longer shows; SetText replaces it.
    if (Text.IsEmpty())
        Text = FromQString(text());
    painter.setFont(ToQFont(TextFont));
    painter.setPen(ToQColor(TextColor));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(c, ToQtTextFlags(TextFormat), ToQString(Text));
}
