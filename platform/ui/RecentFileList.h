#pragma once
// RecentFileList: the most recently used documents, newest first, kept in the application profile as
// section "Recent File List", entries "File1" to "FileN". The application button shows it; choosing
// entry i runs the command ID_FILE_MRU_FILE1 + i.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <QString>

#include <vector>

class AppProfile;

inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_FILE_MRU_FILE16 = 57631;

// The path a recent entry keeps for a path however given (relative to the current folder, through a
// link, with "." or ".." parts): the file's real absolute path when it exists, else the clean absolute
// path.
CString RecentFilePath(const CString& path);

class RecentFileList
{
public:
    // The list reads itself from the profile (which must outlive it); maxEntries is at most 16.
    RecentFileList(AppProfile* profile, int maxEntries);

    // Reads the entries, each under its RecentFilePath and once (a relative entry of an older version
    // only when it names a file of the current folder).
    void ReadList();
    void WriteList() const;

    int GetSize() const { return static_cast<int>(m_paths.size()); }
    int GetMaxSize() const { return m_maxEntries; }
    // The path of an entry, or an empty string.
    CString GetAt(int index) const;
    CString operator[](int index) const { return GetAt(index); }
    // Puts the file first under its RecentFilePath (moving it there when listed already; the oldest
    // entry drops out of a full list) and writes the list.
    void Add(const CString& path);
    void Remove(int index);
    // What the menu shows for an entry: its number and the file name.
    QString GetDisplayName(int index) const;

private:
    AppProfile* m_profile;
    int m_maxEntries;
    std::vector<CString> m_paths;
};
