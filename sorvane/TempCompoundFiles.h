#pragma once
// The temporary-file list "~tempcompfile.~tdl" of the designer: an archived string array in the private
// temporary folder whose entries begin with the path of a temporary compound storage, up to the first
// ",". The installer deletes the storages that are left over and drops their entries.

#include "platform/core/CString.h"

// The file name of the list inside the temporary folder.
inline constexpr const char* TempCompoundFileListName = "~tempcompfile.~tdl";

// True for the file name the compound storage gives its temporary files: "~stg", six letters or
// digits, ".tmp".
bool IsTemporaryStorageName(const CString& fileName);

// Cleans the list in tempFolder (ending in a separator; empty when the folder was refused, then nothing
// is done). An entry is dropped when its file is missing, or when it is one of the designer's own
// temporary storages (a regular file of the storage's naming directly in tempFolder) that no running
// designer holds locked, which is then deleted. Any other file is never touched and its entry stays.
// What remains is written back whole; an empty list is deleted. A list that cannot be read counts as
// empty; a damaged one keeps what was read before the damage. Never reports.
void CleanTempCompoundFiles(const CString& tempFolder);
