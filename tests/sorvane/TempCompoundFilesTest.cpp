/*
 * Checks the cleaning of a temporary folder by means of a list of the storages left in it. Each
 * cleaning test builds a private folder through SorvaneTestEnvironment, puts files and a binary
 * list there, runs CleanTempCompoundFiles, and then compares the surviving files and the exact
 * bytes of the list. A listed storage goes when it is a plain file directly in the folder, has a
 * storage name and is not in use. The environment must exist before a storage is created, since it
 * sets the variable that names the folder. Storages in use come from a child process holding a
 * lock or from an open CompoundStorage.
 */
#include "sorvane/TempCompoundFiles.h"

#include "SorvaneTestEnvironment.h"
#include "platform/storage/CompoundStorage.h"

#include "platform/core/CFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The list file as the designer writes it: a uint16 count, then each entry as an archive string.
QByteArray ListBytes(const std::vector<QByteArray>& entries, int count = -1)
{
    // A negative count stands for the real number of entries; another value lets the list claim
    // more than it holds. The low byte is stored first, so 10 entries give the bytes 0A 00.
    const int stored = count < 0 ? static_cast<int>(entries.size()) : count;
    QByteArray bytes;
    bytes += char(stored & 0xFF);
    bytes += char(stored >> 8);
    for (const QByteArray& entry : entries)
        bytes += ArchiveString(entry);
    return bytes;
}

// The path in the bytes CString holds, with ",,0" after it. The temporary from FromQString lives
// to the end of the full expression, so the pointer is still good while the two parts are joined.
QByteArray Entry(const QString& path)
{
    return FromQString(path).Bytes().c_str() + QByteArray(",,0");
}

// A file that cannot be opened gives "<missing>", so a deleted file cannot pass for an empty one
// in a comparison.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Another process that holds a storage open and locked, as a running designer does.
class LockHolder
{
public:
    // Two pipes keep the processes in step: the child reports on "ready" once it has tried the
    // lock, then blocks on m_release until the parent lets go. The constructor returns after that
    // report, so a cleaning that follows meets a lock already taken.
    explicit LockHolder(const QString& path)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(m_release), 0);
        // Encoded before the fork, which leaves the child with nothing but system calls to make.
        const QByteArray local = QFile::encodeName(path);
        m_pid = ::fork();
        // The child has to close its own copy of the write end: a pipe reports end of file once no
        // write end is open, so with this copy left open its read would never return and Release
        // would hang. Leaving through _exit skips the exit handlers and output buffers copied from
        // the parent.
        if (m_pid == 0)
        {
            ::close(m_release[1]);
            const int fd = ::open(local.constData(), O_RDWR);
            // One byte carries the result: 1 when the file was opened and locked, 0 when either
            // step failed.
            char c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(m_release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char c = 0;
        // With the parent's write end closed, a child that dies early makes this read return 0 and
        // fail the expectation instead of waiting for ever.
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 1);
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    // Closing the write end ends the child's read, the child exits and the kernel drops its lock.
    // waitpid holds the caller until that has happened, so the next cleaning finds the storage
    // free. With m_pid at -1 a second call, such as the destructor's, does nothing.
    void Release()
    {
        if (m_pid <= 0)
            return;
        ::close(m_release[1]);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
};

TEST(TempCompoundFiles, StorageNaming)
{
    // A storage name is "~stg", exactly six letters or digits, and ".tmp", with case significant
    // in the fixed parts. "~stgAb12Z.tmp" has five characters in the middle and "~stgAb12Z90.tmp"
    // seven, so both are refused.
    const struct
    {
        const char* name;
        bool storage;
    } cases[] = {
        {"~stgAb12Z9.tmp", true},      {"~stg000000.tmp", true},
        {"~stgAb12Z.tmp", false},      {"~stgAb12Z90.tmp", false},
        {"~STGAb12Z9.tmp", false},     {"~stgAb-2Z9.tmp", false},
        {"~stgAb12Z9.TMP", false},     {"~stgAb/2Z9.tmp", false},
        {"~tempcompfile.~tdl", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryStorageName(c.name), c.storage) << c.name;
}

TEST(TempCompoundFiles, DeletesOnlyFreeStoragesOfTheDesigner)
{
    SorvaneTestEnvironment env;
    const QString temp = env.TempFolder() + QLatin1Char('/');
    const QString outside = env.Path() + QStringLiteral(u"/outside");
    WriteTestFile(temp + QStringLiteral(u"~stgFree01.tmp"), "free");
    WriteTestFile(temp + QStringLiteral(u"~stgFree02.tmp"), "free, listed without fields");
    WriteTestFile(temp + QStringLiteral(u"~stgHeld01.tmp"), "held");
    WriteTestFile(outside + QStringLiteral(u"/~stgOuts01.tmp"), "a storage name outside the folder");
    WriteTestFile(outside + QStringLiteral(u"/victim.doc"), "victim");
    WriteTestFile(temp + QStringLiteral(u"notes.txt"), "notes");
    // The link bears a proper storage name but leads to a file outside; neither it nor its target
    // may be removed.
    QFile::link(outside + QStringLiteral(u"/victim.doc"), temp + QStringLiteral(u"~stgLink01.tmp"));
    QDir().mkpath(temp + QStringLiteral(u"~stgDir001.tmp"));

    // The expectations use these indices. 0 and 1 are free storages, 2 is locked, 3 and 4 name
    // files that do not exist. 5 to 9 exist but must stay: a foreign folder, a foreign name, a
    // link, a directory and a path that leaves through "..".
    const std::vector<QByteArray> entries = {
        Entry(temp + QStringLiteral(u"~stgFree01.tmp")),
        FromQString(temp + QStringLiteral(u"~stgFree02.tmp")).Bytes().c_str(),
        Entry(temp + QStringLiteral(u"~stgHeld01.tmp")),
        Entry(temp + QStringLiteral(u"~stgGone01.tmp")),
        Entry(env.Path() + QStringLiteral(u"/nowhere/gone.doc")),
        Entry(outside + QStringLiteral(u"/~stgOuts01.tmp")),
        Entry(temp + QStringLiteral(u"notes.txt")),
        Entry(temp + QStringLiteral(u"~stgLink01.tmp")),
        Entry(temp + QStringLiteral(u"~stgDir001.tmp")),
        Entry(temp + QStringLiteral(u"../outside/victim.doc")),
    };
    const QString list = temp + QStringLiteral(u"~tempcompfile.~tdl");
    WriteTestFile(list, ListBytes(entries));

    // Declared after env and so destroyed before it: the child has ended by the time the folder is
    // removed.
    LockHolder designer(temp + QStringLiteral(u"~stgHeld01.tmp"));
    CleanTempCompoundFiles(env.TempFolderText());

    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral(u"~stgFree01.tmp")));
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral(u"~stgFree02.tmp")));
    EXPECT_EQ(ReadAll(temp + QStringLiteral(u"~stgHeld01.tmp")), "held");
    EXPECT_EQ(ReadAll(outside + QStringLiteral(u"/~stgOuts01.tmp")), "a storage name outside the folder");
    EXPECT_EQ(ReadAll(temp + QStringLiteral(u"notes.txt")), "notes");
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral(u"~stgLink01.tmp")).isSymLink());
    EXPECT_EQ(ReadAll(outside + QStringLiteral(u"/victim.doc")), "victim");
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral(u"~stgDir001.tmp")).isDir());
    // Entries whose file is gone are dropped; what is held or not ours stays listed, in order.
    EXPECT_EQ(ReadAll(list),
              ListBytes({entries[2], entries[5], entries[6], entries[7], entries[8], entries[9]}));

    // Once the designer has let go, its storage goes at the next cleaning.
    designer.Release();
    CleanTempCompoundFiles(env.TempFolderText());
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral(u"~stgHeld01.tmp")));
    EXPECT_EQ(ReadAll(list), ListBytes({entries[5], entries[6], entries[7], entries[8], entries[9]}));
}

// The storages the designer really makes: one left behind by a designer that ended without releasing
// it, one still open.
TEST(TempCompoundFiles, StoragesOfTheStorageLayer)
{
    SorvaneTestEnvironment env;
    int pathPipe[2];
    ASSERT_EQ(::pipe(pathPipe), 0);
    const pid_t crashed = ::fork();
    if (crashed == 0)
    {
        // _exit runs no destructor for this local, so the file stays on disk while the lock of the
        // ended process is gone.
        const std::unique_ptr<CompoundStorage> storage = CompoundStorage::CreateTemporary();
        const CString path = storage ? storage->GetPath() : CString();
        (void)!::write(pathPipe[1], path.GetString(), static_cast<size_t>(path.GetLength()));
        ::_exit(0); // without releasing the storage
    }
    ::close(pathPipe[1]);
    QByteArray leftPath;
    char buffer[512];
    // Reads until end of file, which comes because the parent has closed its write end and the
    // child's closes with its exit.
    for (ssize_t n; (n = ::read(pathPipe[0], buffer, sizeof buffer)) > 0;)
        leftPath.append(buffer, static_cast<int>(n));
    ::close(pathPipe[0]);
    ::waitpid(crashed, nullptr, 0);
    // An empty path means that the child could not create its storage, and the rest would test
    // nothing.
    ASSERT_FALSE(leftPath.isEmpty());
    const CString left(leftPath.toStdString());

    const std::unique_ptr<CompoundStorage> open = CompoundStorage::CreateTemporary();
    ASSERT_TRUE(open);
    const CString openPath = open->GetPath();
    for (const CString& path : {left, openPath})
    {
        ASSERT_EQ(path.Left(env.TempFolderText().GetLength()), env.TempFolderText());
        EXPECT_TRUE(IsTemporaryStorageName(path.Mid(env.TempFolderText().GetLength()))) << path.GetString();
    }
    const QString list = env.TempFolder() + QStringLiteral(u"/~tempcompfile.~tdl");
    const std::vector<QByteArray> entries = {QByteArray(left.GetString()) + ",,0",
                                             QByteArray(openPath.GetString()) + ",,0"};
    WriteTestFile(list, ListBytes(entries));

    CleanTempCompoundFiles(env.TempFolderText());
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(CFile::LocalPath(left).c_str())));
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(CFile::LocalPath(openPath).c_str())));
    EXPECT_EQ(ReadAll(list), ListBytes({entries[1]}));
}

TEST(TempCompoundFiles, ListWithoutRemainingEntriesIsDeleted)
{
    const struct
    {
        const char* name;
        bool writeList;
        bool damaged;
    } cases[] = {
        {"no list", false, false},
        {"every entry gone", true, false},
        {"damaged list: the entries before the damage count", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SorvaneTestEnvironment env;
        const QString temp = env.TempFolder() + QLatin1Char('/');
        const QString list = temp + QStringLiteral(u"~tempcompfile.~tdl");
        WriteTestFile(temp + QStringLiteral(u"~stgFree01.tmp"), "free");
        if (c.writeList)
        {
            const std::vector<QByteArray> entries = {Entry(temp + QStringLiteral(u"~stgFree01.tmp")),
                                                     Entry(temp + QStringLiteral(u"~stgGone01.tmp"))};
            // The damaged list claims 5 entries but holds two, followed by a length byte of 40
            // with no text behind it. Reading fails at the third entry, after the first two have
            // been taken.
            QByteArray bytes = ListBytes(entries, c.damaged ? 5 : -1);
            if (c.damaged)
                bytes += char(40); // a string that ends early
            WriteTestFile(list, bytes);
        }
        CleanTempCompoundFiles(env.TempFolderText());
        EXPECT_FALSE(QFileInfo::exists(list));
        // Without a list the free storage stays, although its name fits: cleaning follows the list
        // and does not search the folder.
        EXPECT_EQ(QFileInfo::exists(temp + QStringLiteral(u"~stgFree01.tmp")), !c.writeList);
    }
}
} // namespace
