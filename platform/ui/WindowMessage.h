#pragma once
// Window messages between the designer's windows: a message keeps its number and its two parameters and
// travels as an event whose type is QEvent::User plus the number. Sending delivers at once and returns
// the receiver's result; posting queues the event. The application's main window is registered here so
// that popups can reach it without knowing the frame class.

#include "platform/core/WinTypes.h"

#include <QEvent>
#include <cstdint>

class QObject;
class QWidget;

constexpr UINT WindowMessageBase = 0x0400; // the first message number free for programs' own messages

class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(UINT message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    static QEvent::Type TypeOf(UINT message) { return QEvent::Type(QEvent::User + int(message)); }
    // The message number of an event, 0 for an event that is no window message.
    static UINT MessageOf(const QEvent* event);

    UINT Message = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// Delivers the message at once; 0 when there is no receiver.
std::intptr_t SendWindowMessage(QObject* receiver, UINT message, std::uintptr_t wParam = 0,
                                std::intptr_t lParam = 0);
// Queues the message for the receiver's event loop; false when there is no receiver.
bool PostWindowMessage(QObject* receiver, UINT message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

// The application's main window (not owned; forgotten when it is destroyed).
void SetMainWindow(QWidget* window);
QWidget* GetMainWindow();
