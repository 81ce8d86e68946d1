#pragma once
// "Resource.ini" in the product folder records the installed resource packs, one line
// "menu<category>=<name>,<local folder>,<date>" per resource, lines ended by CR LF, no section header.
// A resource is identified by its category and local folder; other lines belong to the products and
// are kept as they are, in their order. Dates are compared as "yyyy/mm/dd" text.

#include "CEnvParam.h"

#include "shared/UpdateDates.h"

#include <optional>

// True when the resource needs no download: its pack name is empty, or "Resource.ini" records its
// category and local folder with a date at least as new. The file is created empty when missing; a
// file that cannot be read counts as recording nothing.
BOOL IsResourceInstalled(const tagRESPARAM& resource, CEnvParam& env = theEnvParam);

// Records the resource in "Resource.ini": a line of the same category and local folder with an older
// date is replaced in place, a new resource is appended, every other line is kept. The new text is
// written to "~tmpres.tmp", which replaces "Resource.ini" only when it is complete; a file error shows
// "文件读写错误!" and leaves "Resource.ini" as it was.
void UpdateResourceIni(const tagRESPARAM& resource, CEnvParam& env = theEnvParam);

// Creates every missing folder level of the path ("\" or "/" separators); failures are not reported.
void CreateDirectoryPath(const CString& path);

// The fields of a "menu" line; nothing for a line of another form.
struct ResourceIniLine
{
    CString Category;
    CString ResName;
    CString LocalDir;
    CString UpdateDate;
};
std::optional<ResourceIniLine> ParseResourceIniLine(const CString& line);
// The line recording the resource, without its line end.
CString FormatResourceIniLine(const tagRESPARAM& resource);
