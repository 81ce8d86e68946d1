/*
 * Paints the whole button itself, in the order background, border, image, caption, without calling
 * the base class's painting. The mouse events maintain a hover flag, the setters store colours and
 * images, and each asks for a repaint; pressed, checked and focus states are read from QPushButton
 * while painting.
 */
#include "platform/ui/ImageOptionButton.h"

#include "platform/ui/LogicalFont.h"
#include "platform/ui/OwnerDrawCaption.h"

#include <QApplication>
#include <QPainter>

namespace
{
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

ImageOptionButton::ImageOptionButton(QWidget* parent)
    : QPushButton(parent), m_captionFont(ToQFont(MakeCaptionLogFont("仿宋体", 13)))
{
    // Without tracking, move events arrive only while a mouse button is held, and mouseMoveEvent
    // could not catch up on a missed enter.
    setMouseTracking(true);
    const QColor face = QApplication::palette().color(QPalette::Button);
    const COLORREF faceColor = RGB(face.red(), face.green(), face.blue());
    // The three states start out equal, so the background does not change with hover or focus
    // until SetBackgroundColor sets them apart.
    for (COLORREF& color : m_colors)
        color = faceColor;
}

void ImageOptionButton::SetCheckBox(bool checkBox)
{
    setCheckable(checkBox);
    update();
}

void ImageOptionButton::SetCheck(int check)
{
    // setChecked has no effect on a button that is not checkable, so even SetCheck(0) turns on
    // check-box behaviour.
    if (!isCheckable())
        setCheckable(true);
    setChecked(check != 0);
    update();
}

void ImageOptionButton::DrawBorder(bool draw)
{
    m_drawBorder = draw;
    update();
}

void ImageOptionButton::SetBackgroundColor(ColorState state, COLORREF color)
{
    // The state is an index into m_colors, so a value outside the enum is ignored here and reads
    // as 0 in the getter.
    if (state < ColorIn || state > ColorFocus)
        return;
    m_colors[state] = color;
    update();
}

COLORREF ImageOptionButton::GetBackgroundColor(ColorState state) const
{
    return state >= ColorIn && state <= ColorFocus ? m_colors[state] : 0;
}

void ImageOptionButton::SetImages(const QImage& active, const QImage& normal)
{
    m_activeImage = active;
    m_normalImage = normal;
    update();
}

void ImageOptionButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void ImageOptionButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_hover)
    {
        m_hover = true;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void ImageOptionButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}

void ImageOptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    const bool pressed = isDown();
    const bool active = pressed || isChecked();
    // Focus wins over hover: a focused button under the mouse keeps the focus colour, and only the
    // border shows the hover.
    const ColorState state = hasFocus() ? ColorFocus : (m_hover ? ColorIn : ColorOut);
    painter.fillRect(r, ToQColor(m_colors[state]));

    if (m_drawBorder && isEnabled() && (active || m_hover))
    {
        // Sunken while pressed or checked, raised while only hovered.
        const QColor light(255, 255, 255);
        const QColor dark(128, 128, 128);
        const QColor topLeft = active ? dark : light;
        const QColor bottomRight = active ? light : dark;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        // QRect's bottom and right are the last pixels inside, so these edges stay within the
        // button. Drawn last, they also own the corners they share with the other two.
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    }

    // With both images null the result is null too, and the caption then starts at the margin.
    const QImage& image = active ? (m_activeImage.isNull() ? m_normalImage : m_activeImage)
                                 : (m_normalImage.isNull() ? m_activeImage : m_normalImage);
    // Moves image and caption one pixel right and down while pressed. In a button 30 high, a 16 by
    // 16 image sits at (3, 7), or (4, 8) pressed, and its caption starts at 3 + 16 + 4 = 23, or
    // 24.
    const int shift = pressed ? 1 : 0;
    int captionLeft = r.left() + ImageMargin;
    if (!image.isNull())
    {
        const QPoint at(r.left() + ImageMargin + shift, r.top() + (r.height() - image.height()) / 2 + shift);
        painter.drawImage(at, image);
        captionLeft = r.left() + ImageMargin + image.width() + CaptionGap;
    }
    const QSize extent = CaptionExtent(m_captionFont, text());
    DrawCaptionAt(painter, m_captionFont, text(),
                  QPoint(captionLeft + shift, r.top() + (r.height() - extent.height()) / 2 + shift),
                  !isEnabled());
}
