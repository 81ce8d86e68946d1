#pragma once
// The designer's own fontconfig configuration ("fonts.conf", shipped in the program folder): the
// system's configuration plus aliases that map the Windows faces documents name to installed fonts.
// The programs load it themselves at start-up; the environment variable FONTCONFIG_FILE, when set,
// names another file (the test script points it at the source tree's copy).

#include "platform/core/CArray.h"
#include "platform/core/CString.h"

#include <string>

// The configuration file to use: FONTCONFIG_FILE when set, else "fonts.conf" or "res/fonts.conf" in
// the folder of the running program. Empty when there is none.
std::string FindDesignerFontConfiguration();

// Makes the designer's configuration fontconfig's current one (once per process) and exports its path
// in FONTCONFIG_FILE for Qt and child programs. Without the file the system configuration stays in
// use. Returns true when the designer's configuration is loaded.
bool LoadDesignerFontConfiguration();

// The face names the designer's configuration aliases (the first family of each alias), in code page
// 936; names code page 936 cannot hold are left out.
CStringArray GetDesignerFaceAliases();
