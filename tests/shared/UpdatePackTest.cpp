/*
 * Tests ExtractPack in its three builds against real folders on disk. PackWriter composes packs
 * byte by byte, malformed ones included, and a table of cases states the result, the messages and
 * the changes each should bring. Every case runs in a fresh temporary folder: a snapshot taken
 * before unpacking, with the expected changes applied, has to equal one taken afterwards, so stray
 * files and staging leftovers fail it too. Further tests cover the separator at the end of the
 * target, a missing pack, permission bits under a fixed umask, and a target that is a mount point,
 * which is tried in a forked child with its own mount namespace.
 */
#include "shared/UpdatePack.h"

#include "platform/system/RecordingMessageBox.h"
#include "tests/platform/core/ScopedUmask.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
// Writes packs byte by byte from the format: little-endian integers, archive strings.
class PackWriter
{
public:
    // The cast keeps the bit pattern, so a negative count can be written: -3 becomes FD FF FF FF.
    PackWriter& Count(qint32 count) { return Int(static_cast<quint32>(count)); }
    PackWriter& Size(quint32 size) { return Int(size); }
    // Appends the bytes with no length before them, so a case can announce a size with Size() and
    // then supply fewer bytes.
    PackWriter& Data(const QByteArray& data)
    {
        m_bytes += data;
        return *this;
    }
    // A name in code page 936 (narrow literals of the tests are code page 936).
    PackWriter& Name(const QByteArray& name)
    {
        // The length counts bytes, not characters: "资料二.txt" is three two-byte characters and four
        // single bytes, so 10.
        Length(static_cast<quint64>(name.size()));
        return Data(name);
    }
    // The wide form: 0xFF, 0xFFFE, then the length in characters and UTF-16 units.
    PackWriter& WideName(const QString& name)
    {
        // For "资料一.txt" the result is FF FE FF, the length 07 and then 14 bytes of UTF-16, low
        // byte first.
        m_bytes += char(0xFF);
        Word(0xFFFE);
        // Here the length counts UTF-16 units, half the number of bytes that follow.
        Length(static_cast<quint64>(name.size()));
        for (QChar unit : name)
            Word(unit.unicode());
        return *this;
    }
    // A well-formed entry, its size taken from the data. Entries that are cut short are put
    // together from Name(), Size() and Data() instead.
    PackWriter& Entry(const QByteArray& name, const QByteArray& data)
    {
        return Name(name).Size(static_cast<quint32>(data.size())).Data(data);
    }
    // Writes a length in the shortest of three forms: one byte, FF with 16 bits, or FF FFFF with
    // 32 bits. So 300 becomes FF 2C 01, and 70000 (0x11170) becomes FF FF FF 70 11 01 00. It is
    // public so that a case can announce a length without a name behind it.
    PackWriter& Length(quint64 length)
    {
        if (length < 0xFF)
            m_bytes += char(length);
        else
        {
            m_bytes += char(0xFF);
            // 0xFFFE itself must not be written as a 16-bit length, because after FF it marks the
            // wide form; it goes to the 32-bit form along with everything larger.
            if (length < 0xFFFE)
                Word(static_cast<quint16>(length));
            else
            {
                Word(0xFFFF);
                Int(static_cast<quint32>(length));
            }
        }
        return *this;
    }
    // Returns a value, while the other calls return a reference to the writer, so a chain on a
    // temporary PackWriter() may end here and its result outlives the writer.
    QByteArray Bytes() const { return m_bytes; }

private:
    // Low byte first, so 0xFFFE is stored as FE FF.
    PackWriter& Word(quint16 value)
    {
        m_bytes += char(value & 0xFF);
        m_bytes += char(value >> 8);
        return *this;
    }
    PackWriter& Int(quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes += char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    QByteArray m_bytes;
};

// Creates the missing parent folders and replaces old content. The assertion ends only this
// function: after a failed open the caller carries on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file, folder and link below base: path -> content, "<dir>" or "-> target".
using Snapshot = std::map<std::string, std::string>;
// Links are recorded by their target and not entered, because the iterator does not follow them. A
// planted link to a folder is therefore one entry, and what lies behind it shows up only under its
// real path.
Snapshot TakeSnapshot(const QString& base)
{
    Snapshot snapshot;
    // Hidden entries are included so that a staging folder with a leading dot is noticed, and
    // System brings in links whose target is missing.
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const std::string relative = QDir(base).relativeFilePath(path).toStdString();
        // The link test has to come first: isDir() looks through a link, so a link to a folder
        // would otherwise be recorded as "<dir>".
        if (info.isSymLink())
            snapshot[relative] = "-> " + info.symLinkTarget().toStdString();
        else if (info.isDir())
            snapshot[relative] = "<dir>";
        else
        {
            QFile file(path);
            snapshot[relative] =
                file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>";
        }
    }
    return snapshot;
}

// One row of the table: how the folder is prepared, what is unpacked, and what all three builds
// must then return, show and leave on disk.
struct PackCase
{
    const char* name;
    // Prepares the folder: base holds "target" (the target folder) and "outside".
    std::function<void(const QString& base)> setup;
    // Written to outside/pack.pak before the first snapshot, so the pack itself must survive the
    // unpacking unchanged.
    QByteArray pack;
    // The result of every build: TRUE only when every entry was placed.
    BOOL result;
    // The texts of the message boxes in the order shown; an empty list means that no box may
    // appear.
    std::vector<CString> messages;
    // Changes below base after unpacking: a path and its new content. The installer's build changes
    // nothing when it fails.
    std::map<QString, QByteArray> changes;
};

// The test prints the index into this array as the build number of a failing case.
const PackBuild Builds[] = {PackBuild::Installer, PackBuild::Updater, PackBuild::Designer};

std::vector<PackCase> Cases()
{
    const auto none = [](const QString&) {};
    // Larger than the other entries by far, and followed by a small entry, which is found only if
    // exactly 10000 bytes are consumed.
    const QByteArray big(10000, 'x');
    std::vector<PackCase> cases;
    cases.push_back({"empty pack file", none, QByteArray(), FALSE, {"文件格式错误!"}, {}});
    // The explicit length 2 keeps the zero byte, at which a plain C string would end. Two bytes
    // are half of the int32 count.
    cases.push_back({"count cut short", none, QByteArray("\x01\x00", 2), FALSE, {"文件格式错误!"}, {}});
    // With a count of 0 the entry behind it is never looked at: unpacking succeeds, and a.txt must
    // not appear.
    cases.push_back({"count 0", none, PackWriter().Count(0).Entry("a.txt", "x").Bytes(), TRUE, {}, {}});
    cases.push_back(
        {"negative count", none, PackWriter().Count(-3).Entry("a.txt", "x").Bytes(), TRUE, {}, {}});
    // The entry without data still counts: it has to leave a.txt empty, not keep "old content".
    cases.push_back(
        {"files, an empty one replacing an old file, a big one",
         [](const QString& base) { WriteFile(base + "/target/a.txt"_L1, "old content"); },
         PackWriter().Count(3).Entry("a.txt", "").Entry("b.bin", big).Entry("c.txt", "ccc").Bytes(),
         TRUE,
         {},
         {{"target/a.txt"_L1, ""}, {"target/b.bin"_L1, big}, {"target/c.txt"_L1, "ccc"}}});
    // The sub-folders are made beforehand, because unpacking does not create them, as the next
    // case shows.
    cases.push_back({"existing sub-folders with both separators",
                     [](const QString& base) { QDir().mkpath(base + "/target/sub/deep"_L1); },
                     PackWriter().Count(2).Entry("sub\\deep\\x.txt", "x").Entry("sub/y.txt", "y").Bytes(),
                     TRUE,
                     {},
                     {{"target/sub/deep/x.txt"_L1, "x"}, {"target/sub/y.txt"_L1, "y"}}});
    // The first entry is lost without a message but turns the result to FALSE. The updater and
    // designer builds still place ok.txt; the installer's build places nothing.
    cases.push_back({"sub-folder that does not exist",
                     none,
                     PackWriter().Count(2).Entry("nosuch\\x.txt", "lost").Entry("ok.txt", "ok").Bytes(),
                     FALSE,
                     {},
                     {{"target/ok.txt"_L1, "ok"}}});
    // Ten names that must be refused and one good one, again without any message. The name with
    // the zero byte needs its length of 8 (3 + 1 + 4) spelled out, and the name of 300 bytes
    // exceeds the usual limit of 255 for one path component.
    cases.push_back({"names that leave the folder or cannot be files",
                     [](const QString& base) { QDir().mkpath(base + "/target/sub"_L1); },
                     PackWriter()
                         .Count(11)
                         .Entry("..\\evil.txt", "evil")
                         .Entry("sub\\..\\..\\evil.txt", "evil")
                         .Entry("\\evil.txt", "evil")
                         .Entry("/tmp/evil.txt", "evil")
                         .Entry("C:\\evil.txt", "evil")
                         .Entry("sub\\\\x.txt", "empty part")
                         .Entry("sub\\", "trailing separator")
                         .Entry(QByteArray("nul\0.txt", 8), "nul")
                         .Entry("", "empty name")
                         .Entry(QByteArray(300, 'n'), "part too long")
                         .Entry("good.txt", "good")
                         .Bytes(),
                     FALSE,
                     {},
                     {{"target/good.txt"_L1, "good"}}});
    // The entry after the long name has to be placed, so skipping must pass over all 70000 name
    // bytes and the data that follows, or next.txt would be read from the wrong position.
    cases.push_back(
        {"a name longer than a path is skipped without being read",
         none,
         PackWriter().Count(2).Entry(QByteArray(70000, 'a'), "long").Entry("next.txt", "next").Bytes(),
         FALSE,
         {},
         {{"target/next.txt"_L1, "next"}}});
    // Announces almost 4 GB of name with three bytes behind it. The length has to be checked
    // against what the pack still holds before anything is reserved or skipped.
    cases.push_back({"a name length beyond the pack",
                     none,
                     PackWriter().Count(1).Length(0xFFFFFFF0u).Data("abc").Bytes(),
                     FALSE,
                     {"文件格式错误!"},
                     {}});
    // Both forms have to arrive at the same kind of file name on disk, so the expected paths are
    // written as Unicode for either entry.
    cases.push_back({"names in the wide form and in code page 936",
                     none,
                     PackWriter()
                         .Count(2)
                         .WideName(u"资料一.txt"_s)
                         .Size(4)
                         .Data("wide")
                         .Entry("资料二.txt", "narr")
                         .Bytes(),
                     TRUE,
                     {},
                     {{u"target/资料一.txt"_s, "wide"}, {u"target/资料二.txt"_s, "narr"}}});
    // The entry through the linked folder is refused, so victim.txt outside stays as it was. The
    // link file.txt is itself replaced by a regular file and not written through, which would have
    // changed the victim as well.
    cases.push_back(
        {"links planted in the target",
         [](const QString& base)
         {
             WriteFile(base + "/outside/victim.txt"_L1, "victim");
             QFile::link(base + "/outside"_L1, base + "/target/linked"_L1);
             QFile::link(base + "/outside/victim.txt"_L1, base + "/target/file.txt"_L1);
         },
         PackWriter().Count(2).Entry("linked\\victim.txt", "evil").Entry("file.txt", "new").Bytes(),
         FALSE,
         {},
         {{"target/file.txt"_L1, "new"}}});
    // "busy" is a folder with a file in it, so no file can take its place; inner.txt has to
    // survive the attempt.
    cases.push_back({"an output that cannot be replaced",
                     [](const QString& base) { WriteFile(base + "/target/busy/inner.txt"_L1, "inner"); },
                     PackWriter().Count(2).Entry("busy", "data").Entry("after.txt", "after").Bytes(),
                     FALSE,
                     {},
                     {{"target/after.txt"_L1, "after"}}});
    // The failing entry comes last, after a.txt has occurred twice. In the updater and designer
    // builds the later a.txt wins. After the installer's build a.txt must hold "old a" and
    // added.txt must not exist.
    cases.push_back({"an output that cannot be replaced after others were placed",
                     [](const QString& base)
                     {
                         WriteFile(base + "/target/a.txt"_L1, "old a");
                         WriteFile(base + "/target/busy/inner.txt"_L1, "inner");
                     },
                     PackWriter()
                         .Count(4)
                         .Entry("a.txt", "new a")
                         .Entry("added.txt", "added")
                         .Entry("a.txt", "newer a")
                         .Entry("busy", "data")
                         .Bytes(),
                     FALSE,
                     {},
                     {{"target/a.txt"_L1, "newer a"}, {"target/added.txt"_L1, "added"}}});
    // The second entry announces 100 bytes and has ten. No change is expected in any build: a
    // damaged pack does not even deliver the complete entry before the damage.
    cases.push_back(
        {"pack cut short in the data of its last entry",
         [](const QString& base) { WriteFile(base + "/target/a.txt"_L1, "old"); },
         PackWriter().Count(2).Entry("a.txt", "new").Name("b.txt").Size(100).Data("only ten..").Bytes(),
         FALSE,
         {"文件格式错误!"},
         {}});
    // Three entries are announced, and the pack ends after the name of the second, where its size
    // should follow.
    cases.push_back({"pack cut short before an entry",
                     none,
                     PackWriter().Count(3).Entry("a.txt", "a").Name("b.txt").Bytes(),
                     FALSE,
                     {"文件格式错误!"},
                     {}});
    // The name alone would be refused without a message. The short data must still be noticed, so
    // the data of refused entries is checked against the end of the pack too.
    cases.push_back({"refused entry whose data is cut short",
                     none,
                     PackWriter().Count(1).Name("..\\x").Size(50).Data("short").Bytes(),
                     FALSE,
                     {"文件格式错误!"},
                     {}});
    return cases;
}

TEST(UpdatePack, UnpacksAcrossTheThreeBuilds)
{
    for (const PackCase& c : Cases())
    {
        // The bound is the length of Builds; a build added there needs a higher bound here.
        for (int b = 0; b < 3; ++b)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", build " << b);
            QTemporaryDir base;
            ASSERT_TRUE(base.isValid());
            QDir().mkpath(base.filePath(u"target"_s));
            QDir().mkpath(base.filePath(u"outside"_s));
            c.setup(base.path());
            WriteFile(base.filePath(u"outside/pack.pak"_s), c.pack);
            // Taken after the setup and after the pack was written, so it holds everything that
            // must still be there.
            Snapshot expected = TakeSnapshot(base.path());
            // When the installer's build fails, the state from before is expected, without any of
            // the listed changes. The other two builds keep what they could place.
            if (Builds[b] != PackBuild::Installer || c.result)
            {
                // Assigning replaces an existing record, so a path recorded as "-> target" is now
                // expected to be a file with this content.
                for (const auto& [path, content] : c.changes)
                    expected[path.toStdString()] = content.toStdString();
            }

            // Has to exist during the call, as the messages compared below are read from it.
            RecordingMessageBox boxes;
            const BOOL result = ExtractPack(FromQString(base.filePath(u"outside/pack.pak"_s)),
                                            FromQString(base.filePath(u"target"_s)), Builds[b]);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(boxes.Texts(), c.messages);
            // Nothing else changed: no file outside the target, no staging left behind.
            EXPECT_EQ(TakeSnapshot(base.path()), expected);
        }
    }
}

TEST(UpdatePack, TargetWithOrWithoutTrailingSeparator)
{
    // The sub-folder in the name makes the joining of target and entry visible, whichever
    // separator ends the target.
    const QByteArray pack = PackWriter().Count(1).Entry("sub\\f.txt", "f").Bytes();
    for (const char* suffix : {"", "\\", "/"})
    {
        SCOPED_TRACE(suffix);
        QTemporaryDir base;
        QDir().mkpath(base.filePath(u"target/sub"_s));
        WriteFile(base.filePath(u"pack.pak"_s), pack);
        RecordingMessageBox boxes;
        EXPECT_EQ(ExtractPack(FromQString(base.filePath(u"pack.pak"_s)),
                              FromQString(base.filePath(u"target"_s)) + suffix, PackBuild::Installer),
                  TRUE);
        QFile file(base.filePath(u"target/sub/f.txt"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("f"));
    }
}

TEST(UpdatePack, MissingPackFailsWithoutMessage)
{
    QTemporaryDir base;
    RecordingMessageBox boxes;
    // A pack that cannot be opened is silent, unlike an empty one, which is reported as a format
    // error. One recorder watches all three builds.
    for (PackBuild build : Builds)
        EXPECT_EQ(ExtractPack(FromQString(base.filePath(u"none.pak"_s)), FromQString(base.path()), build),
                  FALSE);
    EXPECT_TRUE(boxes.Texts().empty());
}

// A replaced file keeps every permission bit it had (an updated program stays executable, a setgid or
// sticky file stays so); a new file gets what the umask gives any new file.
TEST(UpdatePack, ReplacedFileKeepsItsPermissions)
{
    // Marks the row in which no file exists beforehand, so a file of mode 0 cannot be given as a
    // row.
    constexpr mode_t NoFile = 0;
    const struct
    {
        mode_t existing;
        // The new file gets 0666 & ~027 = 0640. The replaced ones keep their mode exactly, bits
        // the umask would remove included: 04755 must not become 04750.
        mode_t expected;
    } cases[] = {{0750, 0750}, {04755, 04755}, {02755, 02755}, {01644, 01644}, {0600, 0600}, {NoFile, 0640}};
    ScopedUmask mask(027);
    for (const PackBuild build : Builds)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << "build " << static_cast<int>(build) << ", mode " << std::oct << c.existing);
            QTemporaryDir base;
            QDir().mkpath(base.filePath(u"target"_s));
            const QByteArray program = QFile::encodeName(base.filePath(u"target/update"_s));
            if (c.existing != NoFile)
            {
                WriteFile(base.filePath(u"target/update"_s), "old program");
                // The mode is set after writing, since writing to a file can clear its setuid and
                // setgid bits, and chmod is not subject to the umask.
                ASSERT_EQ(::chmod(program.constData(), c.existing), 0);
            }
            WriteFile(base.filePath(u"pack.pak"_s),
                      PackWriter().Count(1).Entry("update", "new program").Bytes());
            RecordingMessageBox boxes;
            ASSERT_EQ(ExtractPack(FromQString(base.filePath(u"pack.pak"_s)),
                                  FromQString(base.filePath(u"target"_s)), build),
                      TRUE);
            QFile file(base.filePath(u"target/update"_s));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("new program"));
            struct stat st
            {
            };
            ASSERT_EQ(::stat(program.constData(), &st), 0);
            // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
            // file type.
            EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
            // No backup or staging entry, hidden or not, may remain beside the program.
            EXPECT_EQ(QDir(base.filePath(u"target"_s))
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{u"update"_s});
        }
}

// Runs body in a child process with a mount namespace of its own, in which a small tmpfs is mounted on
// mountPoint. The child's report comes back as text: what body returned, or "SKIP: " and the reason when
// this process may not mount (no root, no user namespaces).
std::string RunWithMountedFolder(const QString& mountPoint, const std::function<std::string()>& body)
{
    // After the fork the child has its own copy of memory, so assertions made there would not
    // reach the test. Its result travels through this pipe.
    int channel[2];
    if (::pipe(channel) != 0)
        return "SKIP: no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "SKIP: no fork";
    if (child == 0)
    {
        ::close(channel[0]);
        // Never returns, which the checks below rely on. _exit() runs no destructors, so the
        // child's copy of the test's QTemporaryDir does not delete the folder the parent still
        // uses.
        const auto report = [&](const std::string& text)
        {
            [[maybe_unused]] const ssize_t n = ::write(channel[1], text.data(), text.size());
            ::_exit(0);
        };
        // Both ids are read before unshare(): in a new user namespace without mappings the calls
        // would return the overflow id instead.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (uid != 0)
        {
            // An unprivileged user becomes root of a user namespace of its own, which may mount there.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                report("SKIP: neither root nor allowed to create a user namespace");
            const auto writeFile = [](const char* path, const std::string& text)
            {
                const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
                // The kernel takes an id map in a single write, so a partial write counts as a
                // failure.
                const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
                if (fd >= 0)
                    ::close(fd);
                return ok;
            };
            // The order matters: an unprivileged process may write gid_map only after setgroups
            // has been denied. "0 1000 1" maps id 0 inside to id 1000 outside, for one id.
            if (!writeFile("/proc/self/setgroups", "deny") ||
                !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                report("SKIP: the user namespace's ids cannot be mapped");
        }
        else if (::unshare(CLONE_NEWNS) != 0)
            report("SKIP: no mount namespace");
        // Nothing mounted here reaches the rest of the system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=4m,mode=0755") != 0)
            report("SKIP: a tmpfs cannot be mounted here");
        report(body());
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    // Ends when no write end is open any more, which is why the parent has closed its own copy
    // first; otherwise this loop would never finish.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(channel[0]);
    // The child is waited for after the pipe has been drained, because a child blocked on a full
    // pipe would never exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crash in the child gives a text that is neither a skip nor the expected report, so the
    // test fails.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child process failed";
    return text;
}

// A product folder on a file system of its own: every entry still lands, replacing the old file, and the
// staging folder is gone afterwards.
TEST(UpdatePack, TargetThatIsAMountPoint)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString target = base.filePath(u"target"_s);
    QDir().mkpath(target);
    // The pack lies outside the mount, on another file system than the target. Files cannot be
    // renamed from one file system to another, so anything staged outside the target could not
    // simply be moved in.
    WriteFile(base.filePath(u"pack.pak"_s),
              PackWriter().Count(2).Entry("a.txt", "new a").Entry("sub\\b.txt", "new b").Bytes());
    const std::string report = RunWithMountedFolder(
        target,
        [&]
        {
            std::string result;
            // The builds share one mounted folder, so from the second on sub/b.txt also exists and
            // is replaced.
            for (PackBuild build : Builds)
            {
                // Written inside the child, after mounting: files put into the target earlier
                // would be hidden under the mount.
                WriteFile(target + "/a.txt"_L1, "old a");
                QDir().mkpath(target + "/sub"_L1);
                RecordingMessageBox boxes;
                const BOOL placed =
                    ExtractPack(FromQString(base.filePath(u"pack.pak"_s)), FromQString(target), build);
                Snapshot after = TakeSnapshot(target);
                // One record per build: the result, a colon, the sorted snapshot, a bar, then any
                // message texts. A message box or a leftover entry therefore breaks the
                // comparison.
                result += std::to_string(placed) + ":";
                for (const auto& [path, content] : after)
                    result += path + "=" + content + ";";
                result += "|";
                for (const CString& text : boxes.Texts())
                    result += text.Bytes();
            }
            return result;
        });
    // A position of 0 means that the report starts with the marker, and its six characters are cut
    // off the reason.
    if (report.rfind("SKIP: ", 0) == 0)
        GTEST_SKIP() << report.substr(6);
    const std::string each = "1:a.txt=new a;sub=<dir>;sub/b.txt=new b;|";
    EXPECT_EQ(report, each + each + each);
}
} // namespace
