#pragma once
// The update-pack reader. A pack is an entry count (int32) followed by that many entries, each a file
// name (archive string, sub-folders separated by "\"), a size (uint32) and the file's bytes. The reader
// unpacks every entry into a target folder. Entries are first written into a hidden staging folder inside
// the target (removed afterwards) and moved into place only when the whole pack was read, so a damaged
// pack changes nothing; names that would leave the target folder and sub-folders that are links are
// refused.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

// The three programs that unpack packs differ in their result and one message.
enum class PackBuild
{
    Installer, // all or nothing: when an entry fails the target is left as it was (replaced files are
               // kept until the whole pack is in place)
    Updater,   // places every entry it can
    Designer   // places every entry it can; no access-denied text
};

// Unpacks every entry of the pack into targetFolder (with or without a trailing separator). TRUE only when
// every entry was placed: FALSE when the pack cannot be opened or read (then nothing is written) or an
// entry could not be placed. Errors reading the pack or writing a file are reported by message boxes.
BOOL ExtractPack(const char* packPath, const char* targetFolder, PackBuild build);
