#pragma once
// The window of the style popups (colour palette, line-style popup): a borderless top-level window
// owned by a dialog, with a thin frame of one pixel around its client area, painted in the popups' face
// colour. Children are laid out in client coordinates.
//
// A popup belongs to the window of the widget it was created on. A top-level popup does not go with
// that window by itself, so it watches it: when the window is hidden (its dialog ended by OK, Cancel,
// Esc or its close box) the popup hides too, and from then on, while the window is hidden or gone, a
// pick in the popup writes nothing.

#include <QPointer>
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
    // True while a pick may write: the popup has no owner window, or its owner window is shown.
    bool OwnerShowing() const;

signals:
    // The popup was hidden after a pick or by its owner; not when its owner window closed it.
    void Hidden();

protected:
    StylePopup() = default;
    // Makes the popup a window owned by the parent, closed with the parent's window.
    void AttachTo(QWidget* parent);
    // Fills the client area and frames the window; the painter then draws in client coordinates.
    void PaintFrameAndFace(class QPainter& painter);
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The owner window was hidden; the popup is hidden already.
    virtual void OnOwnerClosed() {}

private:
    QPointer<QWidget> m_ownerWindow;
    bool m_owned = false;
    bool m_closingWithOwner = false;
};
