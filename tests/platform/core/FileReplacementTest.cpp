#include "platform/core/FileReplacement.h"

#include "tests/platform/core/ScopedUmask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{

mode_t ModeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

std::string Contents(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

void WriteText(const std::string& path, const char* text, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
    ::close(fd);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Writes the text through the descriptor and moves the file over target.
bool WriteAndReplace(int fd, const std::string& temporary, const std::string& target, const char* text)
{
    if (::write(fd, text, std::strlen(text)) != static_cast<ssize_t>(std::strlen(text)))
        return false;
    return ReplaceFileKeepingMode(fd, AT_FDCWD, temporary, AT_FDCWD, target);
}

// Gives the folder a default access list (owner rw, group rw, others r) as the raw extended attribute of
// the POSIX access lists; false where the file system has none.
bool SetDefaultAccessList(const std::string& folder)
{
    struct Entry
    {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t NoId = 0xFFFFFFFFu;
    struct
    {
        std::uint32_t version = 2;
        Entry entries[3] = {{0x01, 6, NoId}, {0x04, 6, NoId}, {0x20, 4, NoId}};
    } list;
    return ::setxattr(folder.c_str(), "system.posix_acl_default", &list, sizeof list, 0) == 0;
}

std::vector<std::string> Listing(const QTemporaryDir& dir)
{
    std::vector<std::string> names;
    for (const QString& name :
         QDir(dir.path())
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

// A new file gets what the kernel gives any new file: the umask acts, or the folder's default access
// list in its place; nothing is computed from a mask read by the program.
TEST(FileReplacementTest, NewFilesGetThePermissionsOfAnyNewFile)
{
    const struct
    {
        const char* what;
        mode_t umask;
        bool defaultAccessList;
        mode_t expected;
    } cases[] = {
        {"umask 027", 027, false, 0640},
        {"umask 077", 077, false, 0600},
        {"umask 002", 002, false, 0664},
        {"umask 077 in a folder with a default access list", 077, true, 0664},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString();
        if (c.defaultAccessList && !SetDefaultAccessList(folder))
        {
            std::printf("skipped \"%s\": the file system has no access lists (%s)\n", c.what,
                        std::strerror(errno));
            continue;
        }
        ScopedUmask mask(c.umask);
        const std::string named = folder + "/named.tmp";
        const int first = CreateReplacementFile(AT_FDCWD, named);
        ASSERT_GE(first, 0);
        EXPECT_EQ(ModeOf(named), c.expected);
        ASSERT_TRUE(WriteAndReplace(first, named, folder + "/first.cal", "first"));

        std::string unique;
        const int second = CreateUniqueReplacementFile(AT_FDCWD, folder + "/.second.cal.", unique);
        ASSERT_GE(second, 0);
        EXPECT_EQ(unique.substr(0, unique.size() - 6), folder + "/.second.cal.");
        ASSERT_TRUE(WriteAndReplace(second, unique, folder + "/second.cal", "second"));

        for (const char* name : {"/first.cal", "/second.cal"})
            EXPECT_EQ(ModeOf(folder + name), c.expected) << name;
        EXPECT_EQ(Contents(folder + "/second.cal"), "second");
        EXPECT_EQ(Listing(dir), (std::vector<std::string>{"first.cal", "second.cal"}));
    }
}

// A replaced file hands on every permission bit, the setuid, setgid and sticky bits and a mode that
// forbids writing included.
TEST(FileReplacementTest, ReplacedFilesKeepEveryPermissionBit)
{
    const mode_t modes[] = {0640, 0600, 0444, 0755, 04755, 02755, 01644, 06711, 0604};
    ScopedUmask mask(027);
    for (const mode_t mode : modes)
    {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string target = folder + "/program";
        WriteText(target, "old", mode);
        ASSERT_EQ(ModeOf(target), mode);
        std::string temporary;
        const int fd = CreateUniqueReplacementFile(AT_FDCWD, folder + "/.program.", temporary);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAndReplace(fd, temporary, target, "new"));
        EXPECT_EQ(Contents(target), "new");
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(Listing(dir), std::vector<std::string>{"program"});
    }
}

// Names are handled themselves, never what a link at them points to: a leftover link at the temporary
// name is removed rather than written through, and a link at the target is replaced by the file.
TEST(FileReplacementTest, LinksAreReplacedNeverFollowed)
{
    ScopedUmask mask(022);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    WriteText(folder + "/victim", "victim", 0600);
    ASSERT_EQ(::symlink("victim", (folder + "/leftover.tmp").c_str()), 0);
    ASSERT_EQ(::symlink("victim", (folder + "/target").c_str()), 0);

    const int fd = CreateReplacementFile(AT_FDCWD, folder + "/leftover.tmp");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteAndReplace(fd, folder + "/leftover.tmp", folder + "/target", "new"));
    EXPECT_FALSE(QFileInfo(QString::fromStdString(folder + "/target")).isSymLink());
    EXPECT_EQ(Contents(folder + "/target"), "new");
    // The link's mode (0777) is no file's mode: the new file keeps the mode it was created with.
    EXPECT_EQ(ModeOf(folder + "/target"), 0644u);
    EXPECT_EQ(Contents(folder + "/victim"), "victim");
    EXPECT_EQ(ModeOf(folder + "/victim"), 0600u);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"target", "victim"}));

    // A folder at the temporary name is not removed; a folder at the target is not replaced.
    ASSERT_EQ(::mkdir((folder + "/busy").c_str(), 0700), 0);
    errno = 0;
    EXPECT_EQ(CreateReplacementFile(AT_FDCWD, folder + "/busy"), -1);
    EXPECT_EQ(errno, EISDIR);
    ASSERT_EQ(::mkdir((folder + "/busy/inside").c_str(), 0700), 0);
    const int again = CreateReplacementFile(AT_FDCWD, folder + "/again.tmp");
    ASSERT_GE(again, 0);
    EXPECT_FALSE(WriteAndReplace(again, folder + "/again.tmp", folder + "/busy", "new"));
    EXPECT_EQ(Contents(folder + "/again.tmp"), "new") << "the new file keeps its own name";
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder + "/busy/inside")).isDir());
}

} // namespace
