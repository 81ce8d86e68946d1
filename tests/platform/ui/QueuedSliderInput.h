#pragma once
// Mouse input for a slider queued as the window system queues what the user does while the program is
// busy: each event is taken when the event loop next runs, behind what was queued before it.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

// The centre of the slider's thumb when it stands at the position, in the slider's coordinates.
inline QPoint ThumbCentre(QSlider* widget, int position)
{
    QStyleOptionSlider option;
    option.initFrom(widget);
    option.orientation = Qt::Horizontal;
    option.minimum = widget->minimum();
    option.maximum = widget->maximum();
    option.sliderPosition = position;
    option.sliderValue = position;
    return widget->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, widget)
        .center();
}

inline void QueueMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    QCoreApplication::postEvent(widget, new QMouseEvent(type, QPointF(at), QPointF(widget->mapToGlobal(at)),
                                                        button, buttons, Qt::NoModifier));
}

// Runs the event loop until everything queued so far has been taken.
inline bool TakeQueuedEvents(QObject* context)
{
    bool taken = false;
    QMetaObject::invokeMethod(
        context, [&] { taken = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return taken; });
}
