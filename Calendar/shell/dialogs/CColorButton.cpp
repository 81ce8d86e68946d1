/*
 * Paints the whole button by hand in layers: a background chosen from the hover, pressed, disabled
 * and checked states, then the sample, then the caption. The public mode fields select the sample,
 * and the first one set wins in the order swatch, line, automatic. A disabled button gets its grey
 * swatch or line together with the background and skips the normal sample.
 */
#include "Calendar/shell/dialogs/CColorButton.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/OwnerDrawCaption.h"

#include <QApplication>
#include <QPainter>

// m_font is converted from CaptionFont once, in the initialiser list, so CaptionFont has to stay
// declared before it; changing CaptionFont later does not change what is painted.
CColorButton::CColorButton(QWidget* parent)
    : HoverTrackingButton(parent), CaptionFont(MakeCaptionLogFont("仿宋体", 12)), m_font(ToQFont(CaptionFont))
{
}

namespace
{
void DrawLineSample(QPainter& painter, const QRect& r, int dashStyle, const Gdiplus::Color& color)
{
    Gdiplus::Graphics graphics(&painter);
    Gdiplus::Pen pen(color, 3.0f);
    // A value outside the five styles leaves the pen solid.
    if (dashStyle >= Gdiplus::DashStyleSolid && dashStyle <= Gdiplus::DashStyleDashDotDot)
        pen.SetDashStyle(Gdiplus::DashStyle(dashStyle));
    const float m = float((r.top() + r.top() + r.height()) / 2);
    graphics.DrawLine(&pen, float(r.left() + 8), m, float(r.left() + r.width() - 8), m);
}

// A rectangle filled and framed the way a one-pixel pen frames it: the frame on the outermost pixels.
void FramedRect(QPainter& painter, const QRect& r, const QColor& frame, const QColor& fill)
{
    painter.fillRect(r, frame);
    painter.fillRect(r.adjusted(1, 1, -1, -1), fill);
}
} // namespace

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    const QColor navy(0, 0, 128);
    const QRect inset = r.adjusted(3, 3, -3, -3);

    // The order of the tests is the priority: a checked button under the mouse shows the hover
    // colour, not the checked one.
    if (Hover && pressed)
        FramedRect(painter, r, navy, QColor(254, 128, 62));
    else if (Hover && !disabled)
        FramedRect(painter, r, navy, HoverBrush);
    else if (pressed)
        FramedRect(painter, r, navy, QColor(255, 192, 111));
    else if (disabled)
    {
        if (SwatchMode)
            FramedRect(painter, inset, QColor(192, 192, 192),
                       QApplication::palette().color(QPalette::Button));
        else if (LineMode)
            DrawLineSample(painter, r, DashStyle, Gdiplus::Color(255, 192, 192, 192));
    }
    else if (CheckMode && Checked)
        FramedRect(painter, r, navy, QColor(255, 178, 92));
    else
        painter.fillRect(r, FaceBrush);

    if (!disabled)
    {
        const QColor swatchFrame(172, 168, 153);
        if (SwatchMode)
            FramedRect(painter, inset, swatchFrame, ToQColor(SwatchColor));
        else if (LineMode)
            DrawLineSample(painter, r, DashStyle, Gdiplus::Color(0, 0, 0));
        else if (AutoMode)
        {
            // In a button 20 pixels high the square runs from x 5 to 16 and from y 4 to 15, which
            // is 12 by 12 pixels with its frame.
            const QRect square(QPoint(r.left() + 5, r.top() + 4),
                               QPoint(r.left() + r.height() - 4, r.bottom() - 4));
            FramedRect(painter, square, swatchFrame, ToQColor(AutoColor));
        }
    }

    DrawCenteredCaption(painter, m_font, text(), r, pressed, disabled);
}
