#pragma once
// RibbonToolButton: the flat button of the ribbon's elements. It draws at rest once it has been used and
// the mouse is no longer over it. A popup (the button's menu or gallery) or a modal dialog run by its
// command takes the mouse while the pointer is over the button; the window system then does not always
// tell the button that the pointer left (X reports the crossing only as a grab), and the button would
// stay drawn raised after its menu closed or its command ended.

#include <QToolButton>

class RibbonToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit RibbonToolButton(QWidget* parent = nullptr);

    // Drops the hover look when the pointer is not over the button.
    void FollowPointer();

protected:
    // A press may open the menu and a release runs the command; both return once that is done.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
