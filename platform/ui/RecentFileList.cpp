#include "platform/ui/RecentFileList.h"

#include "platform/system/AppProfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

const char* const Section = "Recent File List";

CString EntryName(int index)
{
    CString name;
    name.Format("File%d", index + 1);
    return name;
}

} // namespace

CString RecentFilePath(const CString& path)
{
    if (path.IsEmpty())
        return path;
    const QFileInfo info(ToQString(path));
    // A file that exists is listed under its real path (links resolved), so that every way of reaching it
    // gives the same entry; the real path is taken only when code page 936 holds it.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
    {
        const CString real = FromQString(canonical);
        if (ToQString(real) == canonical)
            return real;
    }
    return FromQString(QDir::cleanPath(info.absoluteFilePath()));
}

RecentFileList::RecentFileList(AppProfile* profile, int maxEntries)
    : m_profile(profile), m_maxEntries(std::clamp(maxEntries, 1, 16))
{
    ReadList();
}

void RecentFileList::ReadList()
{
    m_paths.clear();
    if (m_profile == nullptr)
        return;
    for (int i = 0; i < m_maxEntries; ++i)
    {
        CString path = m_profile->GetProfileString(Section, EntryName(i));
        if (path.IsEmpty())
            continue;
        // A relative entry (kept by an older version as typed on a command line) meant the file in the
        // folder the designer was started from then, which is not known. It is taken as the file in the
        // current folder when that exists, which is the file choosing it would open; otherwise it stays
        // as it is and fails as before when chosen.
        if (QFileInfo(ToQString(path)).isAbsolute() || QFileInfo::exists(ToQString(path)))
            path = RecentFilePath(path);
        if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(path);
    }
}

void RecentFileList::WriteList() const
{
    if (m_profile == nullptr)
        return;
    for (int i = 0; i < m_maxEntries; ++i)
        m_profile->WriteProfileString(Section, EntryName(i), GetAt(i));
}

CString RecentFileList::GetAt(int index) const
{
    return index >= 0 && index < GetSize() ? m_paths[static_cast<size_t>(index)] : CString();
}

void RecentFileList::Add(const CString& typed)
{
    if (typed.IsEmpty())
        return;
    const CString path = RecentFilePath(typed);
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (GetSize() > m_maxEntries)
        m_paths.resize(static_cast<size_t>(m_maxEntries));
    WriteList();
}

void RecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_paths.erase(m_paths.begin() + index);
    WriteList();
}

QString RecentFileList::GetDisplayName(int index) const
{
    if (index < 0 || index >= GetSize())
        return QString();
    // Entries 1 to 9 get their number as mnemonic.
    const QString number = index < 9 ? u"&"_s + QString::number(index + 1) : QString::number(index + 1);
    QString name = QFileInfo(ToQString(GetAt(index))).fileName();
    name.replace(u'&', u"&&"_s);
    return number + u' ' + name;
}
