#include "UpdatePack.h"

#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileReplacement.h"
#include "platform/system/MessageBox.h"

#include <QString>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr UINT ChunkSize = 4096;
// A stored name longer than a path may be is refused before anything is allocated for it.
constexpr ULONGLONG MaxNameBytes = PATH_MAX;
// The longest name of one path component, in the file system's bytes.
constexpr size_t MaxComponentBytes = NAME_MAX;

// A failure while reading the pack: the extraction cannot go on.
struct PackReadFailure
{
};

void ShowReadCountMessage(const CException& error)
{
    if (const auto* file = dynamic_cast<const CFileException*>(&error))
    {
        if (file->m_cause == CFileException::badPath)
            ShowMessageBox("文件路径不正确!");
        else if (file->m_cause == CFileException::diskFull)
            ShowMessageBox("磁盘空间不足!");
    }
    else if (const auto* archive = dynamic_cast<const CArchiveException*>(&error))
    {
        if (archive->m_cause != CArchiveException::none)
            ShowMessageBox("文件格式错误!");
    }
}

void ShowEntryMessage(const CException& error, PackBuild build)
{
    if (const auto* file = dynamic_cast<const CFileException*>(&error))
    {
        switch (file->m_cause)
        {
        case CFileException::fileNotFound:
            ShowMessageBox("文件并不存在!");
            break;
        case CFileException::badPath:
            ShowMessageBox("文件路径不正确!");
            break;
        case CFileException::accessDenied:
            if (build != PackBuild::Designer)
                ShowMessageBox("文件被禁止访问!");
            break;
        case CFileException::invalidFile:
            ShowMessageBox("无效的文件!");
            break;
        case CFileException::diskFull:
            ShowMessageBox("磁盘空间不足!");
            break;
        default:
            break;
        }
    }
    else if (const auto* archive = dynamic_cast<const CArchiveException*>(&error))
    {
        if (archive->m_cause != CArchiveException::none)
            ShowMessageBox("文件格式错误!");
    }
}

// Splits a pack name into file-system components (UTF-8), or nothing when the name could lead out of
// the target folder or cannot be a file name here: empty parts (a leading, doubled or trailing
// separator), ".", "..", a drive or stream part (":"), NUL bytes, a part too long for the file system.
std::optional<std::vector<std::string>> SplitPackName(const CString& name)
{
    if (name.IsEmpty() || name.Bytes().find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> components;
    int start = 0;
    for (int i = 0; i <= name.GetLength(); ++i)
    {
        // A trail byte of a double-byte character may equal "\": it is not a separator.
        const bool end = i == name.GetLength();
        if (!end && ((name[i] != '\\' && name[i] != '/') || name.IsTrailByteAt(i)))
            continue;
        const CString part = name.Mid(start, i - start);
        const std::string local = ToQString(part).toStdString();
        // A part that loses bytes in conversion is not the name the pack meant.
        if (part.IsEmpty() || local.empty() || FromQString(QString::fromStdString(local)) != part ||
            local == "." || local == ".." || local.find(':') != std::string::npos ||
            local.size() > MaxComponentBytes)
            return std::nullopt;
        components.push_back(local);
        start = i + 1;
    }
    return components;
}

// Opens a folder below parent without following a link; -1 when it is missing, not a folder, or a link.
int OpenSubFolder(int parent, const std::string& name)
{
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

class PackExtraction
{
public:
    PackExtraction(const char* targetFolder, PackBuild build) : m_build(build)
    {
        m_target = CFile::LocalPath(targetFolder);
        while (m_target.size() > 1 && m_target.back() == '/')
            m_target.pop_back();
        m_targetFd = ::open(m_target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~PackExtraction()
    {
        DiscardStaging();
        if (m_targetFd >= 0)
            ::close(m_targetFd);
    }
    PackExtraction(const PackExtraction&) = delete;
    PackExtraction& operator=(const PackExtraction&) = delete;

    // Reads one entry and stages its file. The entry's name when it was staged, else empty. Throws
    // PackReadFailure when the pack cannot be read further.
    CString ExtractPackEntry(CArchive& archive);
    // Moves every staged file into place, in pack order; false when one of them could not be placed.
    // For the installer it is all or nothing: when one cannot be placed, the files placed before it are
    // taken back and the replaced ones restored.
    bool Commit();

private:
    struct StagedFile
    {
        std::vector<std::string> Components;
        std::string StagedName;
    };

    // Reads a stored name whose length is bounded; nothing when it is longer than a path may be (its
    // bytes are then skipped).
    std::optional<CString> ReadName(CArchive& archive);
    // Reads and drops count bytes of the pack.
    void Skip(CArchive& archive, ULONGLONG count);
    // Reads count bytes; throws endOfFile when the pack ends first.
    void ReadFully(CArchive& archive, void* buffer, UINT count);
    bool EnsureStaging();
    void DiscardStaging();
    // The folder of the entry's file inside the target (opened, links refused), or -1.
    int OpenEntryFolder(const std::vector<std::string>& components) const;
    // Reports a read failure once and ends the extraction.
    [[noreturn]] void FailReading(const CException& error)
    {
        ShowEntryMessage(error, m_build);
        throw PackReadFailure{};
    }

    PackBuild m_build;
    std::string m_target;
    int m_targetFd = -1;
    // The staging folder inside the target (its name there) while the pack is read and placed.
    std::string m_stagingLeaf;
    int m_stagingFd = -1;
    std::vector<StagedFile> m_staged;
    // Replaced files kept by the installer while the pack is placed.
    std::vector<std::string> m_backups;
};

void PackExtraction::ReadFully(CArchive& archive, void* buffer, UINT count)
{
    if (archive.Read(buffer, count) != count)
        ThrowArchiveException(CArchiveException::endOfFile, archive.m_strFileName);
}

void PackExtraction::Skip(CArchive& archive, ULONGLONG count)
{
    char buffer[ChunkSize];
    while (count > 0)
    {
        const UINT chunk = static_cast<UINT>(std::min<ULONGLONG>(count, ChunkSize));
        ReadFully(archive, buffer, chunk);
        count -= chunk;
    }
}

std::optional<CString> PackExtraction::ReadName(CArchive& archive)
{
    // The class library's string length: one byte below 0xFF, else 0xFF and a uint16 below 0xFFFE, else
    // also 0xFFFF and a uint32 (and a uint64 after 0xFFFFFFFF). 0xFFFE after the first 0xFF marks the
    // wide form, whose length in characters follows in the same scheme.
    ULONGLONG charSize = 1;
    BYTE byteLength = 0;
    WORD wordLength = 0;
    ULONGLONG length = 0;
    archive >> byteLength;
    if (byteLength < 0xFF)
        length = byteLength;
    else
    {
        archive >> wordLength;
        bool decided = false;
        if (wordLength == 0xFFFE)
        {
            charSize = 2;
            archive >> byteLength;
            if (byteLength < 0xFF)
            {
                length = byteLength;
                decided = true;
            }
            else
                archive >> wordLength;
        }
        if (!decided)
        {
            if (wordLength < 0xFFFF)
                length = wordLength;
            else
            {
                DWORD dwordLength = 0;
                archive >> dwordLength;
                length = dwordLength;
                if (dwordLength == 0xFFFFFFFFu)
                    archive >> length;
            }
        }
    }
    if (length > MaxNameBytes / charSize)
    {
        // Skipped in pieces; a length beyond the pack ends it like any short read.
        archive.CheckAvailable(length, charSize);
        Skip(archive, length * charSize);
        return std::nullopt;
    }
    if (charSize == 1)
    {
        std::string bytes(static_cast<size_t>(length), '\0');
        ReadFully(archive, bytes.data(), static_cast<UINT>(bytes.size()));
        return CString(std::move(bytes));
    }
    std::vector<char16_t> units(static_cast<size_t>(length));
    ReadFully(archive, units.data(), static_cast<UINT>(units.size() * 2));
    return FromUtf16(units.data(), units.size());
}

bool PackExtraction::EnsureStaging()
{
    if (m_stagingFd >= 0)
        return true;
    if (m_targetFd < 0)
        return false;
    // Inside the target, so that moving a file into place is a rename on the same file system even where
    // the target is a mount point of its own. The name is hidden and new; the folder is made relative to
    // the opened target, so a target swapped meanwhile cannot redirect it.
    std::random_device random;
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string leaf = ".unpack-";
        for (int i = 0; i < 8; ++i)
            leaf += Letters[random() % (sizeof Letters - 1)];
        if (::mkdirat(m_targetFd, leaf.c_str(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_stagingFd = OpenSubFolder(m_targetFd, leaf);
        if (m_stagingFd < 0)
        {
            ::unlinkat(m_targetFd, leaf.c_str(), AT_REMOVEDIR);
            return false;
        }
        m_stagingLeaf = std::move(leaf);
        return true;
    }
    return false;
}

void PackExtraction::DiscardStaging()
{
    if (m_stagingFd < 0)
        return;
    for (const StagedFile& file : m_staged)
        ::unlinkat(m_stagingFd, file.StagedName.c_str(), 0);
    m_staged.clear();
    for (const std::string& backup : m_backups)
        ::unlinkat(m_stagingFd, backup.c_str(), 0);
    m_backups.clear();
    ::close(m_stagingFd);
    m_stagingFd = -1;
    ::unlinkat(m_targetFd, m_stagingLeaf.c_str(), AT_REMOVEDIR);
}

int PackExtraction::OpenEntryFolder(const std::vector<std::string>& components) const
{
    // The staging folder is not a place a pack may write to.
    if (m_targetFd < 0 || (!m_stagingLeaf.empty() && components.front() == m_stagingLeaf))
        return -1;
    int folder = ::dup(m_targetFd);
    for (size_t i = 0; folder >= 0 && i + 1 < components.size(); ++i)
    {
        const int next = OpenSubFolder(folder, components[i]);
        ::close(folder);
        folder = next;
    }
    return folder;
}

CString PackExtraction::ExtractPackEntry(CArchive& archive)
{
    std::optional<CString> name;
    DWORD size = 0;
    try
    {
        name = ReadName(archive);
        archive >> size;
    }
    catch (const CException& error)
    {
        FailReading(error);
    }

    std::optional<std::vector<std::string>> components;
    if (name)
        components = SplitPackName(*name);
    int folder = components ? OpenEntryFolder(*components) : -1;
    int out = -1;
    std::string stagedName;
    if (folder >= 0 && EnsureStaging())
    {
        stagedName = std::to_string(m_staged.size() + 1);
        out = CreateReplacementFile(m_stagingFd, stagedName);
    }
    if (folder >= 0)
        ::close(folder);
    if (out < 0)
    {
        // Refused name, missing sub-folder or no place to write: the entry fails without a message, and
        // its data is passed over so that the next entry is read from its start.
        try
        {
            Skip(archive, size);
        }
        catch (const CException& error)
        {
            FailReading(error);
        }
        return CString();
    }

    const auto dropOutput = [&]
    {
        ::close(out);
        ::unlinkat(m_stagingFd, stagedName.c_str(), 0);
    };
    bool written = true;
    char buffer[ChunkSize];
    DWORD left = size;
    while (left > 0)
    {
        const UINT chunk = std::min<DWORD>(left, ChunkSize);
        UINT received = 0;
        try
        {
            received = archive.Read(buffer, chunk);
        }
        catch (const CException& error)
        {
            dropOutput();
            FailReading(error);
        }
        for (UINT done = 0; written && done < received;)
        {
            const ssize_t n = ::write(out, buffer + done, received - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                ShowEntryMessage(CFileException(CFileException::CauseFromErrno(n < 0 ? errno : ENOSPC)),
                                 m_build);
                written = false;
            }
            else
                done += static_cast<UINT>(n);
        }
        if (received < chunk)
        {
            dropOutput();
            FailReading(CArchiveException(CArchiveException::endOfFile));
        }
        left -= received;
        if (!written)
        {
            // The pack is still readable: drop the rest of this entry's data and go on.
            dropOutput();
            try
            {
                Skip(archive, left);
            }
            catch (const CException& error)
            {
                FailReading(error);
            }
            return CString();
        }
    }
    if (::close(out) != 0)
    {
        ShowEntryMessage(CFileException(CFileException::CauseFromErrno(errno)), m_build);
        ::unlinkat(m_stagingFd, stagedName.c_str(), 0);
        return CString();
    }
    m_staged.push_back({std::move(*components), std::move(stagedName)});
    return *name;
}

bool PackExtraction::Commit()
{
    // The installer keeps every file it replaces until the whole pack is in place, so that a pack that
    // cannot be placed completely leaves the previous version as it was.
    const bool keepReplaced = m_build == PackBuild::Installer;
    struct PlacedFile
    {
        const StagedFile* File;
        std::string BackupName; // empty when the entry added a new file
    };
    std::vector<PlacedFile> placedFiles;
    bool allPlaced = true;
    for (size_t i = 0; i < m_staged.size() && (allPlaced || !keepReplaced); ++i)
    {
        const StagedFile& file = m_staged[i];
        const int folder = OpenEntryFolder(file.Components);
        bool placed = false;
        if (folder >= 0)
        {
            const std::string& leaf = file.Components.back();
            struct stat existing
            {
            };
            const bool exists = ::fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
            // A replaced file keeps its permissions (an updated program stays executable), taken before
            // the old file may be moved aside.
            const std::optional<mode_t> keptMode = ReplacedFileMode(folder, leaf);
            std::string backupName;
            bool movedAside = false;
            bool ready = !(exists && S_ISDIR(existing.st_mode));
            if (ready && exists && keepReplaced)
            {
                backupName = "keep-" + std::to_string(i + 1);
                m_backups.push_back(backupName);
                // A second link keeps the old file while the new one takes its name in one step; where
                // the file system has no links the old file is moved aside instead.
                if (::linkat(folder, leaf.c_str(), m_stagingFd, backupName.c_str(), 0) != 0)
                {
                    movedAside = ::renameat(folder, leaf.c_str(), m_stagingFd, backupName.c_str()) == 0;
                    ready = movedAside;
                }
            }
            // The rename replaces a file or a link at the name itself, never what a link points to.
            if (ready)
            {
                const int staged =
                    ::openat(m_stagingFd, file.StagedName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                placed = staged >= 0 &&
                         ReplaceFileKeepingMode(staged, m_stagingFd, file.StagedName, folder, leaf, keptMode);
            }
            if (placed)
                placedFiles.push_back({&file, backupName});
            else if (movedAside)
                ::renameat(m_stagingFd, backupName.c_str(), folder, leaf.c_str());
            ::close(folder);
        }
        if (!placed)
        {
            ::unlinkat(m_stagingFd, file.StagedName.c_str(), 0);
            allPlaced = false;
        }
    }
    if (!allPlaced && keepReplaced)
    {
        // Latest first, so that a name the pack holds twice gets its oldest content back.
        for (auto it = placedFiles.rbegin(); it != placedFiles.rend(); ++it)
        {
            const int folder = OpenEntryFolder(it->File->Components);
            if (folder < 0)
                continue;
            const std::string& leaf = it->File->Components.back();
            if (it->BackupName.empty())
                ::unlinkat(folder, leaf.c_str(), 0);
            else
                ::renameat(m_stagingFd, it->BackupName.c_str(), folder, leaf.c_str());
            ::close(folder);
        }
    }
    return allPlaced;
}
} // namespace

BOOL ExtractPack(const char* packPath, const char* targetFolder, PackBuild build)
{
    CFile pack;
    if (!pack.Open(packPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    PackExtraction extraction(targetFolder, build);
    CArchive archive(&pack, CArchive::load, ChunkSize);
    archive.m_strFileName = packPath;

    LONG count = 0;
    try
    {
        archive >> count;
    }
    catch (const CException& error)
    {
        ShowReadCountMessage(error);
        return FALSE;
    }

    bool entryFailed = false;
    try
    {
        for (LONG i = 0; i < count; ++i)
        {
            if (extraction.ExtractPackEntry(archive).IsEmpty())
                entryFailed = true;
        }
    }
    catch (const PackReadFailure&)
    {
        // A damaged pack changes nothing: the staged files are dropped with the extraction.
        return FALSE;
    }
    // The installer installs a pack whole or not at all: a failed entry leaves the target as it was.
    if (build == PackBuild::Installer && entryFailed)
        return FALSE;
    if (!extraction.Commit())
        entryFailed = true;
    return entryFailed ? FALSE : TRUE;
}
