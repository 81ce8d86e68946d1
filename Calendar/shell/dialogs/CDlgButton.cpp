/*
 * Draws a push button entirely by hand in one paintEvent: background, rounded frame, shaded face,
 * optional hover or focus frame, and the caption on top. The two virtual steps, PaintFace and
 * PaintHotFrame, read Focused and ActiveLook, which paintEvent refreshes first, so they rely on
 * being called from it in that order. Hover comes from the base class.
 */
#include "Calendar/shell/dialogs/CDlgButton.h"

#include "platform/ui/LogicalFont.h"
#include "platform/ui/OwnerDrawCaption.h"

#include <QApplication>
#include <QPainter>

CDlgButton::CDlgButton(QWidget* parent)
    : HoverTrackingButton(parent), HotPens{{QColor(250, 196, 88), 3},
                                           {QColor(251, 202, 106), 3},
                                           {QColor(252, 210, 121), 2},
                                           {QColor(229, 151, 0), 2}},
      FocusPens{{QColor(153, 198, 252), 3},
                {QColor(162, 189, 252), 3},
                {QColor(162, 201, 255), 2},
                {QColor(162, 201, 255), 2}},
      CaptionFont(MakeCaptionLogFont("仿宋体", 12)), m_font(ToQFont(CaptionFont))
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    FaceColor = RGB(face.red(), face.green(), face.blue());
}

void CDlgButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    const bool pressed = isDown();
    painter.fillRect(r, ToQColor(FaceColor));

    painter.setPen(BorderPen);
    painter.setBrush(Qt::white);
    // The rectangle is one pixel smaller because the pen also covers the column and row at its far
    // edges. The corners outside the curve keep FaceColor.
    painter.drawRoundedRect(r.adjusted(0, 0, -1, -1), 2, 2);

    Focused = hasFocus() ? 1 : 0;
    ActiveLook = (Focused || pressed || isDefault()) ? 1 : 0;

    const QRect face = r.adjusted(EdgeX, EdgeY, -EdgeX, -EdgeY);
    PaintFace(painter, face);
    if (Hover || Focused)
        PaintHotFrame(painter, face);

    DrawCenteredCaption(painter, m_font, text(), r, pressed, !isEnabled());
}

// Fills the face row by row from a table of shades. At rest the last shade is (234, 234, 243);
// with hover and the active look it is (240, 240, 234), so the tint turns from bluish to
// yellowish. The loop bounds rely on the face starting at row and column 2, as EdgeX and EdgeY
// place it. With a face 20 high, row 2 takes shade 6 and rows 20 to 22 take shade 63.
void CDlgButton::PaintFace(QPainter& painter, const QRect& face)
{
    const int h = face.height();
    const int w = face.width();
    // The height is the divisor of the row index below, so an empty face must not get that far.
    if (h <= 0 || w <= 0)
        return;
    QColor shades[64];
    for (int i = 0; i < 64; ++i)
    {
        const int redGreen = Hover ? 255 - i / 4 : 255 - i / 3;
        const int blue =
            Hover ? (ActiveLook ? 255 - i / 3 : 255 - i / 5) : (ActiveLook ? 255 - i / 4 : 255 - i / 5);
        shades[i] = QColor(redGreen, redGreen, blue);
    }
    // The row index counts from the button's top, not the face's, so the last rows run past 63 and keep
    // the darkest shade.
    for (int y = face.top(); y <= h + 2; ++y)
        painter.fillRect(QRect(face.left(), y, w + 2 - face.left(), 1), shades[std::min(63, y * 63 / h)]);
}

void CDlgButton::PaintHotFrame(QPainter& painter, const QRect& face)
{
    // Hover wins when the button has both, and the dotted focus rectangle is then left out too.
    const bool focusLook = Focused && !Hover;
    const FramePen* pens = focusLook ? FocusPens : HotPens;
    // Edges exclusive, as the lines are laid out; a line of width n covers n pixels centred on it,
    // the extra pixel of an even width above or left of it.
    const int left = face.left(), top = face.top(), right = face.left() + face.width(),
              bottom = face.top() + face.height();
    const auto vertical = [&](const FramePen& pen, int x, int y1, int y2) {
        painter.fillRect(QRect(x - pen.Width / 2, std::min(y1, y2), pen.Width, std::abs(y2 - y1)), pen.Color);
    };
    const auto horizontal = [&](const FramePen& pen, int y, int x1, int x2) {
        painter.fillRect(QRect(std::min(x1, x2), y - pen.Width / 2, std::abs(x2 - x1), pen.Width), pen.Color);
    };
    vertical(pens[0], left, bottom - 1, top + 1);
    vertical(pens[1], right - 1, bottom - 1, top);
    horizontal(pens[2], top, left - 1, right - 1);
    horizontal(pens[3], bottom, left, right - 1);

    if (focusLook)
    {
        // The focus rectangle: every other pixel of the face's outline inverted.
        QImage dots(face.size(), QImage::Format_ARGB32);
        // The dots are collected in an image first because both loops visit the corners; inverted
        // straight on the button, a corner would flip twice and look untouched.
        dots.fill(Qt::transparent);
        for (int x = 0; x < face.width(); ++x)
            for (int y : {0, face.height() - 1})
                if ((x + y) % 2 == 0)
                    dots.setPixelColor(x, y, Qt::white);
        for (int y = 0; y < face.height(); ++y)
            for (int x : {0, face.width() - 1})
                if ((x + y) % 2 == 0)
                    dots.setPixelColor(x, y, Qt::white);
        // Difference with white inverts a pixel and a transparent one leaves it alone. The mode
        // must be restored, as the caption is drawn with the same painter afterwards.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.drawImage(face.topLeft(), dots);
        painter.restore();
    }
}
