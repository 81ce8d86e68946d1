/*
 * Runs the folder functions against real directories, links and files and compares the paths and
 * modes that result. Refusals are provoked by putting a wrong object where the temporary folder
 * belongs: GetTempFolder then returns an empty text and TempFolderRefusal gives the reason. An
 * empty text is also how MapNameIntoFolder rejects a name that would leave its folder. The last
 * test points XDG_DATA_HOME at its own folder and puts the old value back at the end, because the
 * variable is shared by the whole process.
 */
#include "platform/system/Folders.h"

#include "SystemTestEnvironment.h"
#include "platform/core/CFile.h"
#include "platform/system/RegistryKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Uses lstat, so a link reports its own mode and not that of its target. The structure starts
// zeroed: a path that does not exist gives 0, which is neither a directory nor a regular file.
mode_t ModeOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(path.toUtf8().constData(), &st);
    return st.st_mode;
}

TEST(FoldersTest, PrivateTempFolderIsCreatedWithMode0700)
{
    SystemTestEnvironment environment;
    const CString folder = GetTempFolder();
    EXPECT_EQ(folder, FromQString(environment.TempFolder()) + "/");
    EXPECT_TRUE(S_ISDIR(ModeOf(environment.TempFolder())));
    // The mask 0777 strips the file type bits, leaving the permissions to compare.
    EXPECT_EQ(ModeOf(environment.TempFolder()) & 0777, 0700u);
    // A second call finds the same folder.
    EXPECT_EQ(GetTempFolder(), folder);
}

// Each case builds one unacceptable object at the folder's path and expects a refusal that leaves
// the object as it was.
TEST(FoldersTest, TempFolderWithWrongPermissionsOwnerOrKindIsRefused)
{
    SystemTestEnvironment environment;
    const QByteArray path = environment.TempFolder().toUtf8();
    const QByteArray other = (environment.Path() + QStringLiteral(u"/other")).toUtf8();
    ASSERT_EQ(::mkdir(other.constData(), 0700), 0);

    struct Case
    {
        const char* what;
        std::function<bool()> make;
        const char* reason; // the end of the refusal message
    };
    // mkdir applies the umask, so a mode that grants write to others needs a chmod afterwards:
    // with umask 022, 0703 would come out as 0701 and the message would name the wrong mode.
    const Case cases[] = {
        {"group may enter", [&] { return ::mkdir(path.constData(), 0750) == 0; },
         "它的权限是 0750，应为 0700。"},
        {"others may write",
         [&] { return ::mkdir(path.constData(), 0703) == 0 && ::chmod(path.constData(), 0703) == 0; },
         "它的权限是 0703，应为 0700。"},
        {"the owner may not write",
         [&] { return ::mkdir(path.constData(), 0500) == 0 && ::chmod(path.constData(), 0500) == 0; },
         "它的权限是 0500，应为 0700。"},
        {"a link to a private folder", [&] { return ::symlink(other.constData(), path.constData()) == 0; },
         "它是一个链接。"},
        {"a plain file",
         [&]
         {
             QFile f(QString::fromUtf8(path));
             return f.open(QIODevice::WriteOnly);
         },
         "它不是文件夹。"},
        {"another owner",
         [&]
         {
             if (::geteuid() != 0)
                 return false; // only root can give a folder away
             return ::mkdir(path.constData(), 0700) == 0 && ::chown(path.constData(), 65534, 65534) == 0;
         },
         "它属于另一个用户。"},
    };
    for (const Case& c : cases)
    {
        ::chmod(path.constData(), 0700);
        // Clears what the previous case left. removeRecursively takes away a folder, while a link
        // or a plain file goes only with the QFile::remove after it.
        QDir(QString::fromUtf8(path)).removeRecursively();
        QFile::remove(QString::fromUtf8(path));
        if (!c.make())
        {
            // This is the one case that may be skipped when it cannot be prepared. For the others
            // a failed setup ends the test, since the checks below would then say nothing about
            // the intended object.
            if (std::string(c.what) == "another owner")
                continue;
            FAIL() << "cannot prepare: " << c.what;
        }
        // Taken before the call, so that a folder quietly changed to 0700 and then accepted or
        // refused would show up as a difference.
        const mode_t before = ModeOf(QString::fromUtf8(path));
        EXPECT_TRUE(GetTempFolder().IsEmpty()) << c.what;
        EXPECT_EQ(ModeOf(QString::fromUtf8(path)), before) << c.what << ": refused, not repaired";
        // Nothing can be placed in a refused folder.
        EXPECT_TRUE(MapNameIntoFolder(GetTempFolder(), "~olepaste.tmp").IsEmpty()) << c.what;
        // The refusal names the folder and the reason.
        EXPECT_EQ(TempFolderRefusal(),
                  "临时文件夹“" + FromQString(QString::fromUtf8(path)) + "”不能使用：" + c.reason)
            << c.what;
    }
    ::chmod(path.constData(), 0700);
    QDir(QString::fromUtf8(path)).removeRecursively();
    QFile::remove(QString::fromUtf8(path));
    // With the obstacle gone the reason is gone too: the answer follows the present state of the
    // path, not the last failure.
    EXPECT_TRUE(TempFolderRefusal().IsEmpty());
    EXPECT_FALSE(GetTempFolder().IsEmpty());
}

// A link waits under the name the program wants to use. Exclusive creation has to fail on it, and
// replacement has to remove the link itself, so that later writes reach a new file and the link's
// target keeps its content.
TEST(FoldersTest, PlantedLinkIsNotFollowed)
{
    SystemTestEnvironment environment;
    const CString folder = GetTempFolder();
    ASSERT_FALSE(folder.IsEmpty());
    const QString target = environment.Path() + QStringLiteral(u"/target.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const CString name = folder + "~olepaste.tmp";
    ASSERT_EQ(::symlink(target.toUtf8().constData(), CFile::LocalPath(name).c_str()), 0);

    EXPECT_FALSE(CreateNewFile(name));
    ASSERT_TRUE(ReplaceWithNewFile(name));
    const QString local = QString::fromStdString(CFile::LocalPath(name));
    // ModeOf does not follow links, so a regular file here proves that the link was replaced and
    // not just its target opened.
    EXPECT_TRUE(S_ISREG(ModeOf(local)));
    EXPECT_EQ(ModeOf(local) & 0777, 0600u);
    {
        // The inner block closes the file before the target is read. Had the link survived, these
        // three bytes would have landed in target.txt.
        CFile file(name, CFile::modeWrite);
        file.Write("new", 3);
    }
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("keep me"));

    // An existing file is replaced by an empty one; a second exclusive creation fails.
    ASSERT_TRUE(ReplaceWithNewFile(name));
    // Size 0 shows that the "new" written above was discarded and the old file not merely kept.
    EXPECT_EQ(QFileInfo(local).size(), 0);
    EXPECT_FALSE(CreateNewFile(name));
}

TEST(FoldersTest, NamesAreMappedIntoTheirFolder)
{
    struct Case
    {
        const char* name;
        const char* mapped; // "" when refused
    };
    // Both separators count and come out as "/". Two dots matter only as a whole component: "a..b"
    // is kept, while "sub/.." is refused although it climbs no higher than the folder itself.
    // Names that start at a root or carry a drive letter are refused, even the relative form
    // "c:photo.jpg".
    const Case cases[] = {
        {"photo.jpg", "/data/photo.jpg"},
        {"sub\\dir\\photo.jpg", "/data/sub/dir/photo.jpg"},
        {"sub/photo.jpg", "/data/sub/photo.jpg"},
        {"a..b\\c", "/data/a..b/c"},
        // A double-byte character whose trail byte is "\" keeps it.
        {"\x81\x5C.jpg", "/data/\x81\x5C.jpg"},
        {"..\\outside.jpg", ""},
        {"sub\\..\\..\\outside.jpg", ""},
        {"sub/..", ""},
        {"\\root.jpg", ""},
        {"/etc/passwd", ""},
        {"C:\\photo.jpg", ""},
        {"c:photo.jpg", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MapNameIntoFolder("/data/", c.name), c.mapped) << c.name;
        // The yes-or-no check must agree with the mapping: it is true exactly where the mapped
        // text is not empty.
        EXPECT_EQ(IsNameInsideFolder(c.name), c.mapped[0] != 0) << c.name;
    }
    // The separator is supplied when the folder text lacks one, so both forms of the folder give
    // the same path.
    EXPECT_EQ(MapNameIntoFolder("/data", "a.jpg"), "/data/a.jpg");
}

TEST(FoldersTest, FolderTextsEndInOneSeparator)
{
    EXPECT_EQ(AppendSeparator("/opt/velmo"), "/opt/velmo/");
    EXPECT_EQ(AppendSeparator("/opt/velmo/"), "/opt/velmo/");
    // A closing backslash already counts as a separator, so no "/" is added after it.
    EXPECT_EQ(AppendSeparator("c:\\"), "c:\\");
    EXPECT_EQ(AppendSeparator("/"), "/");
    const CString document = GetDocumentFolder();
    EXPECT_EQ(document, FromQString(QDir::currentPath()) + "/");
}

TEST(FoldersTest, ProgramFolderComesFromTheRegistryElseTheExecutable)
{
    SystemTestEnvironment environment;
    const CString executableFolder = ExecutableFolder();
    // The expected folder is taken from the helper program's path, so this holds while the helper
    // is built into the same folder as the test program.
    EXPECT_EQ(executableFolder,
              FromQString(QFileInfo(QStringLiteral(SYSTEM_TEST_HELPER)).absolutePath()) + "/");
    // Asked before the key is created, so the executable's folder has to serve as the fallback.
    EXPECT_EQ(GetProgramFolder("VelmoCalendar\\path"), executableFolder);

    RegistryKey key;
    ASSERT_EQ(key.Create("VelmoCalendar\\path"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("PATH", "/opt/日历"), ERROR_SUCCESS);
    // The stored text has no closing separator and gains one; the next value already has it and
    // must not get a second.
    EXPECT_EQ(GetProgramFolder("VelmoCalendar\\path"), "/opt/日历/");
    ASSERT_EQ(key.SetStringValue("PATH", "/opt/velmo/"), ERROR_SUCCESS);
    EXPECT_EQ(GetProgramFolder("VelmoCalendar\\path"), "/opt/velmo/");
}

} // namespace

namespace
{

// Files of the installation folder go to the user's data folder where the installation folder cannot be
// written, and once there are read and written there.
TEST(FoldersTest, ProgramFilesFallBackToTheUserDataFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Kept for the restore at the end; the variable has to be changed before GetUserDataFolder is
    // first called here.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/data")).toUtf8());
    const CString installed = FromQString(root.path()) + "/program/";
    QDir().mkpath(root.path() + QStringLiteral("/program"));
    const CString userData = GetUserDataFolder();
    EXPECT_EQ(userData, FromQString(root.path()) + "/data/velmo/");
    // Nothing in the test creates this folder, so asking for its name is expected to make it.
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/data/velmo")).isDir());

    struct Case
    {
        const char* what;
        CString folder;
        CString expected;
    };
    // The second folder does not exist rather than being write-protected, because root could write
    // into a protected one and the case would fail there.
    const Case cases[] = {
        {"writable installation", installed, installed + "Calendar.env"},
        {"installation that cannot be written", FromQString(root.path()) + "/missing/",
         userData + "Calendar.env"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WritableProgramFile(c.folder, "Calendar.env"), c.expected) << c.what;
        // No copy exists yet, so reading stays with the installation folder even in the case where
        // writing has already moved to the data folder.
        EXPECT_EQ(ReadableProgramFile(c.folder, "Calendar.env"), c.folder + "Calendar.env") << c.what;
    }

    // A copy in the data folder wins for reading and writing, wherever the installation is.
    QFile copy(QString::fromStdString(CFile::LocalPath(userData + "Calendar.env")));
    // An empty file is enough, since the choice depends on the copy being there and not on its
    // content.
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    EXPECT_EQ(WritableProgramFile(installed, "Calendar.env"), userData + "Calendar.env");
    EXPECT_EQ(ReadableProgramFile(installed, "Calendar.env"), userData + "Calendar.env");

    // A null array means the variable was not set and must be removed again; a variable that was
    // set but empty is not null and is put back as empty.
    if (savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);
}

} // namespace
