/*
 * Serializes into memory, then copies the bytes to a QSaveFile, so every return before the commit
 * leaves the old file untouched.
 */
#include "Calendar/settings/SettingsFile.h"

#include "platform/core/CFile.h"

#include <QSaveFile>
#include <QString>

bool WriteSettingsFile(const CString& path, const std::function<void(CArchive&)>& writer)
{
    CMemFile memory;
    try
    {
        CArchive ar(&memory, CArchive::store);
        writer(ar);
        // Close flushes what the archive still buffers; inside the try, an error raised by that
        // also returns false.
        ar.Close();
    }
    catch (const CException&)
    {
        return false;
    }

    QSaveFile file(QString::fromStdString(CFile::LocalPath(path)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::vector<BYTE>& bytes = memory.Bytes();
    if (file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
