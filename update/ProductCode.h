#pragma once
// The products the updater serves and the installer installs, with their program files, registry keys,
// update packs and notification texts; and the registry values through which the designer, the
// updater and the installer hand updates to each other (all under HKEY_CURRENT_CONFIG, strings):
//   path key   "PATH"               the product's installation folder, written by its setup
//   record key "UPDATED"            "1" while a downloaded update pack waits, else "0"
//   record key "UPDATEDATE"         date text of the installed update
//   "VelmoSoftware\CalendarRecord" "UPDATEPACKVERSION"  version of the designer's installer pack

#include "platform/core/WinTypes.h"

#include <span>

struct ProductCode
{
    LONG Code;
    const char* ProgramFile;
    const char* PathKey;
    const char* RecordKey;
    const char* UpdatePack;
    const char* BalloonTitle;
    const char* BalloonTextArgument;   // when the updater was started with an argument
    const char* BalloonTextNoArgument; // when it was started without one

    // The product's row, or null for a code the programs do not serve.
    static const ProductCode* Find(LONG code);
    // Every row, in the order of the codes.
    static std::span<const ProductCode> All();
};

inline constexpr char REGVALUE_PATH[] = "PATH";
inline constexpr char REGVALUE_UPDATED[] = "UPDATED";
inline constexpr char REGVALUE_UPDATEDATE[] = "UPDATEDATE";
inline constexpr char REGVALUE_UPDATEPACKVERSION[] = "UPDATEPACKVERSION";
inline constexpr char CALENDAR_RECORD_KEY[] = "VelmoSoftware\\CalendarRecord";
