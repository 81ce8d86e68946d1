/*
 * Tests the installer dialog from its command line to the installed files. The fixture gives five
 * products a folder, a waiting update pack and registry values, and plants two leftover files that
 * a normal run cleans away. A test queues an answer to the question, runs the dialog modally with
 * an install wait of its own, and then reads the product folder, the registry and the recorded
 * message boxes. The later tests take or watch the locks that keep installers and designers apart,
 * with a second process as the designer and, in some rows, the installer started as a program.
 */
#include "sorvane/CsorvaneDlg.h"
#include "sorvane/CsorvaneApp.h"

#include "SorvaneTestEnvironment.h"
#include "platform/system/RecordingMessageBox.h"
#include "platform/system/RegistryKey.h"
#include "platform/system/SingleInstanceLock.h"

#include <QApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// Qt allows one QApplication per process and refers to argc and argv for as long as it lives, so
// all of them are static. The object is never deleted.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "sorvane_tests";
    static char* argv[] = {name, nullptr};
    // The initializer runs once; if another test has already created an application, that one is
    // used and the pointer stays null.
    static QApplication* application = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)application;
}

// What the installer has to look up for one product; the tests compare its choice against these
// rows.
struct ProductFiles
{
    // The number before the comma on the command line.
    int Code;
    // The "PATH" value of this key names the folder into which the pack is unpacked.
    const char* PathKey;
    // Holds "UPDATED", which is "1" while an update waits, and "UPDATEDATE", which is written by
    // an install.
    const char* RecordKey;
    const char* PackName;
};
// The order is relied on: Calendar() takes index 4, and two tests use index 2 as the product with
// code 3.
const ProductFiles Products[] = {
    {1, "Harvelo\\path", "VelmoSoftware\\HarveloRecord", "updatepack.pak"},
    {2, "VelmoGlimmark\\path", "VelmoSoftware\\GlimmarkRecord", "GKupdatepack.pak"},
    {3, "Quennel\\path", "VelmoSoftware\\QuennelRecord", "QLupdatepack.pak"},
    {7, "Ostriva\\path", "VelmoSoftware\\OstrivaRecord", "OVupdatepack.pak"},
    {10, "VelmoCalendar\\path", "VelmoSoftware\\CalendarRecord", "CAupdatepack.pak"},
};

// A pack: an int32 count, then each entry's name (archive string), uint32 size and bytes.
QByteArray Pack(const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    // Low byte first: 300 becomes 2C 01 00 00.
    auto int32 = [](quint32 value)
    {
        QByteArray bytes;
        for (int i = 0; i < 4; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    QByteArray bytes = int32(static_cast<quint32>(entries.size()));
    // The sizes always match the data, so damaged packs are made by cutting the finished bytes or
    // by choosing bad names.
    for (const auto& [name, data] : entries)
        bytes += ArchiveString(name) + int32(static_cast<quint32>(data.size())) + data;
    return bytes;
}

// A missing key and a missing value both give nullopt, which stays distinct from a value that is
// an empty string.
std::optional<std::string> RegistryValue(const char* key, const char* name)
{
    RegistryKey reg;
    CString value;
    if (reg.Open(key) != ERROR_SUCCESS || reg.QueryStringValue(name, value) != ERROR_SUCCESS)
        return std::nullopt;
    return value.Bytes();
}

// Creates the key when needed. A failed assertion ends only this function, not the test that
// called it.
void SetRegistryValue(const char* key, const char* name, const char* value)
{
    RegistryKey reg;
    ASSERT_EQ(reg.Create(key), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetStringValue(name, value), ERROR_SUCCESS);
}

// Every file and folder below base: path -> content or "<dir>".
std::map<std::string, std::string> Snapshot(const QString& base)
{
    std::map<std::string, std::string> snapshot;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        QFile file(path);
        // Folders are never opened, and a file that cannot be read is recorded as "?" so that it
        // still takes part in the comparison.
        snapshot[QDir(base).relativeFilePath(path).toStdString()] =
            it.fileInfo().isDir() ? "<dir>"
                                  : (file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "?");
    }
    return snapshot;
}

// Every product installed in its own folder with an update waiting; the pack of each product puts
// "<code>.txt" into its folder and replaces "program".
class SorvaneTest : public testing::Test
{
protected:
    // All the work is in Reset(), so that a test looping over cases can start again from the same
    // state.
    void SetUp() override { Reset(); }

    // A fresh registry, temporary folder and products.
    void Reset()
    {
        // Comes first because the dialogs are widgets, which need an application object.
        EnsureApplication();
        // The old environment goes first: it unsets the variables the new one sets.
        m_env.reset();
        m_env = std::make_unique<SorvaneTestEnvironment>();
        for (const ProductFiles& product : Products)
        {
            const QString folder = ProductFolder(product);
            WriteTestFile(folder + QStringLiteral(u"/program"), "old program");
            // The installer learns the folder from the registry alone; the command line carries
            // only code and date.
            SetRegistryValue(product.PathKey, "PATH", FromQString(folder).GetString());
            SetRegistryValue(product.RecordKey, "UPDATED", "1");
            WriteTestFile(
                PackPath(product),
                Pack({{"program", "new program"}, {QByteArray::number(product.Code) + ".txt", "installed"}}));
        }
        m_list = m_env->TempFolder() + QStringLiteral(u"/~tempcompfile.~tdl");
        m_storage = m_env->TempFolder() + QStringLiteral(u"/~stgLeft01.tmp");
        WriteTestFile(m_storage, "left over");
        // The list names the storage file followed by ",,0". The explicit length 2 keeps the zero
        // byte of the prefix. The cleaning is expected to remove both the listed file and the
        // list.
        WriteTestFile(m_list, QByteArray("\x01\x00", 2) +
                                  ArchiveString(FromQString(m_storage).Bytes().c_str() + QByteArray(",,0")));
    }

    QString ProductFolder(const ProductFiles& product) const
    {
        return m_env->Path() + QStringLiteral(u"/product") + QString::number(product.Code);
    }
    QString PackPath(const ProductFiles& product) const
    {
        return m_env->TempFolder() + QLatin1Char('/') + QString::fromLatin1(product.PackName);
    }
    // Needs the replaced program and the added "<code>.txt" together, so a pack that was only
    // partly placed does not count as installed.
    bool Installed(const ProductFiles& product) const
    {
        QFile file(ProductFolder(product) + QStringLiteral(u"/program"));
        return file.open(QIODevice::ReadOnly) && file.readAll() == "new program" &&
               QFileInfo::exists(ProductFolder(product) + QLatin1Char('/') + QString::number(product.Code) +
                                 QStringLiteral(u".txt"));
    }
    // True only when both leftovers are gone.
    bool Cleaned() const { return !QFileInfo::exists(m_storage) && !QFileInfo::exists(m_list); }
    static const ProductFiles& Calendar() { return Products[4]; }

    // Runs one installer in this process. When DoModal() returns, the dialog must have ended and
    // its install thread must be done, so callers may read files and registry straight away.
    int Run(const char* commandLine)
    {
        CsorvaneDlg dialog(commandLine);
        // No pause during the install, which keeps the tests quick. Tests that need to act in the
        // middle pass a function instead.
        dialog.SetInstallWait(0ms);
        const int result = dialog.DoModal();
        EXPECT_TRUE(dialog.IsEnded());
        EXPECT_FALSE(dialog.IsInstalling());
        return result;
    }

    // Held by pointer so that Reset() can destroy the old environment before it builds the next
    // one.
    std::unique_ptr<SorvaneTestEnvironment> m_env;
    // Not renewed by Reset(), so loops clear it themselves before each case.
    RecordingMessageBox m_boxes;
    QString m_list;
    QString m_storage;
};

const CString Question = "系统已经为您准备了升级文件，是否安装?";

TEST_F(SorvaneTest, EmptyCommandLineDoesNothing)
{
    CsorvaneApp app;
    EXPECT_EQ(app.InitInstance(""), FALSE);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // The leftovers are still there: without a command line not even the cleaning runs.
    EXPECT_FALSE(Cleaned());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(SorvaneTest, CommandLines)
{
    const struct
    {
        const char* commandLine;
        // Zero when the text is not a valid code. 4 is parsed but belongs to no product. 2^32 + 10
        // is listed because cut to 32 bits it would turn into 10, a valid product.
        int productCode;
        // Everything after the first comma, unchecked, so "07,d,e" gives "d,e". It stays empty for
        // an unknown code.
        const char* updateDate;
        // With a known code but no date ("10," or "10") the question is asked, yet even a yes
        // installs nothing.
        bool asked;
        int installed; // the product code installed, 0 for none
    } cases[] = {
        {"1,2026-12-01", 1, "2026-12-01", true, 1},
        {"2,2026-12-01", 2, "2026-12-01", true, 2},
        {"3,2026-12-01", 3, "2026-12-01", true, 3},
        {"7,2026-12-01", 7, "2026-12-01", true, 7},
        {"10,2026-12-01 08:30:00", 10, "2026-12-01 08:30:00", true, 10},
        {"07,d,e", 7, "d,e", true, 7},
        {"10,", 10, "", true, 0},
        {"10", 10, "", true, 0},
        {"4,2026-12-01", 4, "", false, 0},
        // Codes other than plain digits that fit are no code.
        {"x,2026-12-01", 0, "", false, 0},
        {" 10,2026-12-01", 0, "", false, 0},
        {"10x,2026-12-01", 0, "", false, 0},
        {"-10,2026-12-01", 0, "", false, 0},
        {"4294967306,2026-12-01", 0, "", false, 0}, // 2^32 + 10
        {"99999999999999999999,2026-12-01", 0, "", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commandLine);
        // Each case needs a waiting update and its leftovers again, as the case before may have
        // used them up.
        Reset();
        m_boxes.Clear();
        // Yes is queued for every case, so where nothing is installed it is not because the user
        // declined.
        m_boxes.Answer({IDYES});

        CsorvaneDlg dialog(c.commandLine);
        dialog.SetInstallWait(0ms);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.ProductCode, c.productCode);
        EXPECT_EQ(dialog.UpdateDate.Bytes(), c.updateDate);
        EXPECT_EQ(m_boxes.Texts(), c.asked ? std::vector<CString>{Question} : std::vector<CString>{});
        // An unknown code ends before the cleaning.
        EXPECT_EQ(Cleaned(), c.asked);
        // All products are checked, not just the one named, to show that the others keep their
        // files and their waiting mark.
        for (const ProductFiles& product : Products)
        {
            SCOPED_TRACE(product.Code);
            const bool installed = product.Code == c.installed;
            EXPECT_EQ(Installed(product), installed);
            EXPECT_EQ(RegistryValue(product.RecordKey, "UPDATED"), installed ? "0" : "1");
            EXPECT_EQ(RegistryValue(product.RecordKey, "UPDATEDATE"),
                      installed ? std::optional<std::string>(c.updateDate) : std::nullopt);
            // The pack stays in the temporary folder.
            EXPECT_TRUE(QFileInfo::exists(PackPath(product)));
        }
    }
}

TEST_F(SorvaneTest, AnswersToTheQuestion)
{
    // No comes first because the folder is not reset in between: after a yes the product would
    // count as installed in the second round as well.
    for (int answer : {IDNO, IDYES})
    {
        SCOPED_TRACE(answer);
        SetRegistryValue(Calendar().RecordKey, "UPDATED", "1");
        m_boxes.Clear();
        m_boxes.Answer({answer});
        EXPECT_EQ(Run("10,2026-12-01"), IDOK);
        const std::vector<RecordingMessageBox::Record> boxes = m_boxes.Records();
        // Stops here unless there is exactly one box, since the next lines index into the records.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, Question);
        EXPECT_EQ(boxes[0].Caption, CString("系统升级提示"));
        // The mask leaves just the set of buttons, so an icon or a default button in the type does
        // not matter.
        EXPECT_EQ(boxes[0].Type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(Installed(Calendar()), answer == IDYES);
        EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATED"), answer == IDYES ? "0" : "1");
        EXPECT_TRUE(QFileInfo::exists(PackPath(Calendar())));
    }
}

TEST_F(SorvaneTest, NothingWaitingOrNothingToInstall)
{
    const struct
    {
        const char* name;
        const char* updated; // nullptr: no value
        bool removePack;
        // nullopt means that the value must still be missing: a run without an update does not
        // create it.
        std::optional<std::string> updatedAfter;
    } cases[] = {
        {"no update waiting", "0", false, "0"},
        {"no value", nullptr, false, std::nullopt},
        // Without its pack the mark is cleared, so that the designer starts the updater again.
        {"pack missing", "1", true, "0"},
        {"pack missing, no update waiting", "0", true, "0"},
    };
    // The cases share one environment and depend on their order: the third removes the pack, and
    // it stays away for the fourth.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RegistryKey record;
        ASSERT_EQ(record.Create(Calendar().RecordKey), ERROR_SUCCESS);
        record.DeleteValue("UPDATED");
        // Keeps another value in the record, so "no value" means an existing key without UPDATED.
        record.SetStringValue("OTHER", "kept");
        if (c.updated)
            record.SetStringValue("UPDATED", c.updated);
        record.Close();
        if (c.removePack)
            QFile::remove(PackPath(Calendar()));
        m_boxes.Clear();
        // No answer is queued, as none of these cases may reach the question.
        EXPECT_EQ(Run("10,2026-12-01"), IDOK);
        EXPECT_TRUE(m_boxes.Texts().empty());
        EXPECT_FALSE(Installed(Calendar()));
        EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATED"), c.updatedAfter);
        EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATEDATE"), std::nullopt);
        // The cleaning does not depend on an update: it also happens when there is nothing to
        // install.
        EXPECT_TRUE(Cleaned());
    }
}

TEST_F(SorvaneTest, DamagedPackLeavesTheProductAsItWas)
{
    const QString folder = ProductFolder(Calendar());
    // Gives the product a sub-folder with a file of its own, so that the comparison also covers a
    // replacement below the top folder.
    WriteTestFile(folder + QStringLiteral(u"/data/table.dat"), "old table");
    // The last entry has nine bytes of data. Cutting three leaves six, while the entry before it
    // is complete and still must not be installed.
    const QByteArray good = Pack({{"program", "new program"}, {"data\\table.dat", "new table"}});
    const struct
    {
        const char* name;
        QByteArray pack;
        // What is shown after the question. A cut or empty pack is reported as a format error,
        // while an entry that cannot be placed fails silently.
        std::vector<CString> messages;
    } cases[] = {
        {"cut short", good.left(good.size() - 3), {"文件格式错误!"}},
        {"an entry in a folder that does not exist",
         Pack({{"program", "new program"}, {"nosuch\\x.dat", "x"}, {"data\\table.dat", "new table"}}),
         {}},
        {"a name that leaves the folder", Pack({{"program", "new program"}, {"..\\evil", "x"}}), {}},
        {"an empty file", QByteArray(), {"文件格式错误!"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again for each pack, so that the installer finds an update waiting.
        SetRegistryValue(Calendar().RecordKey, "UPDATED", "1");
        WriteTestFile(PackPath(Calendar()), c.pack);
        // The folder of the product with code 10, taken after the damaged pack was written.
        const auto before = Snapshot(m_env->Path() + QStringLiteral(u"/product10"));
        m_boxes.Clear();
        m_boxes.Answer({IDYES});
        EXPECT_EQ(Run("10,2026-12-01"), IDOK);
        std::vector<CString> expected = {Question};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(m_boxes.Texts(), expected);
        // Even where "program" could have been replaced, the whole folder must be as before: an
        // install takes place completely or not at all.
        EXPECT_EQ(Snapshot(m_env->Path() + QStringLiteral(u"/product10")), before);
        // The place where "..\evil" would land, one level above the product folder.
        EXPECT_FALSE(QFileInfo::exists(m_env->Path() + QStringLiteral(u"/evil")));
        // The update stays waiting, and nothing else is left beside the product folder.
        EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATED"), "1");
        EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATEDATE"), std::nullopt);
        // One count includes hidden entries and the other does not, so they are equal only if
        // nothing hidden, such as a staging folder, was left there.
        EXPECT_EQ(
            QDir(m_env->Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            QDir(m_env->Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    }
}

TEST_F(SorvaneTest, WindowCannotBeClosedWhileInstalling)
{
    // Two threads take turns here: the install thread stops in its first wait, the timer on the
    // window's thread tries to close the window, and the promise then lets the install go on.
    m_boxes.Answer({IDYES});
    CsorvaneDlg dialog("10,2026-12-01");
    // The install thread is held in its first wait until the window has been tried.
    std::promise<void> tried;
    std::shared_future<void> triedDone = tried.get_future().share();
    // Atomic because the install thread counts while the timer callback reads.
    std::atomic<int> waits{0};
    dialog.SetInstallWait(
        [&]
        {
            // The old value is 0 for the first call only, so later waits pass at once. If the
            // promise were never fulfilled, the thread would stay here and DoModal() would not
            // return.
            if (waits++ == 0)
                triedDone.wait();
        });
    std::vector<bool> stillOpen;
    QTimer poll;
    // The callback is served by the event loop inside DoModal(), so it can act while the dialog is
    // modal.
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         // Keeps polling until the window is up and the install thread has entered
                         // its first wait; before that, closing would prove nothing about a
                         // running install.
                         if (!dialog.IsInstalling() || !dialog.isVisible() || waits == 0)
                             return;
                         // Stopped first, so that set_value() is reached only once; a second call
                         // would throw.
                         poll.stop();
                         // In a QDialog, Escape normally rejects and Return or Enter presses the
                         // default button, so each could end the dialog.
                         for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
                         {
                             QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                             QApplication::sendEvent(&dialog, &press);
                             stillOpen.push_back(dialog.isVisible());
                         }
                         // close() and reject() are separate ways out and are tried separately
                         // from the keys.
                         dialog.close();
                         stillOpen.push_back(dialog.isVisible());
                         dialog.reject();
                         stillOpen.push_back(dialog.isVisible());
                         tried.set_value();
                     });
    poll.start(1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Three keys, close() and reject() give five attempts, all of which must have left the window
    // open. The exact length also shows that the callback ran.
    EXPECT_EQ(stillOpen, std::vector<bool>(5, true));
    // The dialog ended only when the thread had installed the pack.
    EXPECT_EQ(waits.load(), 2);
    // Reached only after the held thread went on, so the attempts to close did not abort the
    // install.
    EXPECT_TRUE(Installed(Calendar()));
    EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATED"), "0");
    EXPECT_FALSE(dialog.isVisible());
}

// A private temporary folder that is refused: one message that names it and the reason, nothing else.
TEST_F(SorvaneTest, RefusedTemporaryFolderIsReported)
{
    // Owner rwx plus execute for others makes 0701, the mode that the message has to report.
    ASSERT_TRUE(QFile::setPermissions(m_env->TempFolder(), QFile::ReadOwner | QFile::WriteOwner |
                                                               QFile::ExeOwner | QFile::ExeOther));
    m_boxes.Answer({IDYES});
    EXPECT_EQ(Run("10,2026-12-01"), IDOK);
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"临时文件夹“" + FromQString(m_env->TempFolder()) +
                                                    "”不能使用：它的权限是 0701，应为 0700。"});
    EXPECT_FALSE(Installed(Calendar()));
    EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATED"), "1");
    QFile::setPermissions(m_env->TempFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The leftovers are still in the folder: when it is refused, the cleaning does not touch it
    // either.
    EXPECT_FALSE(Cleaned());
}

TEST_F(SorvaneTest, SecondInstallerOfTheSameProductEndsAtOnce)
{
    // Stands for an installer already running for code 10; the name ends in the product code.
    SingleInstanceLock first("sorvane-10");
    ASSERT_TRUE(first.TryLock());
    m_boxes.Answer({IDYES});
    EXPECT_EQ(Run("10,2026-12-01"), IDOK);
    // The second one returns before the question, so the queued yes is never used.
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_FALSE(Installed(Calendar()));
    // Another product is not held up.
    m_boxes.Answer({IDYES});
    EXPECT_EQ(Run("3,2026-12-01"), IDOK);
    EXPECT_TRUE(Installed(Products[2]));
}

// A designer running in another process: the one holding the designer's lock, or one beside it holding
// the lock of the designers beside (shared, as every designer beside holds it). The installer, in this
// process and as the program, asks nothing and installs nothing, and the update stays waiting for the
// designer's exit. The other products' installers are not held up.
TEST_F(SorvaneTest, ARunningDesignerLeavesTheUpdateWaiting)
{
    const struct
    {
        const char* What;
        // Names the lock and, with ".lock" added, the file in the temporary folder that the other
        // process locks.
        const char* Lock;
        // Option for the flock program: -x takes an exclusive lock, -s a shared one.
        const char* Mode;
    } designers[] = {
        {"the designer holding the designer's lock", "Calendar", "-x"},
        {"a designer beside it", "Calendar-beside", "-s"},
    };
    const struct
    {
        const char* What;
        // True starts the built program as a process of its own; false runs the dialog here.
        bool Program;
    } installers[] = {
        {"the installer in this process", false},
        {"the installer program", true},
    };
    for (const auto& running : designers)
    {
        SCOPED_TRACE(running.What);
        Reset();
        const QString lockFile = m_env->TempFolder() + QLatin1Char('/') + QString::fromLatin1(running.Lock) +
                                 QStringLiteral(u".lock");
        QProcess designer;
        // With -n, flock fails at once if the lock is taken. The shell prints "held" only after
        // the lock was obtained, and then becomes cat, which keeps running, and the lock with it,
        // until its input is closed.
        designer.start(QStringLiteral(u"flock"),
                       {QString::fromLatin1(running.Mode), QStringLiteral(u"-n"), lockFile,
                        QStringLiteral(u"-c"), QStringLiteral(u"echo held; exec cat")});
        // Waiting for the output rules out a race in which the installer starts before the lock is
        // held.
        ASSERT_TRUE(designer.waitForReadyRead(10000));
        ASSERT_EQ(designer.readAllStandardOutput(), QByteArray("held\n"));
        // Confirms that the file locked by the other process is the one this class uses. An
        // exclusive attempt is refused even when the holder has only a shared lock.
        ASSERT_FALSE(SingleInstanceLock(running.Lock).TryLock());

        for (const auto& row : installers)
        {
            SCOPED_TRACE(row.What);
            // Set for both installers, so that the second also starts with an update waiting.
            SetRegistryValue(Calendar().RecordKey, "UPDATED", "1");
            m_boxes.Clear();
            m_boxes.Answer({IDYES});
            if (row.Program)
            {
                QProcess installer;
                // Passes the program's output on to that of the test.
                installer.setProcessChannelMode(QProcess::ForwardedChannels);
                installer.start(QStringLiteral(SORVANE_PROGRAM), {QStringLiteral(u"10,2026-12-01")});
                ASSERT_TRUE(installer.waitForFinished(10000));
                EXPECT_EQ(installer.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(installer.exitCode(), 0);
            }
            else
                EXPECT_EQ(Run("10,2026-12-01"), IDOK);
            // Records the boxes of this process only. For the program, the exit within the time
            // limit and the unchanged files and registry below have to serve.
            EXPECT_TRUE(m_boxes.Texts().empty());
            EXPECT_FALSE(Installed(Calendar()));
            EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATED"), "1");
            EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATEDATE"), std::nullopt);
            EXPECT_TRUE(QFileInfo::exists(PackPath(Calendar())));
            // The leftover files are cleaned all the same.
            EXPECT_TRUE(Cleaned());
            // The designer's lock is still held, and the installer has kept none.
            EXPECT_FALSE(SingleInstanceLock(running.Lock).TryLock());
            // The installer wants both locks. Finding one taken, it must not keep the other, so
            // the one the designer does not hold has to be free.
            const char* other = strcmp(running.Lock, "Calendar") == 0 ? "Calendar-beside" : "Calendar";
            EXPECT_TRUE(SingleInstanceLock(other).TryLock());
        }

        m_boxes.Clear();
        m_boxes.Answer({IDYES});
        // Product 3 installs while the designer is still running, as that designer's locks concern
        // the calendar only.
        EXPECT_EQ(Run("3,2026-12-01"), IDOK);
        EXPECT_TRUE(Installed(Products[2]));

        // Ends cat, and with it the designer process and its lock, before the next row starts.
        designer.closeWriteChannel();
        ASSERT_TRUE(designer.waitForFinished(10000));
    }
}

// A message box that looks at the designers' locks as it is shown.
class LockWatchingBox : public RecordingMessageBox
{
public:
    int Show(const CString& text, const CString& caption, UINT type) override
    {
        // Looked at before the base class records the box and gives the queued answer, so it shows
        // the state while the question is open.
        HeldAtQuestion =
            SingleInstanceLock::IsHeld("Calendar") && SingleInstanceLock::IsHeld("Calendar-beside");
        return RecordingMessageBox::Show(text, caption, type);
    }
    // Stays false if no box is shown, so a true value also proves that the question appeared.
    bool HeldAtQuestion = false;
};

// With no designer running, the installer takes the designers' locks before it asks and holds them until
// the install has ended, so that no designer starts meanwhile: a designer's own attempt, and one beside,
// are refused while the pack is unpacked. Afterwards the locks are free, whatever the answer.
TEST_F(SorvaneTest, TheDesignersLockIsHeldFromTheQuestionToTheEndOfTheInstall)
{
    for (int answer : {IDYES, IDNO})
    {
        SCOPED_TRACE(answer);
        Reset();
        // Receives the messages in place of the fixture's m_boxes, so the texts are read from this
        // object.
        LockWatchingBox box;
        box.Answer({answer});
        CsorvaneDlg dialog("10,2026-12-01");
        std::vector<bool> refusedToADesigner;
        // Called by the install thread at each wait, in the middle of the install. The vector is
        // read only after DoModal() has returned.
        dialog.SetInstallWait(
            [&]
            {
                SingleInstanceLock designer("Calendar");
                SingleInstanceLock beside("Calendar-beside");
                // True only if both attempts fail. If the first lock could be taken, the second
                // would not even be tried and false would be noted.
                refusedToADesigner.push_back(!designer.TryLock() && !beside.TryLockShared());
            });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(box.Texts(), std::vector<CString>{Question});
        EXPECT_TRUE(box.HeldAtQuestion);
        // An install waits twice, so a yes gives two refusals; after a no the function is not
        // called at all.
        EXPECT_EQ(refusedToADesigner, std::vector<bool>(answer == IDYES ? 2 : 0, true));
        EXPECT_EQ(Installed(Calendar()), answer == IDYES);
        EXPECT_EQ(RegistryValue(Calendar().RecordKey, "UPDATED"), answer == IDYES ? "0" : "1");
        // The dialog object still exists here, so the locks are given up when the dialog ends and
        // not when it is destroyed.
        EXPECT_FALSE(SingleInstanceLock::IsHeld("Calendar"));
        EXPECT_FALSE(SingleInstanceLock::IsHeld("Calendar-beside"));
        SingleInstanceLock designer("Calendar");
        // An exclusive lock can be had again, so a designer may start directly after the
        // installer.
        EXPECT_TRUE(designer.TryLock());
    }
}
} // namespace
