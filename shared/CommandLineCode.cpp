/*
 * Reads the code digit by digit and gives nothing at the first unfit character.
 */
#include "CommandLineCode.h"

#include <limits>

std::optional<LONG> ReadCommandLineCode(const CString& commandLine)
{
    const int comma = commandLine.Find(',');
    const CString digits = comma < 0 ? commandLine : commandLine.Left(comma);
    if (digits.IsEmpty())
        return std::nullopt;
    long long value = 0;
    for (const char ch : digits.Bytes())
    {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
        // Tested after each digit, so value stays small enough that the next multiplication cannot
        // overflow.
        if (value > std::numeric_limits<LONG>::max())
            return std::nullopt;
    }
    return static_cast<LONG>(value);
}
