/*
 * Runs the catalog functions against a live database, once for each backend, and checks both what
 * they return and what they change. The fixture writes a config file, names it in an environment
 * variable, opens the connection through that and builds empty tables. A test then inserts rows,
 * sets the product code in the shared state, queries, and compares records, lists and counters.
 * Listing is not a pure read: it raises the download counter of the rows it lists, so the number
 * of queries in a test matters. The product code matcher is tested last, without a database.
 */
#include "update/ServerCatalog.h"
#include "update/CEnvParam.h"

#include "platform/db/CDbRecordset.h"
#include "platform/system/RecordingMessageBox.h"

#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

namespace
{

// The maker's server tables as the programs rely on them; the identifiers are quoted as given.
const char* const kCreateTables[] = {
    "CREATE TABLE [SYSTEMINFO] ([ID] INTEGER, [VersionID] CHAR(12), [PressDate] VARCHAR(20), "
    "[NeedDownload] INTEGER, [FTPAddress] VARCHAR(40), [FTPUser] VARCHAR(40), [FTPPassword] VARCHAR(40), "
    "[服务器二] VARCHAR(40), [用户二] VARCHAR(40), [口令二] VARCHAR(40))",
    "CREATE TABLE [RESOURCEMAN] ([资源类别] VARCHAR(40), [资源名称] VARCHAR(40), [本地目录] VARCHAR(40), "
    "[文件名] VARCHAR(40), [文件长度] INTEGER, [目录属性] VARCHAR(40), [FTP地址] INTEGER, "
    "[存放目录] VARCHAR(40), [更新日期] VARCHAR(20), [资源级别] INTEGER, [适用版本] VARCHAR(40), "
    "[资源说明] VARCHAR(80), [下载次数] INTEGER)",
};

class ServerCatalogTest : public testing::TestWithParam<TestBackend>
{
protected:
    // The order matters: OpenDBConnection finds its settings through the environment variable, so
    // the config file and the variable must be in place first. A failed ASSERT here skips the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QString error;
        ASSERT_TRUE(BackendConfig(GetParam(), m_folder, &m_config, &error)) << error.toStdString();
        const QString configPath = m_folder.filePath(QStringLiteral("database.conf"));
        ASSERT_TRUE(WriteConfigFile(configPath, m_config));
        qputenv("VELMO_DATABASE_CONFIG", configPath.toLocal8Bit());

        ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("product")));
        // The trailing slash is needed, because WriteResourceIni appends the file name directly to
        // this folder.
        m_env.ProgramFolder = FromQString(m_folder.filePath(QStringLiteral("product/")));
        ASSERT_TRUE(OpenDBConnection(m_env)) << m_env.Connection->LastError().GetString();
        // Tables left behind by an interrupted run would make CREATE TABLE fail or bring old rows
        // into the test.
        DropTables();
        for (const char* statement : kCreateTables)
            m_env.Connection->Execute(statement);
    }
    void TearDown() override
    {
        // SetUp may have stopped before there was an open connection, so both the pointer and its
        // state are checked.
        if (m_env.Connection && m_env.Connection->IsOpen())
            DropTables();
        m_env.Connection.reset();
        // The variable belongs to the whole process and would otherwise reach the tests that run
        // later.
        qunsetenv("VELMO_DATABASE_CONFIG");
    }
    // IF EXISTS lets this run before the tables are created, and after SystemInfoRowMapping has
    // dropped SYSTEMINFO itself.
    void DropTables()
    {
        m_env.Connection->Execute("DROP TABLE IF EXISTS [SYSTEMINFO]");
        m_env.Connection->Execute("DROP TABLE IF EXISTS [RESOURCEMAN]");
    }

    // The fields are CDbValue rather than plain types so that {} in a test row stores NULL. Rows
    // are written as positional initialisers, so the order of the fields must not change.
    struct Resource
    {
        CDbValue category, name, folder, file, sizeKB, server, date, level, versions, count;
    };
    // The values are bound by position, in the order of the column list. Three columns get fixed
    // texts, which ListedRowFieldsAndDownloadCounters expects back.
    void AddResource(const Resource& r)
    {
        m_env.Connection->Execute(
            "INSERT INTO [RESOURCEMAN] ([资源类别], [资源名称], [本地目录], [文件名], [文件长度], "
            "[目录属性], "
            "[FTP地址], [存放目录], [更新日期], [资源级别], [适用版本], [资源说明], [下载次数]) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {r.category, r.name, r.folder, r.file, r.sizeKB, "目录", r.server, "store", r.date, r.level,
             r.versions, "说明", r.count});
    }
    // 下载次数 of every row with this name, smallest first.
    std::vector<CDbValue> Counters(const char* name)
    {
        CDbRecordset recordset(*m_env.Connection);
        recordset.Open("SELECT [下载次数] FROM [RESOURCEMAN] WHERE [资源名称] = ? ORDER BY [下载次数]",
                       {name});
        std::vector<CDbValue> counters;
        for (; !recordset.IsEOF(); recordset.MoveNext())
            counters.push_back(recordset.GetFieldValue("下载次数"));
        return counters;
    }
    // Replaces the whole file. The text reaches the disk when the QFile goes out of scope, so it
    // is complete before a query reads it.
    void WriteResourceIni(const char* text)
    {
        QFile file(ToQString(m_env.ProgramFolder) + QStringLiteral("Resource.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Declared first and therefore destroyed last: the folder outlives the state that uses it.
    QTemporaryDir m_folder;
    CDbConfig m_config;
    CEnvParam m_env;
};

TEST_P(ServerCatalogTest, SystemInfoRowMapping)
{
    m_env.Connection->Execute(
        "INSERT INTO [SYSTEMINFO] VALUES (10, '1.0.9', '2012/03/05  ', 3, '10.0.0.1 ', 'ftpuser', 'pw ', "
        "'10.0.0.2', '用户乙  ', '口令')");
    // Seven columns stay NULL while FTPAddress is an empty string; both kinds must read as empty.
    m_env.Connection->Execute(
        "INSERT INTO [SYSTEMINFO] ([ID], [VersionID], [FTPAddress]) VALUES (1, '2.0', '')");

    RecordingMessageBox boxes;
    m_env.ProductCode = 10;
    const tagSYSTEMINFO full = ReadSystemInfo(m_env);
    EXPECT_EQ(full.VersionID, "1.0.9"); // CHAR(12) pads with blanks
    EXPECT_EQ(full.PressDate, "2012/03/05");
    EXPECT_EQ(full.NeedDownload, 3);
    EXPECT_EQ(full.FTPAddress, "10.0.0.1");
    EXPECT_EQ(full.FTPUser, "ftpuser");
    EXPECT_EQ(full.FTPPassword, "pw");
    EXPECT_EQ(full.FTPAddress2, "10.0.0.2");
    EXPECT_EQ(full.FTPUser2, "用户乙");
    EXPECT_EQ(full.FTPPassword2, "口令");

    // The FTP client re-reads the row through the state and finds both servers.
    m_env.RereadServerInfo();
    EXPECT_EQ(m_env.SystemInfo, full);
    EXPECT_EQ(m_env.GetFtpServerInfo().FTPAddress, "10.0.0.1");
    EXPECT_EQ(m_env.GetFtpServerInfo().FTPPassword2, "口令");

    m_env.ProductCode = 1;
    tagSYSTEMINFO expected;
    expected.VersionID = "2.0";
    EXPECT_EQ(ReadSystemInfo(m_env), expected); // NULL columns read as empty text and 0

    // No row has ID 3. A missing row gives the empty record without a message box, unlike the
    // database error below.
    m_env.ProductCode = 3;
    EXPECT_EQ(ReadSystemInfo(m_env), tagSYSTEMINFO());
    EXPECT_TRUE(boxes.Texts().empty());

    // A database error shows the server's text and gives the empty record.
    m_env.Connection->Execute("DROP TABLE [SYSTEMINFO]");
    m_env.ProductCode = 10;
    EXPECT_EQ(ReadSystemInfo(m_env), tagSYSTEMINFO());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_FALSE(boxes.Texts()[0].IsEmpty());
}

TEST_P(ServerCatalogTest, ResourceFilterForEveryProductCode)
{
    // Resources recorded as installed; the 背景2 line must not shadow 背景, nor summer2 summer.
    WriteResourceIni("menu背景=新年,newyear,2011/12/26\r\n"
                     "menu背景=夏天,summer,2011/06/01\r\n"
                     "menu背景2=春节,spring,2099/01/01\r\n"
                     "menu背景=夏天,summer2,2099/01/01\r\n");
    // Each row tests one rule. 花边 has level 4 and is left out, while level 3 and a NULL level
    // pass. 圣诞 has no file name, and 荷花 names no version. 新年 carries its recorded date with other
    // separators, so it is not newer. 夏天 is: 2011/6/2 follows the recorded 2011/06/01.
    const Resource rows[] = {
        {"背景", "春节", "spring", "a.pak", 10, 0, "2011/01/20", 3, "1,2,3", {}},
        {"边框", "花边", "lace", "b.pak", 10, 0, "2011/01/20", 4, "1,2,3,7,10", {}},
        {"背景", "圣诞", "xmas", "", 10, 0, "2011/01/20", 0, "10", {}},
        {"相框", "简单", "simple", "d.pak", 10, 0, "2011/01/20", 1, "10", {}},
        {"root", "字体", "fonts", "e.pak", 10, 1, "2011/01/20", {}, "7/10", {}},
        {"背景", "新年", "newyear", "f.pak", 10, 0, "2011-12-26", 2, "1 3", {}},
        {"背景", "夏天", "summer", "g.pak", 10, 0, "2011/6/2", 2, "2", {}},
        {"背景", "荷花", "lotus", "h.pak", 10, 0, "2011/01/20", 2, "", {}},
    };
    for (const Resource& row : rows)
        AddResource(row);

    // Product 1 gets 春节 from "1,2,3" but neither 简单 nor 字体, since the 1 inside "10" is not a code
    // of its own.
    const std::map<LONG, std::vector<CString>> expected = {
        {1, {"春节"}}, {2, {"春节", "夏天"}}, {3, {"春节"}}, {7, {"字体"}}, {10, {"简单", "字体"}},
    };
    for (const auto& [code, names] : expected)
    {
        m_env.ProductCode = code;
        CArray<tagRESPARAM> list;
        EXPECT_EQ(QueryResourceList(list, m_env), !names.empty()) << code;
        std::vector<CString> listed;
        for (const tagRESPARAM& resource : list)
            listed.push_back(resource.ResName);
        // The order of the list is not part of the check, so both sides are sorted.
        std::sort(listed.begin(), listed.end());
        std::vector<CString> sortedNames = names;
        std::sort(sortedNames.begin(), sortedNames.end());
        EXPECT_EQ(listed, sortedNames) << "product " << code;
    }
    m_env.ProductCode = 11;
    CArray<tagRESPARAM> none;
    EXPECT_FALSE(QueryResourceList(none, m_env));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_P(ServerCatalogTest, ListedRowFieldsAndDownloadCounters)
{
    // The blanks after the folder and file name must be gone in the listed record.
    AddResource({"背景", "春节", "spring  ", "a.pak ", 2048, 1, "2011/01/20", 3, "10", {}});
    AddResource({"背景", "元宵", "lantern", "b.pak", 16, 0, "2011/01/20", {}, "10", 5});
    AddResource({"背景", "端午", "dragon", "c.pak", 16, 0, "2011/01/20", 9, "10", 7});

    m_env.ProductCode = 10;
    CArray<tagRESPARAM> list;
    ASSERT_TRUE(QueryResourceList(list, m_env));
    ASSERT_EQ(list.GetSize(), 2);
    const auto first =
        std::find_if(list.begin(), list.end(), [](const auto& r) { return r.ResName == "春节"; });
    ASSERT_NE(first, list.end());
    EXPECT_EQ(first->Category, "背景");
    EXPECT_EQ(first->LocalDir, "spring");
    EXPECT_EQ(first->FileName, "a.pak");
    EXPECT_EQ(first->FileName2, "a.pak");
    EXPECT_EQ(first->Status, "需要更新");
    EXPECT_EQ(first->DirAttribute, "目录");
    EXPECT_EQ(first->StoreDir, "store");
    EXPECT_EQ(first->Description, "说明");
    EXPECT_EQ(first->Versions, "10");
    EXPECT_EQ(first->UpdateDate, "2011/01/20");
    EXPECT_EQ(first->FileSizeKB, 2048);
    EXPECT_EQ(first->ServerIndex, 1);
    EXPECT_EQ(first->Level, 3);
    EXPECT_EQ(first->Spare, 0);

    // A NULL counter starts from 0; the unlisted level-9 row keeps its count.
    EXPECT_EQ(Counters("春节"), (std::vector<CDbValue>{1}));
    EXPECT_EQ(Counters("元宵"), (std::vector<CDbValue>{6}));
    EXPECT_EQ(Counters("端午"), (std::vector<CDbValue>{7}));
}

// The counter is raised by category and name, not by single row. Two listed rows share both, so
// each of them adds 1 to both counters: NULL counts as 0 and becomes 2, and 5 becomes 7.
TEST_P(ServerCatalogTest, EqualCategoryAndNameCountInEveryRow)
{
    AddResource({"背景", "春节", "spring", "a.pak", 16, 0, "2011/01/20", 3, "10", {}});
    AddResource({"背景", "春节", "spring2", "b.pak", 16, 0, "2011/01/20", 3, "10", 5});
    m_env.ProductCode = 10;
    CArray<tagRESPARAM> list;
    ASSERT_TRUE(QueryResourceList(list, m_env));
    EXPECT_EQ(list.GetSize(), 2);
    // The extra parentheses keep the macro from splitting the initialiser at its comma.
    EXPECT_EQ(Counters("春节"), (std::vector<CDbValue>{2, 7}));
}

TEST_P(ServerCatalogTest, WithoutDatabaseEverythingIsEmptyAndSilent)
{
    RecordingMessageBox boxes;
    // A separate state leaves m_env connected, so TearDown can still drop the tables.
    CEnvParam offline;
    qputenv("VELMO_DATABASE_CONFIG", m_folder.filePath(QStringLiteral("missing.conf")).toLocal8Bit());
    EXPECT_FALSE(OpenDBConnection(offline));
    EXPECT_EQ(ReadSystemInfo(offline), tagSYSTEMINFO());
    CArray<tagRESPARAM> list;
    // The entry added beforehand shows that a failed query empties the list instead of leaving old
    // content.
    list.Add(tagRESPARAM());
    EXPECT_FALSE(QueryResourceList(list, offline));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(boxes.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerCatalogTest, testing::ValuesIn(kAllBackends),
                         [](const auto& info) { return BackendName(info.param); });

// A code matches only as a complete run of digits: "110" does not apply to 10, nor "10" to 1.
// Commas, slashes, 、 and other text may surround it, as in "全部1 ", and an empty text applies to no
// product.
TEST(AppliesToProductTest, WholeCodesOnly)
{
    struct Case
    {
        const char* versions;
        LONG code;
        bool applies;
    } cases[] = {
        {"10", 1, false},   {"10", 10, true}, {"1,2,3", 1, true},  {"1,2,3", 10, false}, {"7/10", 7, true},
        {"7/10", 1, false}, {"", 1, false},   {"全部1 ", 1, true}, {"110", 10, false},   {"2、10", 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppliesToProduct(c.versions, c.code), c.applies) << c.versions << " " << c.code;
}

} // namespace
