#pragma once
// A flat owner-drawn button with an optional image at its left and the caption beside it: hover
// highlighting, a background colour for each of the states mouse inside, mouse outside and focused, an
// optional border, a tool tip, and optionally check-box behaviour (a click toggles the check state).
// Its caption font is "仿宋体" at 13 pixels, never the dialog font.

#include "platform/core/WinTypes.h"

#include <QImage>
#include <QPushButton>

class ImageOptionButton : public QPushButton
{
    Q_OBJECT
public:
    enum ColorState
    {
        ColorIn = 0,   // the mouse is over the button
        ColorOut = 1,  // the mouse is elsewhere
        ColorFocus = 2 // the button has the keyboard focus
    };

    explicit ImageOptionButton(QWidget* parent = nullptr);

    // Check-box behaviour: a click toggles the check state.
    void SetCheckBox(bool checkBox);
    bool IsCheckBox() const { return isCheckable(); }
    // The check-state messages: non-zero checks; the button repaints.
    void SetCheck(int check);
    int GetCheck() const { return isChecked() ? 1 : 0; }

    void DrawBorder(bool draw);
    bool IsBorderDrawn() const { return m_drawBorder; }
    void SetBackgroundColor(ColorState state, COLORREF color);
    COLORREF GetBackgroundColor(ColorState state) const;
    // active: shown while the button is pressed or checked; normal: otherwise. A null image falls back
    // to the other one.
    void SetImages(const QImage& active, const QImage& normal);
    void SetTooltipText(const QString& text) { setToolTip(text); }

    bool IsHovered() const { return m_hover; }
    // The image's left edge and the gap between image and caption.
    static constexpr int ImageMargin = 3;
    static constexpr int CaptionGap = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont m_captionFont;
    bool m_drawBorder = true;
    bool m_hover = false;
    COLORREF m_colors[3];
    QImage m_activeImage;
    QImage m_normalImage;
};
