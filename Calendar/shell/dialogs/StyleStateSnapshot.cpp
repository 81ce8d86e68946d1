/*
 * Saves and restores the global current style together with its change flags. Take copies both out
 * of theEnvParam and Restore writes both back, reaching the flags through the same pointer list,
 * so an index means the same flag in both directions. Take has to run first, because a fresh
 * snapshot holds only zero flags.
 */
#include "Calendar/shell/dialogs/StyleStateSnapshot.h"

#include "Calendar/settings/CEnvParam.h"

#include <array>

namespace
{
// The flag block in its order in the settings object.
std::array<int*, StyleStateSnapshot::FlagCount> FlagBlock()
{
    CEnvParam& e = theEnvParam;
    // The number of entries must match FlagCount: 1 + 20 + 5 = 26. A surplus entry does not
    // compile, but a forgotten one leaves a null pointer at the end, which Take and Restore would
    // dereference.
    return {&e.StyleChanged,         &e.AlignChanged,         &e.DirectionChanged,
            &e.SpacingChanged,       &e.FaceChanged,          &e.SizeChanged,
            &e.BoldChanged,          &e.ItalicChanged,        &e.FillChanged,
            &e.LineColorChanged,     &e.LineStyleChanged,     &e.LineWidthChanged,
            &e.TransparencyChanged,  &e.ShadowColorChanged,   &e.ShadowTypeChanged,
            &e.ShadowOffsetXChanged, &e.ShadowOffsetYChanged, &e.ShadowTransparencyChanged,
            &e.ShadowFadeChanged,    &e.StyleFlagChanged,     &e.SameHeightChanged,
            &e.SpareChangeFlags[0],  &e.SpareChangeFlags[1],  &e.SpareChangeFlags[2],
            &e.SpareChangeFlags[3],  &e.SpareChangeFlags[4]};
}
} // namespace

void StyleStateSnapshot::Take()
{
    // Without a current style only the flags are saved.
    if (theEnvParam.CurrentStyle)
        m_style.Copy(*theEnvParam.CurrentStyle);
    const auto block = FlagBlock();
    for (int i = 0; i < FlagCount; ++i)
        m_flags[i] = *block[i];
}

void StyleStateSnapshot::Restore() const
{
    // Copied into the same object: whoever holds the current style keeps a valid pointer.
    if (theEnvParam.CurrentStyle)
        theEnvParam.CurrentStyle->Copy(m_style);
    const auto block = FlagBlock();
    for (int i = 0; i < FlagCount; ++i)
        *block[i] = m_flags[i];
}
