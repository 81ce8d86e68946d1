#include "platform/ui/RecentFileList.h"

#include "platform/system/AppProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
// Makes the folder current for the test and puts the previous one back however the test ends.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString& folder) { EXPECT_TRUE(QDir::setCurrent(folder)); }
    ~CurrentFolder() { QDir::setCurrent(m_kept); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    const QString m_kept = QDir::currentPath();
};

// An empty file at the path, its folders made.
void Touch(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
} // namespace

// The recent list is kept in the profile, newest first, each path once, at most its size.
TEST(RecentFileListTest, KeepsNewestFirstInTheProfile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"profile.ini"_s);
    {
        AppProfile profile(path);
        RecentFileList list(&profile, 3);
        list.Add("/home/u/a.cal");
        list.Add("/home/u/b.cal");
        list.Add("/home/u/a.cal");
        list.Add("/home/u/c.cal");
        list.Add("/home/u/d.cal");
        EXPECT_EQ(list.GetSize(), 3);
    }
    AppProfile profile(path);
    RecentFileList list(&profile, 3);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[0], "/home/u/d.cal");
    EXPECT_EQ(list[1], "/home/u/c.cal");
    EXPECT_EQ(list[2], "/home/u/a.cal");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/home/u/d.cal");
    EXPECT_EQ(list.GetDisplayName(1), u"&2 c.cal"_s);
    list.Remove(0);
    EXPECT_EQ(list[0], "/home/u/c.cal");
    EXPECT_EQ(list.GetAt(5), "");
}

// However a file is reached (relative to the current folder, with "." and ".." parts, doubled separators,
// through a linked folder or a linked file), it is one entry under its real absolute path; a file that
// does not exist (yet) keeps its clean absolute path.
TEST(RecentFileListTest, ListsEachFileOnceUnderItsAbsolutePath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    ASSERT_NO_FATAL_FAILURE(Touch(root + u"/docs/gp1.cal"_s));
    ASSERT_TRUE(QFile::link(root + u"/docs"_s, root + u"/alias"_s));
    ASSERT_TRUE(QFile::link(root + u"/docs/gp1.cal"_s, root + u"/link.cal"_s));
    // A file whose real name code page 936 cannot hold stays listed under the link that reached it.
    ASSERT_NO_FATAL_FAILURE(Touch(root + u"/docs/\U0001F600.cal"_s));
    ASSERT_TRUE(QFile::link(root + u"/docs/\U0001F600.cal"_s, root + u"/smile.cal"_s));
    const CurrentFolder current(root);

    AppProfile profile(root + u"/profile.ini"_s);
    RecentFileList list(&profile, 10);
    const CString file = FromQString(root + u"/docs/gp1.cal"_s);
    const QString ways[] = {u"docs/gp1.cal"_s,
                            u"./docs/../docs/gp1.cal"_s,
                            root + u"//docs///gp1.cal"_s,
                            root + u"/alias/gp1.cal"_s,
                            u"link.cal"_s,
                            root + u"/docs/gp1.cal"_s};
    for (const QString& way : ways)
    {
        SCOPED_TRACE(way.toStdString());
        list.Add(FromQString(way));
        ASSERT_EQ(list.GetSize(), 1);
        EXPECT_EQ(list[0], file);
        EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), file);
    }
    list.Add("later/../new.cal");
    list.Add("smile.cal");
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[0], FromQString(root + u"/smile.cal"_s));
    EXPECT_EQ(list[1], FromQString(root + u"/new.cal"_s));
    EXPECT_EQ(list[2], file);
}

// Entries in the profile are read as they are added: absolute and clean, each file once. A relative entry
// kept by an older version becomes the file of the current folder when that exists (the file choosing it
// would open); otherwise it is kept as it is.
TEST(RecentFileListTest, ReadsStoredEntriesAsAbsolutePaths)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    ASSERT_NO_FATAL_FAILURE(Touch(root + u"/docs/gp1.cal"_s));
    const CurrentFolder current(root);
    AppProfile profile(root + u"/profile.ini"_s);
    const CString stored[] = {"docs/gp1.cal", FromQString(root + u"/docs/gp1.cal"_s), "elsewhere/missing.cal",
                              "/x/./y/../z.cal"};
    for (int i = 0; i < 4; ++i)
    {
        CString entry;
        entry.Format("File%d", i + 1);
        profile.WriteProfileString("Recent File List", entry, stored[i]);
    }
    RecentFileList list(&profile, 10);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[0], FromQString(root + u"/docs/gp1.cal"_s));
    EXPECT_EQ(list[1], "elsewhere/missing.cal");
    EXPECT_EQ(list[2], "/x/z.cal");
}
