#pragma once
// The window messages the dialogs and popups exchange with the main view and the main frame.

#include "platform/ui/WindowMessage.h"

// Palette to main view, sent: run the fill-effects dialog on the current style and return when it
// closes; CEnvParam::StyleChanged then tells whether it was confirmed.
constexpr UINT WM_FILLEFFECTS = WindowMessageBase + 109;
// Palette to the main window once the palette's window is gone; the frame passes it on to the open
// dialogs, which take the pick over from the current style.
constexpr UINT WM_COLORMENUCLOSED = WindowMessageBase + 241;
