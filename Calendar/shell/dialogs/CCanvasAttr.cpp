/*
 * Edits a page size and resolution as text while keeping unrounded doubles behind it. ShowValue
 * stores a number together with the text made from it, and ReadEdits returns the stored number for
 * a size whose text is still the same. SwitchUnit and accept both go through ReadEdits before they
 * convert, so a refused entry leaves the values and the unit as they were. OnInitDialog has to run
 * after the caller has set the public fields, because the constructor leaves the edits empty.
 */
#include "Calendar/shell/dialogs/CCanvasAttr.h"

#include "Calendar/shell/dialogs/DialogLayout.h"
#include "platform/core/CString.h"

#include <QLabel>

#include <charconv>
#include <cmath>

namespace
{
constexpr double MillimetresPerInch = 25.4;
constexpr double MinSize = 10.0;
constexpr double MaxSize = 30000.0;
constexpr double MinResolution = 10.0;
constexpr double MaxResolution = 3000.0;

// Whole pixels, truncated toward zero. A size that came from whole pixels is a hair below them after the
// two divisions; the tolerance, far below a pixel, keeps it at its pixel count.
double ToPixels(double millimetres, double resolution)
{
    // The tolerance grows with the size but stays tiny: 30000 mm at 3000 dpi are about 3.5 million
    // pixels, which it raises by about 0.004 of a pixel.
    return std::trunc(resolution * millimetres / MillimetresPerInch * (1.0 + 1e-9));
}

double ToMillimetres(double pixels, double resolution)
{
    return pixels / (resolution / MillimetresPerInch);
}

// The decimal a float stands for: the shortest text that reads back as the same float (25.4f is 25.4,
// not 25.3999996), so that 25.4 mm at 100 dpi are 100 pixels, not 99.
double DecimalOf(float value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    double decimal = value;
    std::from_chars(text, end.ptr, decimal);
    return decimal;
}

// Six significant digits in plain notation, trailing zeros dropped: 3425, 289.983, 0.5.
QString NumberText(double value)
{
    const double magnitude = std::fabs(value);
    // Written as a negation so that NaN, which fails the comparison, also takes this branch and
    // stays clear of log10.
    if (!(magnitude < 1e15))
        return QString::number(value, 'g', 6);
    // 289.98333 has three integer digits and so gets three decimals, 289.983. Below 1 the leading
    // zero counts as a digit, so 0.5 is first written as 0.50000.
    const int integerDigits = magnitude < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    QString text = QString::number(value, 'f', std::max(0, 6 - integerDigits));
    if (text.contains(QLatin1Char('.')))
    {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
} // namespace

CCanvasAttr::CCanvasAttr(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString(CString("画布属性设置")));
    const QFont dialogFont = DialogFont(10);
    setFont(dialogFont);
    resize(DialogUnitsToPixels(dialogFont, 0, 0, 234, 160).size());
    const auto du = [&](int x, int y, int w, int h) { return DialogUnitsToPixels(dialogFont, x, y, w, h); };

    const char* labels[3] = {"宽度(&W)", "高度(&H)", "分辨率(&P)"};
    for (int i = 0; i < 3; ++i)
    {
        const int y = 22 + 28 * i;
        auto* label = new QLabel(ToQString(CString(labels[i])), this);
        label->setGeometry(du(18, y + 2, 44, 10));
        Edits[i].setParent(this);
        Edits[i].setGeometry(du(64, y, 70, 14));
        label->setBuddy(&Edits[i]);
    }
    UnitBox.setTitle(ToQString(CString("单位")));
    UnitBox.setGeometry(du(150, 14, 66, 72));
    MillimetreButton.setText(ToQString(CString("毫米")));
    PixelButton.setText(ToQString(CString("像素")));
    // Positions inside the group box.
    MillimetreButton.setGeometry(du(12, 18, 44, 12));
    PixelButton.setGeometry(du(12, 42, 44, 12));
    // setChecked does not emit clicked, so CheckUnit can set the buttons without starting another
    // conversion.
    connect(&MillimetreButton, &QAbstractButton::clicked, this, &CCanvasAttr::OnMillimetres);
    connect(&PixelButton, &QAbstractButton::clicked, this, &CCanvasAttr::OnPixels);

    OkButton.setText(ToQString(CString("确定")));
    CancelButton.setText(ToQString(CString("取消")));
    OkButton.setDefault(true);
    OkButton.setGeometry(du(60, 128, 50, 14));
    CancelButton.setGeometry(du(124, 128, 50, 14));
    connect(&OkButton, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(&CancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CCanvasAttr::OnInitDialog()
{
    ShowValue(0, DecimalOf(Width));
    ShowValue(1, DecimalOf(Height));
    ShowValue(2, DecimalOf(Resolution));
    Unit = UNIT_MILLIMETRES;
    CheckUnit(UNIT_MILLIMETRES);
}

void CCanvasAttr::ShowValue(int edit, double value)
{
    m_values[edit] = value;
    m_shownTexts[edit] = NumberText(value);
    Edits[edit].setText(m_shownTexts[edit]);
}

void CCanvasAttr::CheckUnit(int unit)
{
    MillimetreButton.setChecked(unit == UNIT_MILLIMETRES);
    PixelButton.setChecked(unit == UNIT_PIXELS);
}

bool CCanvasAttr::ReadEdits(bool checkSizes)
{
    const double lows[3] = {MinSize, MinSize, MinResolution};
    const double highs[3] = {MaxSize, MaxSize, MaxResolution};
    double values[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // The resolution is held to its range even when the sizes are not, because both
        // conversions depend on it and a zero would end up as a divisor.
        if (!ReadNumberEdit(Edits[i], lows[i], highs[i], values[i], checkSizes || i == 2))
            return false;
        // A width of 3425 pixels at 300 dpi is 289.98333 mm, shown as 289.983. Converting the text
        // back would give 3424 pixels; the stored number gives 3425.
        if (Edits[i].text() == m_shownTexts[i])
            values[i] = m_values[i];
    }
    for (int i = 0; i < 3; ++i)
        m_values[i] = values[i];
    Width = static_cast<float>(values[0]);
    Height = static_cast<float>(values[1]);
    Resolution = static_cast<float>(values[2]);
    return true;
}

void CCanvasAttr::OnPixels()
{
    SwitchUnit(UNIT_PIXELS);
}

void CCanvasAttr::OnMillimetres()
{
    SwitchUnit(UNIT_MILLIMETRES);
}

void CCanvasAttr::SwitchUnit(int unit)
{
    if (Unit != unit)
    {
        // Sizes are read without their range here, since a size within it in one unit can exceed
        // it in the other: 20000 mm at 300 dpi become 236220 pixels. OK applies the range.
        if (!ReadEdits(false))
        {
            // The click has already moved the mark to the other button, so it is put back.
            CheckUnit(Unit);
            return;
        }
        const double resolution = m_values[2];
        for (int i = 0; i < 2; ++i)
            ShowValue(i, unit == UNIT_PIXELS ? ToPixels(m_values[i], resolution)
                                             : ToMillimetres(m_values[i], resolution));
        Width = static_cast<float>(m_values[0]);
        Height = static_cast<float>(m_values[1]);
        Unit = unit;
    }
    CheckUnit(unit);
}

void CCanvasAttr::accept()
{
    if (!ReadEdits(true))
        return;
    // Works from the doubles, not from the floats ReadEdits has just written. Unit keeps its
    // value, so after OK it tells which unit was shown last.
    if (Unit == UNIT_PIXELS)
    {
        Width = static_cast<float>(ToMillimetres(m_values[0], m_values[2]));
        Height = static_cast<float>(ToMillimetres(m_values[1], m_values[2]));
    }
    QDialog::accept();
}
