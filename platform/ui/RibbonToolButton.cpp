/*
 * Lets the base class finish each press or release, then clears a hover state that the pointer's
 * real position contradicts.
 */
#include "platform/ui/RibbonToolButton.h"

#include <QCursor>
#include <QPointer>

RibbonToolButton::RibbonToolButton(QWidget* parent) : QToolButton(parent) {}

void RibbonToolButton::FollowPointer()
{
    if (!underMouse() || rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    // Qt normally clears this attribute on a leave event; cleared by hand, it needs the repaint to
    // show.
    setAttribute(Qt::WA_UnderMouse, false);
    update();
}

void RibbonToolButton::mousePressEvent(QMouseEvent* event)
{
    // The command run from a menu may delete the button (a ribbon rebuilt).
    QPointer<RibbonToolButton> self(this);
    QToolButton::mousePressEvent(event);
    if (self != nullptr)
        self->FollowPointer();
}

void RibbonToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPointer<RibbonToolButton> self(this);
    QToolButton::mouseReleaseEvent(event);
    if (self != nullptr)
        self->FollowPointer();
}
