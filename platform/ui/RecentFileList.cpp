#include "platform/ui/RecentFileList.h"

#include "platform/system/AppProfile.h"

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
        const CString path = m_profile->GetProfileString(Section, EntryName(i));
        if (!path.IsEmpty())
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

void RecentFileList::Add(const CString& path)
{
    if (path.IsEmpty())
        return;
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
