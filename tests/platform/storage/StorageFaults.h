#pragma once
// Faults of the file system under a document storage, made for real in this process: a storage file
// that refuses every write, a limit on how far files may grow (writes beyond it fail as on a full
// disk), and a small file system of its own mounted on a folder. Each fault lasts as long as its object.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Every descriptor of this process open on the file is replaced by one open for reading only: reads go
// on, writes fail whoever the user is (root included). The descriptors come back when it goes.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString& path)
    {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const int readOnly = ::open(QFile::encodeName(canonical).constData(), O_RDONLY | O_CLOEXEC);
        if (canonical.isEmpty() || readOnly < 0)
            return;
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString& entry :
             descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        {
            const int fd = entry.toInt();
            if (fd == readOnly || QFileInfo(descriptors.filePath(entry)).symLinkTarget() != canonical)
                continue;
            const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (kept < 0 || ::dup2(readOnly, fd) < 0)
                continue;
            m_kept.emplace_back(fd, kept);
        }
        ::close(readOnly);
    }
    ~ReadOnlyFile()
    {
        for (const auto& [fd, kept] : m_kept)
        {
            ::dup3(kept, fd, O_CLOEXEC);
            ::close(kept);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // How many descriptors were replaced.
    size_t Replaced() const { return m_kept.size(); }

private:
    std::vector<std::pair<int, int>> m_kept;
};

// No file of this process grows beyond limit bytes: a write across the limit is cut short and one past
// it fails, as on a full disk (the signal the system sends then is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

// A tmpfs of the given size and mode mounted on folder, seen only by the calling thread (which gets a
// mount namespace of its own); needs the right to mount (root). Unmounted when it goes.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString& folder, const char* options) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The size of a file in bytes; 0 when it cannot be read.
inline off_t FileSize(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_size : 0;
}
