/*
 * Paints a button face that shows a small sample of a style instead of text. SetSample stores the
 * mode, a copy of the style and the caption and schedules a repaint; paintEvent works from those
 * stored members, so a later change to the caller's style does not show until SetSample is called
 * again. Painting goes from the frame inwards: border, arrow, focus background, then the sample,
 * with the caption last and only where the aspect is absent.
 */
#include "Calendar/shell/dialogs/CComboButton.h"

#include "Calendar/settings/FillBrush.h"
#include "Calendar/shell/dialogs/OwnerDrawHelpers.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/OwnerDrawCaption.h"

#include <QPainter>

// CaptionFont is declared before m_font in the class and is therefore initialised first; m_font is
// made from it, so that order has to stay.
CComboButton::CComboButton(QWidget* parent)
    : QPushButton(parent), CaptionFont(MakeCaptionLogFont("仿宋体", 12)), m_font(ToQFont(CaptionFont))
{
}

void CComboButton::SetSample(int mode, const CFontstyle& style, const CString& caption)
{
    Mode = mode;
    Style.Copy(style);
    Caption = caption;
    update();
    setFocus(Qt::OtherFocusReason);
}

void CComboButton::paintEvent(QPaintEvent*)
{
    using namespace Gdiplus;
    QPainter painter(this);
    const bool pressed = isDown();
    Focused = hasFocus() ? 1 : 0;
    ActiveLook = (Focused || pressed || isDefault()) ? 1 : 0;

    // Edges are exclusive, as in the window rectangles the layout is written in.
    int left = 0, top = 0, right = width(), bottom = height();
    painter.fillRect(QRect(left, top, right - left, bottom - top), QColor(127, 157, 185));
    painter.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), Qt::white);
    left += 2, top += 2, right -= 2, bottom -= 2;

    painter.drawImage(QPoint(right - 14, top),
                      DropDownArrowBitmap(ActiveLook ? IDB_DROPDOWN_ARROW_ACTIVE : IDB_DROPDOWN_ARROW));

    // The strip is 18 rows high whatever the button's height and leaves one free column before the
    // arrow. For a button 100 wide, right is 98 here, the arrow starts at column 84 and the strip
    // covers columns 2 to 82.
    QRect s(QPoint(left, top), QPoint(right - 15 - 1, top + 18 - 1));
    if (Focused)
        painter.fillRect(s, QColor(49, 106, 197));
    s.adjust(2, 2, -2, -2);
    // One less than the pixel size, because a one-pixel outline also covers the column at x +
    // width and the row at y + height; the frame thus ends on the last pixel of s.
    const RectF sample(REAL(s.left()), REAL(s.top()), REAL(s.width() - 1), REAL(s.height() - 1));

    bool empty = false;
    {
        Graphics graphics(&painter);
        Pen framePen(Color(0, 0, 0), 1.0f);
        const auto swatch = [&](COLORREF colour, BYTE alpha)
        {
            SolidBrush brush(Color::FromCOLORREF(colour, alpha));
            graphics.FillRectangle(&brush, sample);
            graphics.DrawRectangle(&framePen, sample);
        };
        switch (Mode)
        {
        case SAMPLE_DASH:
        {
            // Line style 5 means no line. It lies outside the dash styles 0 to 4 accepted below,
            // so the grey pen stays solid.
            const bool noLine = Style.LineStyle == 5;
            Pen pen(noLine ? Color(255, 192, 192, 192) : (Focused ? Color(255, 255, 255) : Color(0, 0, 0)),
                    3.0f);
            if (Style.LineStyle >= DashStyleSolid && Style.LineStyle <= DashStyleDashDotDot)
                pen.SetDashStyle(DashStyle(Style.LineStyle));
            const REAL m = REAL((s.top() + s.top() + s.height()) / 2);
            graphics.DrawLine(&pen, REAL(s.left() + 2), m, REAL(s.left() + s.width() - 2), m);
            break;
        }
        case SAMPLE_FILL:
            if (const auto brush =
                    CreateFillBrush(TRUE, Style, 1.0f, sample.X, sample.Y, sample.Width, sample.Height))
            {
                graphics.FillRectangle(brush.get(), sample);
                graphics.DrawRectangle(&framePen, sample);
            }
            else
                empty = true;
            break;
        case SAMPLE_LINECOLOR:
            if (Style.LineStyle == 5)
                empty = true;
            else
                swatch(Style.LineColor, 255);
            break;
        case SAMPLE_SHADOW:
            // Transparency is turned into alpha: 0 gives 255 (opaque), 55 gives 200. The mask
            // keeps the result within a byte.
            if (Style.ShadowType)
                swatch(Style.ShadowColor, BYTE(255 - (Style.ShadowTransparency & 0xFF)));
            else
                empty = true;
            break;
        case SAMPLE_FILLCOLOR:
            swatch(Style.FillColor, 255);
            break;
        case SAMPLE_FILLCOLOR2:
            swatch(Style.FillColor2, 255);
            break;
        case SAMPLE_HATCHFORE:
            swatch(Style.HatchForeColor, 255);
            break;
        case SAMPLE_HATCHBACK:
            swatch(Style.HatchBackColor, 255);
            break;
        default:
            break;
        }

        // White hides the focus colour inside the sample, so the caption stands on white; the
        // dotted frame then shows the focus.
        if (empty)
        {
            SolidBrush white(Color(255, 255, 255));
            graphics.FillRectangle(&white, sample);
            if (Focused)
            {
                Pen dotted(Color(0, 0, 0), 1.0f);
                dotted.SetDashStyle(DashStyleDot);
                graphics.DrawRectangle(&dotted, sample);
            }
        }
    }
    if (empty)
        DrawCenteredCaption(painter, m_font, ToQString(Caption), s, pressed, !isEnabled());
}
