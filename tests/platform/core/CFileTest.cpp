/*
 * Checks files and times against real results: a failed open reports its cause, a Chinese name is
 * found on disk through Qt, and a fixed local time is formatted.
 */
#include "platform/core/CFile.h"
#include "platform/core/CTime.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(CFileTest, OpenReportsCauseAndNamesUseCodePage936)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CString folder = FromQString(dir.path());

    CFile missing;
    CFileException error;
    EXPECT_FALSE(missing.Open(folder + "\\nothing.cal", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    // A Chinese name with "\" separators lands as a UTF-8 file name on disk.
    const CString name = folder + "\\日历.cal";
    {
        // The scope closes the file, so the three bytes are on disk before it is opened again.
        CFile file(name, CFile::modeCreate | CFile::modeWrite);
        file.Write("abc", 3);
    }
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral(u"/日历.cal")));
    CFile file(name, CFile::modeRead);
    EXPECT_EQ(file.GetLength(), 3u);
    char buffer[8] = {};
    // Asking for 8 bytes returns the 3 there are; the zero-filled buffer terminates the string.
    EXPECT_EQ(file.Read(buffer, 8), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(file.GetFileName(), "日历.cal");
}

TEST(CTimeTest, FormatsLocalTime)
{
    const CTime t(2027, 2, 6, 9, 5, 3);
    EXPECT_EQ(t.Format("%y%m%d%H%M%S"), "270206090503");
    // Days count from Sunday as 1.
    EXPECT_EQ(t.GetDayOfWeek(), 7); // a Saturday
}

} // namespace
