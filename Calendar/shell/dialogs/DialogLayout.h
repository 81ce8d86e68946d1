#pragma once
// What the designer's dialogs share: their layout in dialog units turned into pixels with the dialog
// font, the texts that refuse an out-of-range number, the radio-look images of the option buttons, and
// the up/down buttons bound to an edit.

#include "platform/core/WinTypes.h"

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CString;
class QToolButton;

// The dialog font's average character width and height in pixels.
QSize DialogBaseUnits(const QFont& font);
// A rectangle in dialog units (x x width / 4, y x height / 8) as pixels.
QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height);
// The dialog font "宋体" at a point size.
QFont DialogFont(int pointSize);
// The point of the control's parent just below the control's left edge, where its popup opens.
QPoint PointBelow(const QWidget& control);

// "请输入%d到%d之间的整数。" and "请输入%g到%g之间的数值。" with the bounds filled in.
CString IntegerRangeText(int low, int high);
CString NumberRangeText(double low, double high);
// Reads an edit holding an integer within low..high; false, with nothing shown, otherwise.
bool ParseIntegerEdit(const QLineEdit& edit, int low, int high, int& value);
// Reads an edit holding an integer within low..high; otherwise shows the refusal, puts the focus into
// the edit with its text selected and returns false.
bool ReadIntegerEdit(QLineEdit& edit, int low, int high, int& value);
// Reads an edit holding a finite decimal number within low..high (with checkRange false, any finite
// number); otherwise shows NumberRangeText(low, high), puts the focus into the edit with its text
// selected and returns false.
bool ReadNumberEdit(QLineEdit& edit, double low, double high, double& value, bool checkRange = true);

// The option images of the image option buttons, 13 x 13: 319 checked, 320 unchecked.
constexpr WORD IDB_OPTION_CHECKED = 319;
constexpr WORD IDB_OPTION_UNCHECKED = 320;
QImage OptionBitmap(WORD id);

// An up/down control bound to an edit holding an integer: the up arrow adds, the down arrow subtracts,
// by 1 at once and, while accelerated (the default), 5 after 3 seconds and 10 after 5 seconds of
// holding; the value stays within its range.
class SpinButtons : public QWidget
{
    Q_OBJECT
public:
    explicit SpinButtons(QWidget* parent = nullptr);
    void SetBuddy(QLineEdit* edit) { m_buddy = edit; }
    void SetRange(int low, int high)
    {
        m_low = low;
        m_high = high;
    }
    void SetAccelerated(bool accelerated) { m_accelerated = accelerated; }
    // One step as the arrow does it: +1 up, -1 down.
    void Step(int direction);

    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QLineEdit> m_buddy;
    int m_low = 0;
    int m_high = 100;
    bool m_accelerated = true;
    qint64 m_pressedAt = -1; // when an arrow was pressed, in milliseconds
};
