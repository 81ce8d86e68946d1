/*
 * Runs CDbConnection and CDbRecordset against real databases: the parameterised tests repeat for
 * each backend in kAllBackends, while the plain ones cover failed connects and a connection that
 * lives until process exit. Statements are written once, with bracketed names and ? placeholders,
 * for all backends. The fixture opens a connection for each test and drops ResourceTest before and
 * after it, since the PostgreSQL backends share one database that outlasts a test. Temporary
 * tables serve as markers that tell one underlying connection from another.
 */
#include "platform/db/CDbConnection.h"
#include "platform/db/CDbException.h"
#include "platform/db/CDbRecordset.h"

#include "TestDatabases.h"

#include <QDate>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

class CDbConnectionTest : public testing::TestWithParam<TestBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QString error;
        ASSERT_TRUE(BackendConfig(GetParam(), m_folder, &m_config, &error)) << error.toStdString();
        m_connection = std::make_unique<CDbConnection>(m_config);
        ASSERT_TRUE(m_connection->Open()) << m_connection->LastError().GetString();
        DropTable();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp failed, so the connection may be null or
        // closed, and Execute throws on a closed one.
        if (m_connection && m_connection->IsOpen())
            DropTable();
        // Closes the SQLite file before m_folder is destroyed and deletes the folder around it.
        m_connection.reset();
    }
    void DropTable() { m_connection->Execute("DROP TABLE IF EXISTS [ResourceTest]"); }

    QTemporaryDir m_folder;
    CDbConfig m_config;
    std::unique_ptr<CDbConnection> m_connection;
};

// Turns the CDbException of a failed query into false, so a test can ask whether a table is
// visible on a connection. No row has to come back: the empty Marker table still counts as true.
bool CanQuery(CDbConnection& connection, const char* sql)
{
    try
    {
        CDbRecordset recordset(connection);
        recordset.Open(sql);
        return true;
    }
    catch (const CDbException&)
    {
        return false;
    }
}

TEST_P(CDbConnectionTest, OpenReusesTheOpenConnectionAndCloseEndsIt)
{
    // A temporary table lives as long as its connection: it shows which connection a query reached.
    m_connection->Execute("CREATE TEMPORARY TABLE [Marker] ([x] INTEGER)");
    EXPECT_TRUE(m_connection->Open());
    EXPECT_TRUE(CanQuery(*m_connection, "SELECT * FROM [Marker]"));

    // After Close, Execute must throw and not reconnect by itself. Only an explicit Open brings a
    // connection back, and Marker has gone with the old one.
    m_connection->Close();
    EXPECT_FALSE(m_connection->IsOpen());
    EXPECT_THROW(m_connection->Execute("SELECT 1"), CDbException);
    ASSERT_TRUE(m_connection->Open());
    EXPECT_FALSE(CanQuery(*m_connection, "SELECT * FROM [Marker]"));
}

TEST_P(CDbConnectionTest, ValuesAreBoundAndNullStaysDistinctFromEmpty)
{
    m_connection->Execute(
        "CREATE TABLE [ResourceTest] ([ID] INTEGER, [资源名称] VARCHAR(100), [FileSize] INTEGER)");
    // The quotes, brackets and comment mark would break or change a statement they were pasted
    // into. Bound as a parameter, the text must come back unchanged.
    const CString hostile = "O'Brien\"; DROP TABLE [ResourceTest]; --";
    // Row 2 pairs an empty name with a null size, and row 3 a null name with size 0, so null is
    // told apart from both the empty string and zero.
    struct Row
    {
        int id;
        CDbValue name;
        CDbValue size;
    } rows[] = {
        {1, CDbValue(hostile), CDbValue(12)},
        {2, CDbValue(""), CDbValue()},
        {3, CDbValue(), CDbValue(0)},
        {4, CDbValue("春节 年画"), CDbValue(-7)},
    };
    // Execute returns the number of rows affected: 1 for each INSERT here, 2 for the UPDATE
    // further down.
    for (const Row& row : rows)
        EXPECT_EQ(m_connection->Execute(
                      "INSERT INTO [ResourceTest] ([ID], [资源名称], [FileSize]) VALUES (?, ?, ?)",
                      {row.id, row.name, row.size}),
                  1);

    CDbRecordset recordset(*m_connection);
    recordset.Open("SELECT * FROM [ResourceTest] WHERE [ID] >= ? ORDER BY [ID]", {1});
    for (const Row& row : rows)
    {
        ASSERT_FALSE(recordset.IsEOF());
        // The column was created as ID and is asked for as 'id', so the lookup must ignore case.
        EXPECT_EQ(recordset.GetFieldValue("id").GetLong(), row.id);
        const CDbValue name = recordset.GetFieldValue("资源名称");
        // Nullness is compared on its own, because the text and number read from a null need not
        // differ from those of an empty or zero value.
        EXPECT_EQ(name.IsNull(), row.name.IsNull()) << row.id;
        EXPECT_EQ(name.GetString(), row.name.GetString()) << row.id;
        const CDbValue size = recordset.GetFieldValue("FileSize");
        EXPECT_EQ(size.IsNull(), row.size.IsNull()) << row.id;
        EXPECT_EQ(size.GetLong(), row.size.GetLong()) << row.id;
        recordset.MoveNext();
    }
    EXPECT_TRUE(recordset.IsEOF());
    // Moving on from the end is an error, not a silent no-op, so a reading loop has to test IsEOF
    // first.
    EXPECT_THROW(recordset.MoveNext(), CDbException);

    // A value compared through a parameter matches only itself.
    recordset.Open("SELECT [ID] FROM [ResourceTest] WHERE [资源名称] = ?", {hostile});
    ASSERT_FALSE(recordset.IsEOF());
    EXPECT_EQ(recordset.GetFieldValue("ID").GetLong(), 1);
    EXPECT_THROW(recordset.GetFieldValue("NoSuchColumn"), CDbException);

    // IDs 1 and 2 match, hence 2 rows. Row 2 has a null size, which COALESCE counts as 0, so it
    // becomes 1; without COALESCE, null + 1 would stay null.
    EXPECT_EQ(m_connection->Execute("UPDATE [ResourceTest] SET [FileSize] = COALESCE([FileSize], 0) + 1 "
                                    "WHERE [ID] <= ?",
                                    {2}),
              2);
    recordset.Open("SELECT [FileSize] FROM [ResourceTest] WHERE [ID] = ?", {2});
    EXPECT_EQ(recordset.GetFieldValue("FileSize").GetLong(), 1);
}

TEST_P(CDbConnectionTest, CounterRowIsUpdatedOrInsertedOnce)
{
    m_connection->Execute(
        "CREATE TABLE [ResourceTest] ([汇总日期] VARCHAR(10), [日历登陆小计] INTEGER, [Other] INTEGER)");
    m_connection->Execute("INSERT INTO [ResourceTest] ([汇总日期], [Other]) VALUES ('2012/03/04', 9)");
    // 2012/03/04 has a row whose counter is null: one increment must make it 1 and leave Other at
    // 9. 2012/03/05 has no row: the first call inserts it with 1, the next two raise it to 3, and
    // Other stays null.
    const char* days[] = {"2012/03/05", "2012/03/05", "2012/03/04", "2012/03/05"};
    for (const char* day : days)
        m_connection->IncrementCounter("ResourceTest", "日历登陆小计", "汇总日期", day);

    CDbRecordset recordset(*m_connection);
    // The dates are text, but with the year first and padded digits their text order is also their
    // date order, which the expected rows rely on.
    recordset.Open("SELECT * FROM [ResourceTest] ORDER BY [汇总日期]");
    struct Row
    {
        const char* day;
        int count;
        CDbValue other;
    } expected[] = {{"2012/03/04", 1, 9}, {"2012/03/05", 3, {}}};
    for (const Row& row : expected)
    {
        ASSERT_FALSE(recordset.IsEOF());
        EXPECT_EQ(recordset.GetFieldValue("汇总日期").GetString(), row.day);
        EXPECT_EQ(recordset.GetFieldValue("日历登陆小计").GetLong(), row.count);
        EXPECT_EQ(recordset.GetFieldValue("Other"), row.other);
        recordset.MoveNext();
    }
    EXPECT_TRUE(recordset.IsEOF());
}

TEST_P(CDbConnectionTest, ServerDateStatementGivesToday)
{
    // The local date is read before and after the query, so midnight passing in between cannot
    // fail the test.
    const QDate before = QDate::currentDate();
    CDbRecordset recordset(*m_connection);
    recordset.Open(m_connection->Dialect().ServerDate);
    ASSERT_FALSE(recordset.IsEOF());
    const QDate date(recordset.GetFieldValue("yt").GetLong(), recordset.GetFieldValue("mt").GetLong(),
                     recordset.GetFieldValue("dt").GetLong());
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(date == before || date == after) << date.toString().toStdString();
}

TEST_P(CDbConnectionTest, EachThreadUsesItsOwnConnection)
{
    m_connection->Execute("CREATE TEMPORARY TABLE [Marker] ([x] INTEGER)");
    // Each flag starts as the opposite of what is expected, so a step that never ran shows up as a
    // failure. The worker only records; the checks follow after join.
    bool openBefore = true;
    bool opened = false;
    bool sawMarker = true;
    bool queried = false;
    std::thread worker(
        [&]
        {
            // The object is the main thread's, yet here it must start closed and get a connection
            // of its own from Open, on which the main thread's Marker does not exist.
            openBefore = m_connection->IsOpen();
            opened = m_connection->Open();
            sawMarker = CanQuery(*m_connection, "SELECT * FROM [Marker]");
            queried = CanQuery(*m_connection, m_connection->Dialect().ServerDate);
        });
    worker.join();
    EXPECT_FALSE(openBefore);
    EXPECT_TRUE(opened) << m_connection->LastError().GetString();
    EXPECT_FALSE(sawMarker);
    EXPECT_TRUE(queried);
    // The worker's end closed its own connection only.
    EXPECT_TRUE(m_connection->IsOpen());
    EXPECT_TRUE(CanQuery(*m_connection, "SELECT * FROM [Marker]"));
}

// The names become part of the test names, so BackendName must give a different one for each
// backend, made of letters, digits or underscores as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Backends, CDbConnectionTest, testing::ValuesIn(kAllBackends),
                         [](const auto& info) { return BackendName(info.param); });

TEST(CDbConnectionServerTest, WrongPasswordFailsWithoutShowingIt)
{
    TestPostgresServer& server = TestPostgresServer::Instance();
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    // Both routes to the server are tried, since each driver words its own error. The message must
    // exist, but Find must return -1 for the password.
    for (CDbConfig config : {server.PsqlConfig(), server.OdbcConfig()})
    {
        config.Password = QStringLiteral("not-the-password");
        CDbConnection connection(config);
        EXPECT_FALSE(connection.Open());
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_FALSE(connection.LastError().IsEmpty());
        EXPECT_EQ(connection.LastError().Find("not-the-password"), -1);
    }
}

TEST(CDbConnectionServerTest, ConnectingGivesUpAfterTheTimeOut)
{
    // A socket that listens but never answers: the client waits for the server's greeting.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The zeroed address leaves the port at 0, so bind picks a free one; getsockname writes it
    // back into the same structure for config.Port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The kernel completes TCP connections to a listening socket even though accept is never
    // called, so the client gets connected and then waits for a reply.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    CDbConfig config;
    config.Driver = QStringLiteral("QPSQL");
    config.Server = QStringLiteral("127.0.0.1");
    config.Port = ntohs(address.sin_port);
    config.Database = QStringLiteral("velmo");
    config.User = QStringLiteral("velmo");
    // This limit is what ends the wait. The test checks that Open gives up and returns false, not
    // how long that took.
    config.ConnectTimeout = 2;
    CDbConnection connection(config);
    EXPECT_FALSE(connection.Open());
    ::close(listener);
}

// A connection kept by a global object is destroyed at process exit, after the main thread's own
// handle list; the binary must still end cleanly.
std::unique_ptr<CDbConnection> g_globalConnection;

// The expectation in the body is only the preparation. What is tested happens after main returns,
// so a failure would show as the whole program ending badly and not as a failed test.
TEST(CDbConnectionExitTest, GlobalConnectionOutlivesTheMainThreadHandles)
{
    // Static, so the database file stays after the body returns. It is constructed later than
    // g_globalConnection, so at exit the folder is removed first, while the connection object
    // still exists.
    static QTemporaryDir folder;
    CDbConfig config;
    config.Driver = QStringLiteral("QSQLITE");
    config.Database = folder.filePath(QStringLiteral("global.sqlite"));
    g_globalConnection = std::make_unique<CDbConnection>(config);
    EXPECT_TRUE(g_globalConnection->Open());
}

// A driver name Qt does not know must make Open return false with a message, not throw.
TEST(CDbConnectionServerTest, UnknownDriverFails)
{
    CDbConfig config;
    config.Driver = QStringLiteral("QNOSUCH");
    config.Database = QStringLiteral("velmo");
    CDbConnection connection(config);
    EXPECT_FALSE(connection.Open());
    EXPECT_FALSE(connection.LastError().IsEmpty());
}

} // namespace
