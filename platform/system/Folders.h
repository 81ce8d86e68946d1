#pragma once
// The programs' folders and safe file names in them. Folder texts are code page 936 and end in "/".
// Names that come from documents, packs or servers may use "\" separators; they are mapped into their
// folder here and never lead out of it.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

// The folder with a trailing separator; one that already ends in "/" or "\" is returned unchanged.
CString AppendSeparator(const CString& folder);

// The folder of the running executable.
CString ExecutableFolder();

// The installation folder: the registry value "PATH" under pathKey (HKEY_CURRENT_CONFIG, read into a
// 260-byte buffer as the programs do), else the folder of the running executable.
CString GetProgramFolder(const CString& pathKey);

// The user's own data folder for files the programs would write into their installation folder:
// "velmo/" in $XDG_DATA_HOME (or ~/.local/share), created when missing.
CString GetUserDataFolder();

// Where a program writes its file name of the installation folder: the installation folder when it can be
// written, else the user's data folder (a system-wide installation); a copy already in the data folder
// stays the one written.
CString WritableProgramFile(const CString& programFolder, const char* name);

// Where a program reads its file name of the installation folder: the copy in the user's data folder when
// there is one (it was written there because the installation folder could not be), else the installation
// folder's.
CString ReadableProgramFile(const CString& programFolder, const char* name);

// The folder of new documents: the process's current directory.
CString GetDocumentFolder();

// The private per-user temporary folder that the three programs share: the folder the environment
// variable VELMO_TEMP_DIR names, else "velmo-<uid>" in $TMPDIR (or /tmp). It is created with mode 0700
// when missing. An empty text when it is not a real directory owned by this user with mode 0700 (a
// link, another owner or other permissions are refused, never repaired).
CString GetTempFolder();

// The message that says why the private temporary folder is refused, naming the folder and the reason;
// empty when GetTempFolder gives a usable folder.
CString TempFolderRefusal();

// True when the folder is a directory (not a link) owned by this user with mode 0700.
bool IsPrivateFolder(const CString& folder);

// True when a relative name stays inside its folder: no drive part, no leading "\" or "/", no ".."
// component, not empty.
bool IsNameInsideFolder(const CString& name);

// folder + name with "\" turned into "/"; empty when the name would leave the folder or the folder is
// empty (a refused temporary folder).
CString MapNameIntoFolder(const CString& folder, const CString& name);

// Creates a new empty file (mode 0600) at path; fails when anything, a link included, is there already.
BOOL CreateNewFile(const CString& path);

// Removes whatever file or link is at path (never what a link points to, never a directory) and creates a
// new empty file there (mode 0600). Afterwards the path can be opened for writing without following a
// planted link.
BOOL ReplaceWithNewFile(const CString& path);

// Creates a new empty file (mode 0600) beside path, named path + "." + six random characters, for a file
// written in full before it is renamed to path; the new file's path, or empty on failure.
CString CreateNewFileBeside(const CString& path);
