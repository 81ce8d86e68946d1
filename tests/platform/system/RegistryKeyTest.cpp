/*
 * Exercises registry keys and string values kept in a file, within one process and between two.
 * Each test first builds a SystemTestEnvironment, which names a fresh registry file in an
 * environment variable that child processes inherit, so it must exist before a key is created or
 * the helper is started. Values are written through a created key and read back through the same
 * key, a newly opened one or the helper process.
 */
#include "platform/system/RegistryKey.h"

#include "SystemTestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

TEST(RegistryKeyTest, ValuesRoundTripAndMissingIsNotEmpty)
{
    SystemTestEnvironment environment;
    {
        RegistryKey key;
        ASSERT_EQ(key.Create("VelmoSoftware\\CalendarRecord"), ERROR_SUCCESS);
        EXPECT_EQ(key.SetStringValue("UPDATED", "1"), ERROR_SUCCESS);
        EXPECT_EQ(key.SetStringValue("UPDATEDATE", ""), ERROR_SUCCESS);
        EXPECT_EQ(key.SetStringValue("Title", "Velmo日历制作"), ERROR_SUCCESS);
        // A null pointer is refused, not stored as empty text; the NullValue row below then finds
        // no such value.
        EXPECT_EQ(key.SetStringValue("NullValue", nullptr), ERROR_INVALID_DATA);
        // Rewriting a value under another case keeps one value.
        EXPECT_EQ(key.SetStringValue("updated", "0"), ERROR_SUCCESS);
    }
    EXPECT_TRUE(QFile::exists(environment.RegistryFile()));

    RegistryKey key;
    // Key paths match in any case: this one was created as VelmoSoftware\CalendarRecord.
    ASSERT_EQ(key.Open("velmosoftware\\CALENDARRECORD"), ERROR_SUCCESS);
    struct Case
    {
        const char* name;
        LONG result;
        const char* value;
    };
    // Value names match in any case too: "title" finds "Title", and "UPDATED" gives "0" because
    // writing "updated" replaced its "1". An empty value is a success with "", unlike a missing
    // one.
    const Case cases[] = {
        {"UPDATED", ERROR_SUCCESS, "0"},
        {"UPDATEDATE", ERROR_SUCCESS, ""},
        {"title", ERROR_SUCCESS, "Velmo日历制作"},
        {"NullValue", ERROR_FILE_NOT_FOUND, "unchanged"},
        {"UPDATEPACKVERSION", ERROR_FILE_NOT_FOUND, "unchanged"},
    };
    for (const Case& c : cases)
    {
        // The marker shows that a failed query leaves the caller's string as it was.
        CString value = "unchanged";
        EXPECT_EQ(key.QueryStringValue(c.name, value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    // A key opened for reading is not written.
    EXPECT_EQ(key.SetStringValue("UPDATED", "1"), ERROR_ACCESS_DENIED);

    RegistryKey missing;
    EXPECT_EQ(missing.Open("VelmoCalendar\\path"), ERROR_FILE_NOT_FOUND);
    // The parent key exists and Calendar begins the name CalendarRecord, but part of a name is no
    // match.
    EXPECT_EQ(missing.Open("VelmoSoftware\\Calendar"), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryKeyTest, ReadsIntoABoundedBuffer)
{
    SystemTestEnvironment environment;
    RegistryKey key;
    ASSERT_EQ(key.Create("VelmoCalendar\\path"), ERROR_SUCCESS);
    // With the terminating zero, 259 characters fill the 260-byte buffer exactly, while 260
    // characters need 261 bytes.
    const std::string fits(259, 'a');
    const std::string tooLong(260, 'b');
    ASSERT_EQ(key.SetStringValue("Fits", fits.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("TooLong", tooLong.c_str()), ERROR_SUCCESS);

    char buffer[260];
    // Filled with 'x' so that the terminator that ends the string below can only come from the
    // query.
    std::memset(buffer, 'x', sizeof buffer);
    DWORD size = sizeof buffer;
    EXPECT_EQ(key.QueryStringValue("Fits", buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 260u);
    EXPECT_EQ(std::string(buffer), fits);

    std::memset(buffer, 'x', sizeof buffer);
    size = sizeof buffer;
    EXPECT_EQ(key.QueryStringValue("TooLong", buffer, &size), ERROR_MORE_DATA);
    // The size goes in as the buffer's capacity and comes back as the bytes needed, 260 + 1; the
    // buffer itself is not touched.
    EXPECT_EQ(size, 261u);
    EXPECT_EQ(buffer[0], 'x');

    CString value = "kept";
    // The limit of the CString form counts the terminator as well, so 260 characters do not fit in
    // 260.
    EXPECT_EQ(key.QueryStringValue("TooLong", value, 260), ERROR_MORE_DATA);
    EXPECT_EQ(value, "kept");
}

TEST(RegistryKeyTest, ValuesPassBetweenProcesses)
{
    SystemTestEnvironment environment;
    QProcess writer;
    // The helper gets the key path with a forward slash, and this process uses a backslash below;
    // both name the same key.
    writer.start(QStringLiteral(SYSTEM_TEST_HELPER),
                 {QStringLiteral(u"write-registry"), QStringLiteral(u"VelmoSoftware/CalendarRecord"),
                  QStringLiteral(u"UPDATED"), QStringLiteral(u"1")});
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitCode(), 0);

    RegistryKey key;
    // Create on an existing key keeps its values. Open would not do here, as the key is also
    // written below.
    ASSERT_EQ(key.Create("VelmoSoftware\\CalendarRecord"), ERROR_SUCCESS);
    CString value;
    EXPECT_EQ(key.QueryStringValue("UPDATED", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "1");

    // And back: a value this process writes is read by the other, next to the one it wrote.
    ASSERT_EQ(key.SetStringValue("UPDATEDATE", "2011/12/26"), ERROR_SUCCESS);
    const std::pair<const char*, const char*> expected[] = {{"UPDATEDATE", "2011/12/26"}, {"UPDATED", "1"}};
    for (const auto& [name, text] : expected)
    {
        QProcess reader;
        reader.start(QStringLiteral(SYSTEM_TEST_HELPER),
                     {QStringLiteral(u"read-registry"), QStringLiteral(u"VelmoSoftware\\CalendarRecord"),
                      QString::fromLatin1(name)});
        ASSERT_TRUE(reader.waitForFinished(10000));
        EXPECT_EQ(reader.exitCode(), 0) << name;
        EXPECT_EQ(reader.readAllStandardOutput(), QByteArray(text)) << name;
    }
}

} // namespace
