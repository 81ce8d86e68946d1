/*
 * Checks how program names are mapped, found among running processes and started, using copies of
 * a small helper program. InstallHelperAs puts the helper into a temporary folder under the name a
 * test needs, so real processes can be observed without the real programs. The running check
 * follows one child from start to end. The start test lets the helper write its arguments to a
 * file and compares them with what was passed.
 */
#include "platform/system/Processes.h"

#include "platform/core/CFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

// Copies the helper program under another name into the folder.
QString InstallHelperAs(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.path() + QChar(u'/') + name;
    QFile::copy(QStringLiteral(PROCESS_TEST_HELPER), path);
    // Owner-only permissions that include execution, so the copy can be run whatever mode it was
    // copied with.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(ProcessesTest, ExeNamesMapToExecutableNames)
{
    struct Case
    {
        const char* name;
        const char* mapped;
    };
    // The ending is dropped in either case of letters, but only at the very end: "update.exe.bak"
    // stays whole. A folder part is kept, and ".exe" alone leaves nothing.
    const Case cases[] = {
        {"update.exe", "update"},
        {"Calendar.exe", "Calendar"},
        {"SORVANE.EXE", "SORVANE"},
        {"/opt/velmo/sorvane.exe", "/opt/velmo/sorvane"},
        {"update", "update"},
        {"update.exe.bak", "update.exe.bak"},
        {".exe", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapProgramName(c.name), c.mapped) << c.name;
}

TEST(ProcessesTest, RunningCheckFindsAChildByProductNameUntilItEnds)
{
    QTemporaryDir dir;
    // Product 3's program: a name no other program on a build machine runs under.
    const QString program = InstallHelperAs(dir, QStringLiteral(u"Quennel"));
    // Makes sure no such process exists beforehand, or the positive checks below would prove
    // nothing.
    EXPECT_FALSE(IsProcessRunning("Quennel.exe"));

    QProcess child;
    // Thirty seconds outlast the checks; the child is killed below and does not run to its end.
    child.start(program, {QStringLiteral(u"sleep"), QStringLiteral(u"30")});
    ASSERT_TRUE(child.waitForStarted(10000));
    EXPECT_TRUE(IsProcessRunning("Quennel.exe"));
    EXPECT_TRUE(IsProcessRunning("Quennel"));
    // The comparison is exact, as the programs' own check is.
    EXPECT_FALSE(IsProcessRunning("quennel.exe"));
    // A leading part of the name is no match either.
    EXPECT_FALSE(IsProcessRunning("Quenne"));

    child.kill();
    // Waiting also collects the ended child. Until then a killed process keeps its entry in the
    // process table and could still be found by name.
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_FALSE(IsProcessRunning("Quennel.exe"));
}

TEST(ProcessesTest, ProgramsStartWithArgumentsUnchangedAndWithoutAShell)
{
    QTemporaryDir dir;
    InstallHelperAs(dir, QStringLiteral(u"sorvane"));
    QFile plain(dir.path() + QStringLiteral(u"/update"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly)); // exists, but cannot be run
    plain.close();

    const CString folder = FromQString(dir.path()) + "/";
    EXPECT_TRUE(ProgramFileExists(folder + "sorvane.exe"));
    EXPECT_FALSE(ProgramFileExists(folder + "update.exe"));
    EXPECT_FALSE(ProgramFileExists(folder + "Calendar.exe"));
    // A missing program must be reported by the return value.
    EXPECT_FALSE(StartProgram(folder + "Calendar.exe", {}));

    const CString record = folder + "args.bin";
    const CString marker = folder + "pwned";
    // The third argument holds two forms of shell command substitution. If a shell saw it, the
    // marker file would be created and the text would arrive changed. The last argument is empty
    // and must not be dropped.
    const std::vector<CString> arguments = {
        "record-args", record, "10,$(touch " + marker + ");`touch " + marker + "`", "two words", "日历", ""};
    ASSERT_TRUE(StartProgram(folder + "sorvane.exe", arguments));

    const QString recordPath = QString::fromStdString(CFile::LocalPath(record));
    QDeadlineTimer deadline(10000);
    // StartProgram does not wait for the program to finish, so the test polls for up to ten
    // seconds. The helper renames its file into place when done, so a file that exists is
    // complete.
    while (!QFile::exists(recordPath) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile file(recordPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> received = file.readAll().split('\0');
    ASSERT_EQ(received.size(), 5); // four arguments, each ended by a NUL
    EXPECT_EQ(FromQString(QString::fromUtf8(received[0])), arguments[2]);
    EXPECT_EQ(received[1], QByteArray("two words"));
    EXPECT_EQ(QString::fromUtf8(received[2]), QStringLiteral(u"日历"));
    // This is the empty argument itself; the fifth piece is just what split leaves after the final
    // NUL.
    EXPECT_EQ(received[3], QByteArray());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(CFile::LocalPath(marker))));
}

} // namespace
