#include "shared/UpdatePack.h"

#include "platform/system/RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace
{
// Writes packs byte by byte from the format: little-endian integers, archive strings.
class PackWriter
{
public:
    PackWriter& Count(qint32 count) { return Int(static_cast<quint32>(count)); }
    PackWriter& Size(quint32 size) { return Int(size); }
    PackWriter& Data(const QByteArray& data)
    {
        m_bytes += data;
        return *this;
    }
    // A name in code page 936 (narrow literals of the tests are code page 936).
    PackWriter& Name(const QByteArray& name)
    {
        Length(static_cast<quint64>(name.size()));
        return Data(name);
    }
    // The wide form: 0xFF, 0xFFFE, then the length in characters and UTF-16 units.
    PackWriter& WideName(const QString& name)
    {
        m_bytes += char(0xFF);
        Word(0xFFFE);
        Length(static_cast<quint64>(name.size()));
        for (QChar unit : name)
            Word(unit.unicode());
        return *this;
    }
    PackWriter& Entry(const QByteArray& name, const QByteArray& data)
    {
        return Name(name).Size(static_cast<quint32>(data.size())).Data(data);
    }
    PackWriter& Length(quint64 length)
    {
        if (length < 0xFF)
            m_bytes += char(length);
        else
        {
            m_bytes += char(0xFF);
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
    QByteArray Bytes() const { return m_bytes; }

private:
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

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file, folder and link below base: path -> content, "<dir>" or "-> target".
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const QString& base)
{
    Snapshot snapshot;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const std::string relative = QDir(base).relativeFilePath(path).toStdString();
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

struct PackCase
{
    const char* name;
    // Prepares the folder: base holds "target" (the target folder) and "outside".
    std::function<void(const QString& base)> setup;
    QByteArray pack;
    // Results of the installer, updater and designer builds.
    BOOL results[3];
    std::vector<CString> messages;
    // Changes below base after unpacking: a path and its new content. The installer's build changes
    // nothing when it fails.
    std::map<QString, QByteArray> changes;
};

const PackBuild Builds[] = {PackBuild::Installer, PackBuild::Updater, PackBuild::Designer};

std::vector<PackCase> Cases()
{
    const auto none = [](const QString&) {};
    const QByteArray big(10000, 'x');
    std::vector<PackCase> cases;
    cases.push_back({"empty pack file", none, QByteArray(), {FALSE, FALSE, FALSE}, {"文件格式错误!"}, {}});
    cases.push_back(
        {"count cut short", none, QByteArray("\x01\x00", 2), {FALSE, FALSE, FALSE}, {"文件格式错误!"}, {}});
    cases.push_back(
        {"count 0", none, PackWriter().Count(0).Entry("a.txt", "x").Bytes(), {TRUE, TRUE, TRUE}, {}, {}});
    cases.push_back({"negative count",
                     none,
                     PackWriter().Count(-3).Entry("a.txt", "x").Bytes(),
                     {TRUE, TRUE, TRUE},
                     {},
                     {}});
    cases.push_back(
        {"files, an empty one replacing an old file, a big one",
         [](const QString& base) { WriteFile(base + "/target/a.txt"_L1, "old content"); },
         PackWriter().Count(3).Entry("a.txt", "").Entry("b.bin", big).Entry("c.txt", "ccc").Bytes(),
         {TRUE, TRUE, TRUE},
         {},
         {{"target/a.txt"_L1, ""}, {"target/b.bin"_L1, big}, {"target/c.txt"_L1, "ccc"}}});
    cases.push_back({"existing sub-folders with both separators",
                     [](const QString& base) { QDir().mkpath(base + "/target/sub/deep"_L1); },
                     PackWriter().Count(2).Entry("sub\\deep\\x.txt", "x").Entry("sub/y.txt", "y").Bytes(),
                     {TRUE, TRUE, TRUE},
                     {},
                     {{"target/sub/deep/x.txt"_L1, "x"}, {"target/sub/y.txt"_L1, "y"}}});
    cases.push_back({"sub-folder that does not exist",
                     none,
                     PackWriter().Count(2).Entry("nosuch\\x.txt", "lost").Entry("ok.txt", "ok").Bytes(),
                     {FALSE, FALSE, TRUE},
                     {},
                     {{"target/ok.txt"_L1, "ok"}}});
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
                     {FALSE, FALSE, TRUE},
                     {},
                     {{"target/good.txt"_L1, "good"}}});
    cases.push_back(
        {"a name longer than a path is skipped without being read",
         none,
         PackWriter().Count(2).Entry(QByteArray(70000, 'a'), "long").Entry("next.txt", "next").Bytes(),
         {FALSE, FALSE, TRUE},
         {},
         {{"target/next.txt"_L1, "next"}}});
    cases.push_back({"a name length beyond the pack",
                     none,
                     PackWriter().Count(1).Length(0xFFFFFFF0u).Data("abc").Bytes(),
                     {FALSE, FALSE, TRUE},
                     {"文件格式错误!"},
                     {}});
    cases.push_back({"names in the wide form and in code page 936",
                     none,
                     PackWriter()
                         .Count(2)
                         .WideName(u"资料一.txt"_s)
                         .Size(4)
                         .Data("wide")
                         .Entry("资料二.txt", "narr")
                         .Bytes(),
                     {TRUE, TRUE, TRUE},
                     {},
                     {{u"target/资料一.txt"_s, "wide"}, {u"target/资料二.txt"_s, "narr"}}});
    cases.push_back(
        {"links planted in the target",
         [](const QString& base)
         {
             WriteFile(base + "/outside/victim.txt"_L1, "victim");
             QFile::link(base + "/outside"_L1, base + "/target/linked"_L1);
             QFile::link(base + "/outside/victim.txt"_L1, base + "/target/file.txt"_L1);
         },
         PackWriter().Count(2).Entry("linked\\victim.txt", "evil").Entry("file.txt", "new").Bytes(),
         {FALSE, FALSE, TRUE},
         {},
         {{"target/file.txt"_L1, "new"}}});
    cases.push_back({"an output that cannot be replaced",
                     [](const QString& base) { WriteFile(base + "/target/busy/inner.txt"_L1, "inner"); },
                     PackWriter().Count(2).Entry("busy", "data").Entry("after.txt", "after").Bytes(),
                     {FALSE, FALSE, TRUE},
                     {},
                     {{"target/after.txt"_L1, "after"}}});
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
                     {FALSE, FALSE, TRUE},
                     {},
                     {{"target/a.txt"_L1, "newer a"}, {"target/added.txt"_L1, "added"}}});
    cases.push_back(
        {"pack cut short in the data of its last entry",
         [](const QString& base) { WriteFile(base + "/target/a.txt"_L1, "old"); },
         PackWriter().Count(2).Entry("a.txt", "new").Name("b.txt").Size(100).Data("only ten..").Bytes(),
         {FALSE, FALSE, TRUE},
         {"文件格式错误!"},
         {}});
    cases.push_back({"pack cut short before an entry",
                     none,
                     PackWriter().Count(3).Entry("a.txt", "a").Name("b.txt").Bytes(),
                     {FALSE, FALSE, TRUE},
                     {"文件格式错误!"},
                     {}});
    cases.push_back({"refused entry whose data is cut short",
                     none,
                     PackWriter().Count(1).Name("..\\x").Size(50).Data("short").Bytes(),
                     {FALSE, FALSE, TRUE},
                     {"文件格式错误!"},
                     {}});
    return cases;
}

TEST(UpdatePack, UnpacksAcrossTheThreeBuilds)
{
    for (const PackCase& c : Cases())
    {
        for (int b = 0; b < 3; ++b)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", build " << b);
            QTemporaryDir base;
            ASSERT_TRUE(base.isValid());
            QDir().mkpath(base.filePath(u"target"_s));
            QDir().mkpath(base.filePath(u"outside"_s));
            c.setup(base.path());
            WriteFile(base.filePath(u"outside/pack.pak"_s), c.pack);
            Snapshot expected = TakeSnapshot(base.path());
            if (Builds[b] != PackBuild::Installer || c.results[0])
            {
                for (const auto& [path, content] : c.changes)
                    expected[path.toStdString()] = content.toStdString();
            }

            RecordingMessageBox boxes;
            const BOOL result = ExtractPack(FromQString(base.filePath(u"outside/pack.pak"_s)),
                                            FromQString(base.filePath(u"target"_s)), Builds[b]);
            EXPECT_EQ(result, c.results[b]);
            EXPECT_EQ(boxes.Texts(), c.messages);
            // Nothing else changed: no file outside the target, no staging left behind.
            EXPECT_EQ(TakeSnapshot(base.path()), expected);
        }
    }
}

TEST(UpdatePack, TargetWithOrWithoutTrailingSeparator)
{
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
    for (PackBuild build : Builds)
        EXPECT_EQ(ExtractPack(FromQString(base.filePath(u"none.pak"_s)), FromQString(base.path()), build),
                  FALSE);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(UpdatePack, ReplacedFileKeepsItsPermissions)
{
    QTemporaryDir base;
    WriteFile(base.filePath(u"target/update"_s), "old program");
    QFile::setPermissions(base.filePath(u"target/update"_s), QFile::ReadOwner | QFile::WriteOwner |
                                                                 QFile::ExeOwner | QFile::ReadGroup |
                                                                 QFile::ExeGroup);
    WriteFile(base.filePath(u"pack.pak"_s), PackWriter().Count(1).Entry("update", "new program").Bytes());
    RecordingMessageBox boxes;
    ASSERT_EQ(ExtractPack(FromQString(base.filePath(u"pack.pak"_s)), FromQString(base.filePath(u"target"_s)),
                          PackBuild::Installer),
              TRUE);
    EXPECT_TRUE(QFileInfo(base.filePath(u"target/update"_s)).isExecutable());
}
} // namespace
