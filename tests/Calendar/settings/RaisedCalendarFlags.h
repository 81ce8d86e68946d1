#pragma once
// The calendar change flags a command or dialog raised, for tests that check which groups a calendar
// rebuilds.

#include "Calendar/settings/CEnvParam.h"

#include <vector>

// The raised calendar change flags, as their indices among the 33.
inline std::vector<int> RaisedFlags()
{
    std::vector<int> raised;
    for (int i = 0; i < CalendarChangeFlags::Count; ++i)
        if (theEnvParam.CalendarChanges[i])
            raised.push_back(i);
    return raised;
}
