#pragma once
// Faults of the file system under a document storage, made in this process: writes to a storage file
// refused with an I/O error, a limit on how far files may grow (writes beyond it fail as on a full disk),
// and a small file system of its own mounted on a folder. Each fault lasts as long as its object.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Writes to one SQLite file of this process refused with an I/O error, as from a failing disk or a file
// system gone read-only, while its descriptors, locks and bytes stay as they are. The refusal sits in a
// file layer of SQLite that hands everything else to the system's own layer unchanged; it becomes the
// default layer when RefusedWrites::Install() is first called, and sees the files opened after that, so a
// test installs it before the storage it aims at is opened. The refusal lasts as long as its object.
class RefusedWrites
{
public:
    // Makes the refusing layer SQLite's default (once per process; later calls do nothing).
    static void Install()
    {
        static const bool installed = []
        {
            sqlite3_initialize();
            Layer& layer = TheLayer();
            layer.system = sqlite3_vfs_find(nullptr);
            sqlite3_vfs& vfs = layer.vfs;
            vfs = *layer.system;
            vfs.zName = "velmo-refused-writes";
            vfs.szOsFile = static_cast<int>(sizeof(RefusingFile)) + layer.system->szOsFile;
            vfs.pNext = nullptr;
            vfs.pAppData = nullptr;
            vfs.xOpen = &Open;
            vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir)
            { return System()->xDelete(System(), name, syncDir); };
            vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out)
            { return System()->xAccess(System(), name, flags, out); };
            vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out)
            { return System()->xFullPathname(System(), name, size, out); };
            vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return System()->xDlOpen(System(), name); };
            vfs.xDlError = [](sqlite3_vfs*, int size, char* out) { System()->xDlError(System(), size, out); };
            vfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol)
            { return System()->xDlSym(System(), handle, symbol); };
            vfs.xDlClose = [](sqlite3_vfs*, void* handle) { System()->xDlClose(System(), handle); };
            vfs.xRandomness = [](sqlite3_vfs*, int size, char* out)
            { return System()->xRandomness(System(), size, out); };
            vfs.xSleep = [](sqlite3_vfs*, int micro) { return System()->xSleep(System(), micro); };
            vfs.xCurrentTime = [](sqlite3_vfs*, double* out)
            { return System()->xCurrentTime(System(), out); };
            vfs.xGetLastError = [](sqlite3_vfs*, int size, char* out)
            { return System()->xGetLastError(System(), size, out); };
            vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out)
            { return System()->xCurrentTimeInt64(System(), out); };
            vfs.xSetSystemCall = [](sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
            { return System()->xSetSystemCall(System(), name, call); };
            vfs.xGetSystemCall = [](sqlite3_vfs*, const char* name)
            { return System()->xGetSystemCall(System(), name); };
            vfs.xNextSystemCall = [](sqlite3_vfs*, const char* name)
            { return System()->xNextSystemCall(System(), name); };
            vfs.iVersion = std::min(vfs.iVersion, 3);
            return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
        }();
        (void)installed;
    }

    // Refuses the writes to the file at path (and to its journal) after the first letThrough of them,
    // refused of them (-1: every one until the object goes).
    explicit RefusedWrites(const QString& path, int letThrough = 0, int refused = -1)
        : m_fault(std::make_shared<Fault>())
    {
        m_fault->path = Canonical(QFile::encodeName(path).toStdString());
        m_fault->letThrough = letThrough;
        m_fault->toRefuse = refused;
        const std::lock_guard<std::mutex> lock(TheLayer().mutex);
        TheLayer().faults.push_back(m_fault);
    }
    ~RefusedWrites()
    {
        Layer& layer = TheLayer();
        const std::lock_guard<std::mutex> lock(layer.mutex);
        layer.faults.erase(std::remove(layer.faults.begin(), layer.faults.end(), m_fault),
                           layer.faults.end());
    }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

    // Whether a connection has the file open through the refusing layer, so that the refusal reaches it.
    bool Watched() const
    {
        Layer& layer = TheLayer();
        const std::lock_guard<std::mutex> lock(layer.mutex);
        return std::find(layer.openFiles.begin(), layer.openFiles.end(), m_fault->path) !=
               layer.openFiles.end();
    }
    // How many writes were refused so far.
    int Refused() const
    {
        const std::lock_guard<std::mutex> lock(TheLayer().mutex);
        return m_fault->refusedSoFar;
    }

private:
    struct Fault
    {
        std::string path;
        int letThrough = 0;
        int toRefuse = -1;
        int refusedSoFar = 0;
    };
    struct Layer
    {
        sqlite3_vfs vfs{};
        sqlite3_vfs* system = nullptr;
        std::mutex mutex;
        std::vector<std::shared_ptr<Fault>> faults;
        // The canonical paths of the files open through the layer, one entry per open file.
        std::vector<std::string> openFiles;
    };
    // A file of the layer: the system's own file follows it in the same allocation.
    struct RefusingFile
    {
        sqlite3_file base;
        sqlite3_io_methods methods;
        // The file's canonical path; null for a file without a name.
        std::string* ownPath;
        // The error number of a refusal, reported until the system's layer fails on its own.
        int refusedErrno;
        sqlite3_file* System() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static Layer& TheLayer()
    {
        static Layer layer;
        return layer;
    }
    static sqlite3_vfs* System() { return TheLayer().system; }
    static std::string Canonical(const std::string& path)
    {
        char resolved[PATH_MAX];
        return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    }
    // Whether this write to the file is refused; counts it.
    static bool Refuse(RefusingFile* file)
    {
        if (!file->ownPath)
            return false;
        Layer& layer = TheLayer();
        const std::lock_guard<std::mutex> lock(layer.mutex);
        for (const std::shared_ptr<Fault>& fault : layer.faults)
        {
            const std::string& name = *file->ownPath;
            if (name != fault->path && name != fault->path + "-journal" && name != fault->path + "-wal")
                continue;
            if (fault->letThrough > 0)
            {
                --fault->letThrough;
                return false;
            }
            if (fault->toRefuse == 0)
                return false;
            if (fault->toRefuse > 0)
                --fault->toRefuse;
            ++fault->refusedSoFar;
            file->refusedErrno = EIO;
            return true;
        }
        return false;
    }
    static RefusingFile* Of(sqlite3_file* file) { return reinterpret_cast<RefusingFile*>(file); }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* out, int flags, int* outFlags)
    {
        RefusingFile* file = Of(out);
        file->base.pMethods = nullptr;
        file->ownPath = nullptr;
        file->refusedErrno = 0;
        const int result = System()->xOpen(System(), name, file->System(), flags, outFlags);
        const sqlite3_io_methods* system = file->System()->pMethods;
        if (!system)
            return result;
        if (result == SQLITE_OK && name)
        {
            file->ownPath = new std::string(Canonical(name));
            const std::lock_guard<std::mutex> lock(TheLayer().mutex);
            TheLayer().openFiles.push_back(*file->ownPath);
        }
        sqlite3_io_methods& m = file->methods;
        m = sqlite3_io_methods{};
        m.iVersion = std::min(system->iVersion, 3);
        m.xClose = [](sqlite3_file* f)
        {
            RefusingFile* file = Of(f);
            const int result = file->System()->pMethods->xClose(file->System());
            if (file->ownPath)
            {
                Layer& layer = TheLayer();
                const std::lock_guard<std::mutex> lock(layer.mutex);
                const auto found = std::find(layer.openFiles.begin(), layer.openFiles.end(), *file->ownPath);
                if (found != layer.openFiles.end())
                    layer.openFiles.erase(found);
                delete file->ownPath;
                file->ownPath = nullptr;
            }
            return result;
        };
        m.xRead = [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
        { return Of(f)->System()->pMethods->xRead(Of(f)->System(), buffer, amount, offset); };
        m.xWrite = [](sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
        {
            if (Refuse(Of(f)))
                return SQLITE_IOERR_WRITE;
            const int result = Of(f)->System()->pMethods->xWrite(Of(f)->System(), buffer, amount, offset);
            if (result != SQLITE_OK)
                Of(f)->refusedErrno = 0;
            return result;
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size)
        {
            if (Refuse(Of(f)))
                return SQLITE_IOERR_TRUNCATE;
            const int result = Of(f)->System()->pMethods->xTruncate(Of(f)->System(), size);
            if (result != SQLITE_OK)
                Of(f)->refusedErrno = 0;
            return result;
        };
        m.xSync = [](sqlite3_file* f, int flags)
        { return Of(f)->System()->pMethods->xSync(Of(f)->System(), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size)
        { return Of(f)->System()->pMethods->xFileSize(Of(f)->System(), size); };
        m.xLock = [](sqlite3_file* f, int level)
        { return Of(f)->System()->pMethods->xLock(Of(f)->System(), level); };
        m.xUnlock = [](sqlite3_file* f, int level)
        { return Of(f)->System()->pMethods->xUnlock(Of(f)->System(), level); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out)
        { return Of(f)->System()->pMethods->xCheckReservedLock(Of(f)->System(), out); };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg)
        {
            RefusingFile* file = Of(f);
            if (op == SQLITE_FCNTL_LAST_ERRNO && file->refusedErrno != 0)
            {
                *static_cast<int*>(arg) = file->refusedErrno;
                return SQLITE_OK;
            }
            // Growing the file ahead of the writes is a write of its own.
            if (op == SQLITE_FCNTL_SIZE_HINT && Refuse(file))
                return SQLITE_IOERR_TRUNCATE;
            return file->System()->pMethods->xFileControl(file->System(), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f)
        { return Of(f)->System()->pMethods->xSectorSize(Of(f)->System()); };
        m.xDeviceCharacteristics = [](sqlite3_file* f)
        { return Of(f)->System()->pMethods->xDeviceCharacteristics(Of(f)->System()); };
        if (m.iVersion >= 2)
        {
            m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out)
            { return Of(f)->System()->pMethods->xShmMap(Of(f)->System(), region, size, extend, out); };
            m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags)
            { return Of(f)->System()->pMethods->xShmLock(Of(f)->System(), offset, n, flags); };
            m.xShmBarrier = [](sqlite3_file* f) { Of(f)->System()->pMethods->xShmBarrier(Of(f)->System()); };
            m.xShmUnmap = [](sqlite3_file* f, int deleteFlag)
            { return Of(f)->System()->pMethods->xShmUnmap(Of(f)->System(), deleteFlag); };
        }
        if (m.iVersion >= 3)
        {
            m.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
            { return Of(f)->System()->pMethods->xFetch(Of(f)->System(), offset, amount, out); };
            m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page)
            { return Of(f)->System()->pMethods->xUnfetch(Of(f)->System(), offset, page); };
        }
        file->base.pMethods = &file->methods;
        return result;
    }

    std::shared_ptr<Fault> m_fault;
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
