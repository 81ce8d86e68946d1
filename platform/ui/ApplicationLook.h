#pragma once
// ApplicationLook: the application's five looks, command ids 215 to 219 (Office 2007 blue, black, silver
// and aqua, Windows 7). Each is a palette and a style sheet for the whole application; the ribbon
// paints its tab row (Window), panel area (Midlight), lines (Mid) and texts from the palette.

#include "platform/core/WinTypes.h"

#include <QPalette>
#include <QString>

class ApplicationLook
{
public:
    static constexpr UINT Office2007Blue = 215;
    static constexpr UINT Office2007Black = 216;
    static constexpr UINT Office2007Silver = 217;
    static constexpr UINT Office2007Aqua = 218;
    static constexpr UINT Windows7 = 219;

    static bool IsLook(UINT id) { return id >= Office2007Blue && id <= Windows7; }
    // The palette and style sheet of a look; ids that are no look give the blue one's.
    static QPalette Palette(UINT id);
    static QString StyleSheet(UINT id);
    // Gives the whole application the look; false (and nothing changed) for an id that is no look.
    static bool Apply(UINT id);
    // The look applied last, 0 before any.
    static UINT Current();
};
