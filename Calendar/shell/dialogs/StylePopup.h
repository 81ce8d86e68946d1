#pragma once
// The window of the style popups (colour palette, line-style popup): a borderless top-level window
// owned by a dialog, with a thin frame of one pixel around its client area, painted in the popups' face
// colour. Children are laid out in client coordinates.

#include <QWidget>

class StylePopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Border = 1;

    // Places the popup with its outer top-left corner at the screen point and shows it on top.
    void ShowAt(const QPoint& screenPoint, int width, int height);
    // The rectangle of a child given in client coordinates.
    static QRect ClientRect(int left, int top, int right, int bottom)
    {
        return QRect(left + Border, top + Border, right - left, bottom - top);
    }

signals:
    // The popup was hidden (after a pick, or by its owner).
    void Hidden();

protected:
    StylePopup() = default;
    // Makes the popup a window owned by the parent.
    void AttachTo(QWidget* parent);
    // Fills the client area and frames the window; the painter then draws in client coordinates.
    void PaintFrameAndFace(class QPainter& painter);
    void hideEvent(QHideEvent* event) override;
};
