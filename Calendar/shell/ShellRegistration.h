#pragma once
// The desktop's file association of ".cal" documents: a desktop entry that starts the designer with the
// file and a MIME type recognised by the extension and by the container's leading bytes, both under the
// user's data folder. Files are rewritten only when missing or different, and the MIME database is
// brought up to date with update-mime-database when that tool is installed.

#include <QString>

// $XDG_DATA_HOME, else ~/.local/share.
QString UserDataHome();

// Writes the two files under dataHome for the executable; true when both are as they should be.
bool RegisterShellFileTypes(const QString& executablePath, const QString& dataHome);

// The file names under dataHome.
inline constexpr char DesktopEntryFile[] = "applications/velmo-calendar.desktop";
inline constexpr char MimePackageFile[] = "mime/packages/velmo-calendar.xml";
inline constexpr char CalendarMimeType[] = "application/x-velmo-calendar";
