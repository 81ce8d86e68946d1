#pragma once
// The current style and the whole block of style change flags (CEnvParam::StyleChanged, the twenty field
// flags from AlignChanged to SameHeightChanged and the five spare ones) as they were at one moment. A
// dialog whose palettes write into the current style without being a style command takes one when it
// opens and puts it back when it ends, so that nothing picked there rides on the next style command onto
// the selected object.

#include "Calendar/settings/CFontstyle.h"

class StyleStateSnapshot
{
public:
    static constexpr int FlagCount = 26;

    void Take();
    void Restore() const;

private:
    CFontstyle m_style;
    int m_flags[FlagCount] = {};
};
