#pragma once
// The bitmaps built into the designer, by resource id. They are drawn here at run time.

#include "platform/core/WinTypes.h"

#include <QImage>

// The drop-down arrows of the owner-drawn controls (14 x 18): plain and in the active look.
constexpr WORD IDB_DROPDOWN_ARROW = 321;
constexpr WORD IDB_DROPDOWN_ARROW_ACTIVE = 322;
// The knob of a comic part that opens the comic menu (14 x 14).
constexpr WORD IDB_CARTOON_KNOB = 328;

// The built-in bitmap of that id as a 32-bit ARGB image; a null image for an unknown id.
QImage LoadBuiltInBitmap(WORD id);
