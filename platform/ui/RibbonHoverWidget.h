#pragma once
// RibbonHoverWidget: a widget of painted cells (tabs, gallery items) that highlights the cell under the
// mouse. Subclasses say which cell a point hits.

#include <QMouseEvent>
#include <QWidget>

class RibbonHoverWidget : public QWidget
{
public:
    explicit RibbonHoverWidget(QWidget* parent = nullptr) : QWidget(parent) { setMouseTracking(true); }

protected:
    // The cell at a point, or -1.
    virtual int HitTest(QPoint point) const = 0;
    int HoverIndex() const { return m_hover; }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        SetHover(HitTest(event->position().toPoint()));
        QWidget::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        SetHover(-1);
        QWidget::leaveEvent(event);
    }

private:
    void SetHover(int index)
    {
        if (index == m_hover)
            return;
        m_hover = index;
        update();
    }

    int m_hover = -1;
};
