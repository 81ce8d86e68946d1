/*
 * Checks, against real databases, how the start-up reads its update row from SYSTEMINFO and counts
 * the day's starts in SUMMARY. The fixture runs once per backend: it writes a configuration, names
 * it in an environment variable, connects and creates both tables afresh. Tests then insert rows,
 * call the code with the fixture's own CEnvParam, and look at the stored information, the table
 * and the recorded message boxes. Two plain tests at the end need no tables: one for a server that
 * cannot be reached, one for the text of a day.
 */
#include "Calendar/shell/ServerAccess.h"

#include "platform/db/CDbRecordset.h"
#include "platform/system/RecordingMessageBox.h"

#include "TestDatabases.h"
#include "TestPostgresServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class ServerAccessTest : public testing::TestWithParam<TestBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QString error;
        ASSERT_TRUE(BackendConfig(GetParam(), m_folder, &m_config, &error)) << error.toStdString();
        const QString configPath = m_folder.filePath(QStringLiteral("database.conf"));
        ASSERT_TRUE(WriteConfigFile(configPath, m_config));
        // Set before ConnectDatabase, which is given no path of its own and has to find the
        // configuration through this variable.
        qputenv("VELMO_DATABASE_CONFIG", configPath.toLocal8Bit());

        ASSERT_TRUE(ConnectDatabase(m_env)) << m_env.Connection->LastError().GetString();
        // Tables left by a run that broke off would make the CREATE statements fail; IF EXISTS
        // lets the same call work on an empty database.
        DropTables();
        m_env.Connection->Execute(
            "CREATE TABLE [SYSTEMINFO] ([ID] INTEGER, [VersionID] CHAR(12), [PressDate] VARCHAR(20), "
            "[NeedDownload] INTEGER, [FTPAddress] VARCHAR(40), [FTPUser] VARCHAR(40), "
            "[FTPPassword] VARCHAR(40), [服务器二] VARCHAR(40), [用户二] VARCHAR(40), [口令二] VARCHAR(40))");
        m_env.Connection->Execute("CREATE TABLE [SUMMARY] ([汇总日期] VARCHAR(10), [日历登陆小计] INTEGER, "
                                  "[更新登陆小计] INTEGER)");
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, so there may be no connection, or a closed
        // one.
        if (m_env.Connection && m_env.Connection->IsOpen())
            DropTables();
        m_env.Connection.reset();
        // The variable belongs to the whole process and would otherwise point later tests at a
        // folder that is gone.
        qunsetenv("VELMO_DATABASE_CONFIG");
    }
    void DropTables()
    {
        m_env.Connection->Execute("DROP TABLE IF EXISTS [SYSTEMINFO]");
        m_env.Connection->Execute("DROP TABLE IF EXISTS [SUMMARY]");
    }
    // The server's day as the counter keys it, asked independently of the code under test.
    CString ServerDay()
    {
        CDbRecordset recordset(*m_env.Connection);
        // The dialect supplies the query, as each backend has its own way to ask for the date; the
        // tests rely on its columns being yt, mt and dt.
        recordset.Open(m_env.Connection->Dialect().ServerDate);
        CString day;
        // Zero-padded to a fixed width, as in 2012/03/05. The casts give the variadic call the int
        // that %d reads.
        day.Format("%04d/%02d/%02d", static_cast<int>(recordset.GetFieldValue("yt").GetLong()),
                   static_cast<int>(recordset.GetFieldValue("mt").GetLong()),
                   static_cast<int>(recordset.GetFieldValue("dt").GetLong()));
        return day;
    }
    // One row of SUMMARY: Starts is the counter that CountDailyUsage raises, Other the one it must
    // leave alone.
    struct SummaryRow
    {
        CString Day;
        CDbValue Starts;
        CDbValue Other;
    };
    std::vector<SummaryRow> Summary()
    {
        CDbRecordset recordset(*m_env.Connection);
        // The day is text, but with its fixed width it sorts by date, so tests can rely on an
        // older day coming before today.
        recordset.Open("SELECT * FROM [SUMMARY] ORDER BY [汇总日期]");
        std::vector<SummaryRow> rows;
        for (; !recordset.IsEOF(); recordset.MoveNext())
            rows.push_back({recordset.GetFieldValue("汇总日期").GetString(),
                            recordset.GetFieldValue("日历登陆小计"),
                            recordset.GetFieldValue("更新登陆小计")});
        return rows;
    }

    QTemporaryDir m_folder;
    CDbConfig m_config;
    CEnvParam m_env;
};

// The row with ID 10 is the one wanted. The row with ID 1 goes in first and holds other values, so
// taking the first row found would fail the checks.
TEST_P(ServerAccessTest, ReadsTheDesignersRow)
{
    // Blanks padded by CHAR and typed into VARCHAR columns go; a NULL FTPUser leaves the field empty and
    // the row still counts as read. The rows of other products are not taken.
    m_env.Connection->Execute(
        "INSERT INTO [SYSTEMINFO] VALUES (1, '9.9', '2030/01/01', 1, 'x', 'x', 'x', 'x', "
        "'x', 'x')");
    m_env.Connection->Execute(
        "INSERT INTO [SYSTEMINFO] VALUES (10, '1.0.10', '2012/03/05  ', 2, '10.0.0.1 ', NULL, 'pw ', "
        "'10.0.0.2', '用户乙  ', '口令')");
    RecordingMessageBox boxes;
    const tagSYSTEMINFO info = ReadUpdateInfo(m_env);
    EXPECT_EQ(info.Valid, 1);
    EXPECT_EQ(info.VersionID, "1.0.10");
    EXPECT_EQ(info.PressDate, "2012/03/05");
    EXPECT_EQ(info.NeedDownload, 2);
    EXPECT_EQ(info.FTPAddress, "10.0.0.1");
    EXPECT_EQ(info.FTPUser, "");
    EXPECT_EQ(info.FTPPassword, "pw");
    EXPECT_EQ(info.FTPAddress2, "10.0.0.2");
    EXPECT_EQ(info.FTPUser2, "用户乙");
    EXPECT_EQ(info.FTPPassword2, "口令");
    EXPECT_TRUE(boxes.Texts().empty());

    // The start-up stores the row and counts the start.
    ReadServerAtStartup(m_env);
    EXPECT_EQ(m_env.GetSystemInfo().VersionID, "1.0.10");
    EXPECT_EQ(m_env.GetSystemInfo().Valid, 1);
    EXPECT_EQ(Summary().size(), 1u);
}

// Only a row with another ID exists. That is no error, so no box appears, but Valid stays 0 and
// the start is not counted.
TEST_P(ServerAccessTest, MissingRowCountsNothing)
{
    m_env.Connection->Execute("INSERT INTO [SYSTEMINFO] ([ID], [VersionID]) VALUES (1, '2.0')");
    RecordingMessageBox boxes;
    ReadServerAtStartup(m_env);
    const tagSYSTEMINFO info = m_env.GetSystemInfo();
    EXPECT_EQ(info.Valid, 0);
    EXPECT_EQ(info.VersionID, "");
    EXPECT_EQ(info.FTPAddress, "");
    EXPECT_TRUE(Summary().empty());
    EXPECT_TRUE(boxes.Texts().empty());
}

// Unlike an absent row, a failing query is reported, and just once.
TEST_P(ServerAccessTest, DatabaseErrorShowsTheDriversText)
{
    m_env.Connection->Execute("DROP TABLE [SYSTEMINFO]");
    RecordingMessageBox boxes;
    ReadServerAtStartup(m_env);
    EXPECT_EQ(m_env.GetSystemInfo().Valid, 0);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // The wording depends on the driver, so the test asks only for some text.
    EXPECT_FALSE(boxes.Texts()[0].IsEmpty());
    // SUMMARY still exists here, so its emptiness shows that counting was skipped after the error.
    EXPECT_TRUE(Summary().empty());
}

// The first call of a day inserts a row with 1, the second raises that same row to 2, so the table
// stays at two rows.
TEST_P(ServerAccessTest, CountsFirstAndSecondStartOfADay)
{
    // Yesterday's row and the other columns stay as they are.
    m_env.Connection->Execute("INSERT INTO [SUMMARY] VALUES ('2000/01/01', 7, 3)");
    const CString today = ServerDay();

    CountDailyUsage(m_env);
    auto rows = Summary();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Day, today);
    EXPECT_EQ(rows[1].Starts, CDbValue(1LL));

    CountDailyUsage(m_env);
    rows = Summary();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Starts, CDbValue(7LL));
    EXPECT_EQ(rows[0].Other, CDbValue(3LL));
    EXPECT_EQ(rows[1].Starts, CDbValue(2LL));
}

// The insert names only the day, which leaves both counters NULL. In SQL NULL + 1 is still NULL,
// so the count has to treat NULL as 0 to arrive at 1, and must update this row instead of adding
// another.
TEST_P(ServerAccessTest, NullCounterCountsFromZero)
{
    m_env.Connection->Execute("INSERT INTO [SUMMARY] ([汇总日期]) VALUES (?)", {ServerDay()});
    CountDailyUsage(m_env);
    const auto rows = Summary();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Starts, CDbValue(1LL));
}

TEST_P(ServerAccessTest, CountingWithoutAnOpenConnectionDoesNothing)
{
    m_env.Connection->Close();
    CountDailyUsage(m_env);
    // Connected again because Summary needs an open connection, and so does TearDown to drop the
    // tables.
    ASSERT_TRUE(ConnectDatabase(m_env));
    EXPECT_TRUE(Summary().empty());
}

// The backend's name becomes the suffix of each test name, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ServerAccessTest, testing::ValuesIn(kAllBackends),
                         [](const testing::TestParamInfo<TestBackend>& info)
                         { return BackendName(info.param); });

// A failed connection shows no box, in contrast to a failed query on an open one. The start-up
// must return in under 5000 ms with Valid at 0 and the version empty.
TEST(ServerAccess, UnreachableServerIsSilentWithinTheTimeout)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("database.conf"));
    ASSERT_TRUE(WriteConfigFile(path, UnreachableConfig()));
    qputenv("VELMO_DATABASE_CONFIG", path.toLocal8Bit());

    CEnvParam env;
    RecordingMessageBox boxes;
    QElapsedTimer timer;
    timer.start();
    ReadServerAtStartup(env);
    EXPECT_LT(timer.elapsed(), 3000 + 2000);
    EXPECT_EQ(env.GetSystemInfo().Valid, 0);
    EXPECT_EQ(env.GetSystemInfo().VersionID, "");
    EXPECT_TRUE(boxes.Texts().empty());
    qunsetenv("VELMO_DATABASE_CONFIG");
}

// Month and day are padded to two digits, so 3 becomes 03. The text is the key of a day's row, so
// a change in its form would start a second row for the same day.
TEST(ServerAccess, DayText)
{
    EXPECT_EQ(DailyUsageDayText(2012, 3, 5), "2012/03/05");
    EXPECT_EQ(DailyUsageDayText(2012, 12, 31), "2012/12/31");
}

} // namespace
