#pragma once
// Small pieces the owner-drawn controls share: colour conversion, hover tracking, and the drop-down
// arrow bitmaps of the combo buttons (program bitmaps 321 and 322, drawn here).

#include "platform/core/WinTypes.h"

#include <QColor>
#include <QImage>
#include <QPushButton>

inline QColor ToQColor(COLORREF c, int alpha = 255)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
}

// The drop-down arrows, 14 x 18: 321 resting, 322 while the button is focused, pressed or default.
constexpr WORD IDB_DROPDOWN_ARROW = 321;
constexpr WORD IDB_DROPDOWN_ARROW_ACTIVE = 322;
QImage DropDownArrowBitmap(WORD id);

// A push button that highlights from the first mouse move over it until the mouse leaves.
class HoverTrackingButton : public QPushButton
{
    Q_OBJECT
public:
    explicit HoverTrackingButton(QWidget* parent = nullptr);

    int Hover = 0;    // the mouse hovers over the button
    int Tracking = 0; // hover and leave tracking has been requested

    void OnMouseHover();
    void OnMouseLeave();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
