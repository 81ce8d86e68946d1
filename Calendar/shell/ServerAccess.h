#pragma once
// The designer's access to the maker's database server at start-up: the update row of the designer
// (product 10) and the day's start counter. The connection is the installation's database configuration
// (CDbConfig::LoadDefault), kept open in CEnvParam::Connection for the FTP client, which may read the row
// again from the installer-pack download thread. Nothing here is shown to the user except a database
// error while the row is read.

#include "Calendar/settings/CEnvParam.h"

// The designer's product code on the server.
inline constexpr LONG DesignerProductCode = 10;

// Opens CEnvParam::Connection, or reuses it when it is open in the calling thread; an unreachable server
// gives FALSE within the configured connect time-out. Never shows anything.
BOOL ConnectDatabase(CEnvParam& env = theEnvParam);

// The SYSTEMINFO row of product 10; Valid is 1 only when the row was read completely. No connection or
// no row: an empty record, silently. A database error while reading shows the driver's text and returns
// what was read, with Valid 0.
tagSYSTEMINFO ReadUpdateInfo(CEnvParam& env = theEnvParam);

// The day text of the SUMMARY table: "yyyy/mm/dd".
CString DailyUsageDayText(int year, int month, int day);

// Adds this start to 日历登陆小计 of today's SUMMARY row (the server's date), adding the row on the day's
// first start. Only on a connection that is already open; every failure is silent.
void CountDailyUsage(CEnvParam& env = theEnvParam);

// Start-up steps of the application object: reads the row into CEnvParam::SystemInfo (and lets the FTP
// client read it again through CEnvParam::ServerInfoReader) and counts the start when it was read.
void ReadServerAtStartup(CEnvParam& env = theEnvParam);
