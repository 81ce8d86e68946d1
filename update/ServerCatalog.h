#pragma once
// What the updater reads from the maker's database server: the product's installation folder (from
// the registry), the connection, the product's SYSTEMINFO row and the resource packs of RESOURCEMAN
// still to be fetched. The database is optional: without it the row is empty and the list too.

#include "CEnvParam.h"

// Sets ProgramFolder from the registry value "PATH" under the product's path key, with a trailing
// separator. FALSE (ProgramFolder unchanged) for an unknown product, a missing key or value.
BOOL ReadProductPath(CEnvParam& env = theEnvParam);

// Opens the connection named by the installation's database configuration, or reuses it when it is
// open in the calling thread. FALSE without a configuration or a server.
BOOL OpenDBConnection(CEnvParam& env = theEnvParam);

// The product's SYSTEMINFO row: strings without trailing blanks, NeedDownload as a number, NULL columns
// empty or 0. An empty record when there is no connection or no row; a database error shows its text
// in a message box and also gives the empty record.
tagSYSTEMINFO ReadSystemInfo(CEnvParam& env = theEnvParam);

// Fills the list with the RESOURCEMAN rows to download: not installed (IsResourceInstalled), level below
// 4, and made for the product. Counts each listed row in 下载次数 of the rows with its category and name.
// TRUE when the list is not empty; a database error ends the query silently with FALSE, keeping the rows
// listed so far.
BOOL QueryResourceList(CArray<tagRESPARAM>& list, CEnvParam& env = theEnvParam);

// True when the 适用版本 text names the product: whole codes compared, so "10" does not name product 1.
// Codes are the runs of digits; anything else separates them.
bool AppliesToProduct(const CString& versions, LONG productCode);
