/*
 * Supports dialogs in three ways: it scales dialog-unit layouts to pixels by measuring the font,
 * checks numbers typed into edits, and draws or steps small controls. The reading functions parse
 * first and write the caller's value only on success. A failed read goes through RefuseEdit, which
 * shows the permitted range and returns the user to the edit. SpinButtons works on the text of its
 * bound edit and stores no number of its own, so typed and stepped values cannot drift apart.
 */
#include "Calendar/shell/dialogs/DialogLayout.h"

#include "platform/core/CString.h"
#include "platform/system/MessageBox.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <cmath>

QSize DialogBaseUnits(const QFont& font)
{
    // The average width of the Latin letters, as the dialog manager measures it.
    const QFontMetrics metrics(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string holds 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds to the nearest pixel. An advance of 390 gives 15, then 16 / 2 = 8 for
    // a true average of 7.5.
    const int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return QSize(std::max(width, 1), std::max(metrics.height(), 1));
}

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height)
{
    const QSize base = DialogBaseUnits(font);
    const auto px = [&](int v) { return v * base.width() / 4; };
    const auto py = [&](int v) { return v * base.height() / 8; };
    // Width and height are differences of converted edges, so rectangles that touch in dialog
    // units also touch in pixels. With a base width of 7, x = 1 and width = 2 run from pixel 1 to
    // pixel 5, where a neighbour at x = 3 starts; converting the width alone would give 3 and
    // leave a gap.
    return QRect(px(x), py(y), px(x + width) - px(x), py(y + height) - py(y));
}

QFont DialogFont(int pointSize)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(pointSize);
    return font;
}

QPoint PointBelow(const QWidget& control)
{
    return QPoint(control.x(), control.y() + control.height());
}

CString IntegerRangeText(int low, int high)
{
    CString text;
    text.Format("请输入%d到%d之间的整数。", low, high);
    return text;
}

CString NumberRangeText(double low, double high)
{
    CString text;
    text.Format("请输入%g到%g之间的数值。", low, high);
    return text;
}

namespace
{
// The refusal of an edit's value: the message, then the edit focused with its text selected for retyping.
bool RefuseEdit(QLineEdit& edit, const CString& text)
{
    ShowMessageBox(text, MB_OK | MB_ICONWARNING);
    edit.setFocus();
    edit.selectAll();
    return false;
}
} // namespace

bool ParseIntegerEdit(const QLineEdit& edit, int low, int high, int& value)
{
    bool ok = false;
    const long long typed = edit.text().trimmed().toLongLong(&ok);
    // The range is checked in 64 bits before narrowing, so 3000000000 is refused instead of
    // wrapping to a negative int. Empty text fails the conversion, and value stays untouched.
    if (!ok || typed < low || typed > high)
        return false;
    value = int(typed);
    return true;
}

bool ReadIntegerEdit(QLineEdit& edit, int low, int high, int& value)
{
    if (ParseIntegerEdit(edit, low, high, value))
        return true;
    return RefuseEdit(edit, IntegerRangeText(low, high));
}

bool ReadNumberEdit(QLineEdit& edit, double low, double high, double& value, bool checkRange)
{
    bool ok = false;
    const double typed = edit.text().trimmed().toDouble(&ok);
    // "inf" and "nan" convert too, but are no value a user can mean.
    if (ok && std::isfinite(typed) && (!checkRange || (typed >= low && typed <= high)))
    {
        value = typed;
        return true;
    }
    return RefuseEdit(edit, NumberRangeText(low, high));
}

QImage OptionBitmap(WORD id)
{
    if (id != IDB_OPTION_CHECKED && id != IDB_OPTION_UNCHECKED)
        return QImage();
    QImage image(13, 13, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(28, 81, 128), 1.0));
    painter.setBrush(Qt::white);
    // The half-pixel inset lets the one-pixel pen fill the 13 x 13 image exactly, from 0 to 13,
    // without being cut off. The dot below spans 3.5 to 9.5 and so shares the ring's centre at
    // 6.5.
    painter.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    if (id == IDB_OPTION_CHECKED)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(33, 161, 33));
        painter.drawEllipse(QRectF(3.5, 3.5, 6, 6));
    }
    return image;
}

SpinButtons::SpinButtons(QWidget* parent) : QWidget(parent)
{
    UpButton = new QToolButton(this);
    DownButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {UpButton, DownButton})
    {
        button->setAutoRepeat(true);
        // Without focus on the arrows, clicking them leaves the keyboard in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::pressed, this,
                [this] { m_pressedAt = QDateTime::currentMSecsSinceEpoch(); });
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { Step(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
}

void SpinButtons::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    UpButton->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 21 splits into 10 and 11.
    DownButton->setGeometry(0, half, width(), height() - half);
}

void SpinButtons::Step(int direction)
{
    // The edit is held by a QPointer, so this also covers an edit that has been destroyed.
    if (!m_buddy)
        return;
    const qint64 held = m_accelerated && m_pressedAt >= 0 && (UpButton->isDown() || DownButton->isDown())
                            ? QDateTime::currentMSecsSinceEpoch() - m_pressedAt
                            : 0;
    const int step = held >= 5000 ? 10 : held >= 3000 ? 5 : 1;
    bool ok = false;
    int value = m_buddy->text().trimmed().toInt(&ok);
    // Unreadable or empty text counts as the lower bound before the step is added: with 0..100, up
    // gives 1 and down stays at 0.
    if (!ok)
        value = m_low;
    // Clamping also pulls in a typed number that was already outside: 250 stepped down in 0..100
    // becomes 100. std::clamp needs m_low <= m_high, which SetRange does not check.
    value = std::clamp(value + direction * step, m_low, m_high);
    m_buddy->setText(QString::number(value));
}
