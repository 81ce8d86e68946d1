#pragma once
// Programs: the executable name of a program file, starting programs and the running check. Programs are
// started directly with an argument list, never through a shell.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <vector>

// The executable name of a program file: "update.exe" is "update", "/opt/velmo/sorvane.exe" is
// "/opt/velmo/sorvane". Names without ".exe" (in any case) are returned unchanged.
CString MapProgramName(const CString& programFile);

// True when the (mapped) program file exists as an executable regular file.
BOOL ProgramFileExists(const CString& programFile);

// Starts the (mapped) program detached with the given arguments, each passed as one argument unchanged.
// TRUE when the program was started. The program runs on after this process ends.
BOOL StartProgram(const CString& programFile, const std::vector<CString>& arguments);

// True when a process runs whose executable's file name (after the last "/") equals the mapped name
// exactly, compared byte for byte. Processes that cannot be inspected are passed over; when the process
// list cannot be read at all the answer is TRUE, so that nothing is replaced under a running program.
BOOL IsProcessRunning(const CString& programFileName);
