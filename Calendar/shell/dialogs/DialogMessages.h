#pragma once
// The window messages the dialogs and popups exchange with the main view and the main frame.

#include "platform/ui/WindowMessage.h"

// Ribbon, dialogs and popups to the main view: apply the flagged fields of the current style to the
// focus object (wParam: 0 or a shape id to take; lParam: 14 arms the free-path tool on word art).
constexpr UINT WM_CURRENTSTYLECHANGED = WindowMessageBase + 105;
// Palette to main view, sent: run the fill-effects dialog on the current style and return when it
// closes; CEnvParam::StyleChanged then tells whether it was confirmed.
constexpr UINT WM_FILLEFFECTS = WindowMessageBase + 109;
// Palette to the main window once the palette's window is gone; the frame passes it on to the open
// dialogs, which take the pick over from the current style.
constexpr UINT WM_COLORMENUCLOSED = WindowMessageBase + 241;
