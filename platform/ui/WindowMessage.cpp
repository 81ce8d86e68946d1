/*
 * Carries numbered messages over Qt's event system, either synchronously with a result or through
 * the event queue, and holds a guarded pointer to the main window.
 */
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

WindowMessageEvent::WindowMessageEvent(UINT message, std::uintptr_t wParam, std::intptr_t lParam)
    : QEvent(TypeOf(message)), Message(message), WParam(wParam), LParam(lParam)
{
}

UINT WindowMessageEvent::MessageOf(const QEvent* event)
{
    // The range check turns away Qt's built-in events before the costlier cast; the cast then
    // tells window messages from other custom events in the range. Message 0x0400 has type 1000 +
    // 1024 = 2024.
    if (!event || event->type() < QEvent::User || event->type() > QEvent::MaxUser)
        return 0;
    if (const auto* message = dynamic_cast<const WindowMessageEvent*>(event))
        return message->Message;
    return 0;
}

std::intptr_t SendWindowMessage(QObject* receiver, UINT message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!receiver)
        return 0;
    WindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    // Stays 0 unless the receiver's handler wrote a result.
    return event.Result;
}

bool PostWindowMessage(QObject* receiver, UINT message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!receiver)
        return false;
    // Allocated on the heap because the queue takes ownership and deletes the event after
    // delivery.
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
    return true;
}

namespace
{
QPointer<QWidget>& MainWindowSlot()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void SetMainWindow(QWidget* window)
{
    MainWindowSlot() = window;
}

QWidget* GetMainWindow()
{
    return MainWindowSlot().data();
}
