/*
 * Checks the record of installed resources kept in "Resource.ini", and the helpers for dates,
 * lines and folders around it. The fixture points ProgramFolder of a CEnvParam at a temporary
 * folder, where both the tests and the code under test find the file. IsResourceInstalled looks a
 * resource up by category, folder and date; UpdateResourceIni rewrites the record through the
 * temporary copy "~tmpres.tmp". Because the tests compare complete file contents, line ends and
 * untouched lines count as much as the changed record.
 */
#include "update/ResourceBookkeeping.h"
#include "update/CEnvParam.h"

#include "platform/system/RecordingMessageBox.h"
#include "tests/platform/core/ScopedUmask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

class ResourceIniTest : public testing::Test
{
protected:
    // ProgramFolder needs the trailing "/" to name the same file as IniPath.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_env.ProgramFolder = FromQString(m_folder.path() + QStringLiteral("/"));
    }
    QString IniPath() const { return m_folder.filePath(QStringLiteral("Resource.ini")); }
    // Opened without text mode, so the mixed "\r\n" and "\n" line ends reach the file exactly as
    // written.
    void WriteIni(const char* text)
    {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Tells a missing file from an empty one, which matters where a lookup is expected to create
    // an empty file.
    std::string ReadIni() const
    {
        QFile file(IniPath());
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }
    // A resource whose record would read "menu" + category + "=春节," + folder + "," + date. Passing
    // an empty file name describes a resource that has no pack to fetch.
    static tagRESPARAM Resource(const char* category, const char* folder, const char* date,
                                const char* file = "x.pak")
    {
        tagRESPARAM resource;
        resource.Category = category;
        resource.ResName = "春节";
        resource.LocalDir = folder;
        resource.UpdateDate = date;
        resource.FileName = file;
        resource.FileName2 = file;
        return resource;
    }

    QTemporaryDir m_folder;
    CEnvParam m_env;
};

TEST_F(ResourceIniTest, InstalledWhenRecordedWithTheSameOrALaterDate)
{
    // 背景 occurs twice with different folders, so a lookup must go on past the first line of a
    // category. The last line has no line end and "summer2" carries a late date, which would make
    // a match by prefix show up as installed.
    WriteIni("[Section]\r\n"
             "menu背景=春节,spring,2011/12/26\r\n"
             "menu背景2=春节,autumn,2099/01/01\r\n"
             "menu相框=春节,simple,2011-06-01\n"
             "menu边框=春节,lace,20110601\r\n"
             "menu背景=春节,summer2,2099/01/01");
    struct Case
    {
        tagRESPARAM resource;
        BOOL installed;
    } cases[] = {
        {Resource("背景", "spring", "2011/12/26"), TRUE},
        {Resource("背景", "spring", "2011/12/25"), TRUE},
        {Resource("背景", "spring", "2011/12/27"), FALSE},
        {Resource("背景", "spring", "2012/1/5"), FALSE},
        {Resource("背景", "spring", "2011/1/5"), TRUE},    // compared as 2011/01/05
        {Resource("背景", "autumn", "2011/01/01"), FALSE}, // only 背景2 records autumn
        {Resource("背景2", "autumn", "2011/01/01"), TRUE},
        {Resource("背景", "summer", "2011/01/01"), FALSE}, // summer2 is another folder
        {Resource("相框", "simple", "2011/06/01"), TRUE},  // "-" dates are dates too
        {Resource("边框", "lace", "2011/06/01"), FALSE},   // a recorded "date" without separators is none
        {Resource("春节", "spring", "2000/01/01"), FALSE},
        {Resource("背景", "spring", "2099/01/01", ""), TRUE}, // no pack to fetch
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsResourceInstalled(c.resource, m_env), c.installed)
            << c.resource.Category << " " << c.resource.LocalDir << " " << c.resource.UpdateDate;
}

// The lookup itself creates the file, and still answers that the resource is not installed.
TEST_F(ResourceIniTest, MissingFileIsCreatedEmpty)
{
    EXPECT_FALSE(IsResourceInstalled(Resource("背景", "spring", "2011/12/26"), m_env));
    EXPECT_EQ(ReadIni(), "");
}

// The record is found by category and folder together: 背景2 has the same folder but keeps its old
// date. The name is replaced along with the date. Foreign lines keep their text and place, while a
// bare "\n" becomes "\r\n" and the last line gains a line end.
TEST_F(ResourceIniTest, RewriteReplacesInPlaceAndKeepsForeignLines)
{
    WriteIni("[Section]\r\n"
             "menu背景=旧名,spring,2011/01/01\r\n"
             "; a comment\n"
             "menu背景2=春节,spring,2011/01/01\r\n"
             "\r\n"
             "menu边框=花边,lace,2012/05/05\r\n"
             "foo=bar");
    UpdateResourceIni(Resource("背景", "spring", "2011/12/26"), m_env);
    EXPECT_EQ(ReadIni(), "[Section]\r\n"
                         "menu背景=春节,spring,2011/12/26\r\n"
                         "; a comment\r\n"
                         "menu背景2=春节,spring,2011/01/01\r\n"
                         "\r\n"
                         "menu边框=花边,lace,2012/05/05\r\n"
                         "foo=bar\r\n");

    // An older or equal date leaves the record alone; a new resource is appended.
    UpdateResourceIni(Resource("边框", "lace", "2012/5/5"), m_env);
    // The resource passed in is named 春节, so the name 花边 still standing in the file below shows
    // that the whole line was left alone, not just its date.
    UpdateResourceIni(Resource("边框", "lace", "2010/01/01"), m_env);
    UpdateResourceIni(Resource("root", "fonts", "2013/01/02"), m_env);
    EXPECT_EQ(ReadIni(), "[Section]\r\n"
                         "menu背景=春节,spring,2011/12/26\r\n"
                         "; a comment\r\n"
                         "menu背景2=春节,spring,2011/01/01\r\n"
                         "\r\n"
                         "menu边框=花边,lace,2012/05/05\r\n"
                         "foo=bar\r\n"
                         "menuroot=春节,fonts,2013/01/02\r\n");
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("~tmpres.tmp"))));
    EXPECT_TRUE(IsResourceInstalled(Resource("root", "fonts", "2013/01/02"), m_env));
}

TEST_F(ResourceIniTest, FirstRecordCreatesTheFile)
{
    UpdateResourceIni(Resource("背景", "spring", "2011/12/26"), m_env);
    EXPECT_EQ(ReadIni(), "menu背景=春节,spring,2011/12/26\r\n");
}

TEST_F(ResourceIniTest, FileErrorLeavesTheRecordAsItWas)
{
    // A "Resource.ini" far larger than any record of ours is not read into memory.
    WriteIni("menu背景=春节,spring,2011/01/01\r\n");
    // Growing the file leaves its first line as a valid record followed by zero bytes, so just the
    // size stands in the way of reading it.
    ASSERT_TRUE(QFile::resize(IniPath(), 64 * 1024 * 1024));
    RecordingMessageBox boxes;
    UpdateResourceIni(Resource("背景", "spring", "2011/12/26"), m_env);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "文件读写错误!");
    EXPECT_EQ(QFileInfo(IniPath()).size(), 64 * 1024 * 1024);
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("~tmpres.tmp"))));
    // The first line holds exactly this resource and date, yet the answer is no: a file that is
    // too large counts as having no records.
    EXPECT_FALSE(IsResourceInstalled(Resource("背景", "spring", "2011/01/01"), m_env));
}

// The rewritten record keeps the permissions it had, every bit of them, and a link left at the name of
// the temporary copy is replaced, never written through.
TEST_F(ResourceIniTest, RewriteKeepsTheModeAndNeverWritesThroughALink)
{
    const QString victim = m_folder.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("victim");
    }
    // With this mask a newly created file loses all group and other bits: 0640 would become 0600.
    // The mode can match below only if it is set explicitly after creation.
    ScopedUmask mask(077);
    // 02664 adds the set-group-ID bit, which a copy of just the nine read, write and execute bits
    // would lose.
    for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(02664)})
    {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        WriteIni("menu背景=春节,spring,2011/01/01\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(IniPath()).constData(), mode), 0);
        // QFile::link fails when the name is taken, so whatever an earlier round left must go
        // first. Removing a link does not touch the file it leads to.
        QFile::remove(m_folder.filePath(QStringLiteral("~tmpres.tmp")));
        ASSERT_TRUE(QFile::link(victim, m_folder.filePath(QStringLiteral("~tmpres.tmp"))));
        RecordingMessageBox boxes;
        UpdateResourceIni(Resource("背景", "spring", "2011/12/26"), m_env);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(ReadIni(), "menu背景=春节,spring,2011/12/26\r\n");
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(IniPath()).constData(), &st), 0);
        // 07777 drops the file type from st_mode and keeps the permissions with the set-ID and
        // sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        // exists follows links, and the victim is still there, so a link left at this name would
        // be noticed.
        EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("~tmpres.tmp"))));
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("victim"));
    }
}

// A date needs a four-digit year, separators and a month in range; month and day are padded to two
// digits and a time after the date is dropped. "2011.1.5" becomes "2011/01/05", while "20110105"
// and "11/1/5" give an empty string, which means no date.
TEST(ResourceIniFormatTest, DatesAndLines)
{
    struct DateCase
    {
        const char* text;
        const char* normalised;
    } dates[] = {
        {"2011/12/26", "2011/12/26"},
        {"2011/1/5", "2011/01/05"},
        {"2011-01-05", "2011/01/05"},
        {"2011.1.5", "2011/01/05"},
        {"2011/01/05 10:00:00", "2011/01/05"},
        {"2011年1月5日", "2011/01/05"},
        {" 2011/1/5", "2011/01/05"},
        {"20110105", ""},
        {"11/1/5", ""},
        {"2011/13/01", ""},
        {"2011/1/123", ""},
        {"", ""},
    };
    for (const DateCase& c : dates)
        EXPECT_EQ(NormaliseDate(c.text), c.normalised) << c.text;

    // The name may contain commas, so the folder and date are the last two fields:
    // "名,字,spring,2011/12/26" leaves "名,字" as the name.
    const auto line = ParseResourceIniLine("menu背景=名,字,spring,2011/12/26");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Category, "背景");
    EXPECT_EQ(line->ResName, "名,字");
    EXPECT_EQ(line->LocalDir, "spring");
    EXPECT_EQ(line->UpdateDate, "2011/12/26");
    // Refused in turn: a section heading, a line without "=", one with two fields instead of
    // three, and one where "menu" is not at the very start.
    for (const char* other : {"[menu]", "menu背景", "menu背景=a,b", "xmenu背景=a,b,c"})
        EXPECT_FALSE(ParseResourceIniLine(other)) << other;
}

TEST(CreateDirectoryPathTest, CreatesEveryMissingLevel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString root = FromQString(dir.path());
    // Backslashes separate levels just as "/" does, and the two may be mixed in one path, as the
    // root here has "/". Three levels are made in one call.
    CreateDirectoryPath(root + "\\背景\\spring\\大图");
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral(u"/背景/spring/大图")).isDir());
    // Existing levels are kept, with their contents.
    QFile marker(dir.path() + QStringLiteral(u"/背景/marker"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // 背景 already exists here, so one new level is made, and the trailing "/" adds no further one.
    CreateDirectoryPath(root + "/背景/summer/");
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral(u"/背景/summer")).isDir());
    EXPECT_TRUE(marker.exists());
    // A level that is a file stops nothing from failing quietly.
    CreateDirectoryPath(root + "\\背景\\marker\\inner");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral(u"/背景/marker/inner")));
}

} // namespace
