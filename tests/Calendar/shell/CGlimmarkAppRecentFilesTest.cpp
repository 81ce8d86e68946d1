// The recent-file list as a user reaches it: files opened from the command line and through 打开, and
// entries chosen from the application button in a later session.

#include "Calendar/shell/CGlimmarkApp.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/system/AppProfile.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/RibbonApplicationMenu.h"
#include "platform/ui/RibbonBar.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{
// The designer's profile in the test's folder, and the current folder the test chooses; both put back
// however the test ends.
class ProfileAndFolder
{
public:
    explicit ProfileAndFolder(const QString& profile)
        : m_hadProfile(qEnvironmentVariableIsSet("VELMO_PROFILE_FILE")),
          m_profile(qgetenv("VELMO_PROFILE_FILE"))
    {
        qputenv("VELMO_PROFILE_FILE", profile.toLocal8Bit());
    }
    ~ProfileAndFolder()
    {
        QDir::setCurrent(m_folder);
        if (m_hadProfile)
            qputenv("VELMO_PROFILE_FILE", m_profile);
        else
            qunsetenv("VELMO_PROFILE_FILE");
    }
    ProfileAndFolder(const ProfileAndFolder&) = delete;
    ProfileAndFolder& operator=(const ProfileAndFolder&) = delete;

private:
    const QString m_folder = QDir::currentPath();
    const bool m_hadProfile;
    const QByteArray m_profile;
};
} // namespace

class RecentFilesTest : public AppTest
{
protected:
    // Opens the application button's popup and clicks its item with the id, or its recent entry.
    void ClickInApplicationMenu(const std::function<QToolButton*(RibbonApplicationMenu&)>& item)
    {
        RibbonBar* bar = m_frame->GetRibbonBar();
        m_frame->UpdateCommandUI();
        QTest::mouseClick(bar->ApplicationButton(), Qt::LeftButton);
        RibbonApplicationMenu* menu = bar->ApplicationMenu();
        ASSERT_TRUE(menu->isVisible());
        QToolButton* button = item(*menu);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
    }
    static QToolButton* OpenItem(RibbonApplicationMenu& menu)
    {
        for (RibbonElement* element : menu.AllElements())
            if (element->GetID() == IDD_FILE_OPEN)
                return qobject_cast<QToolButton*>(element->Widget());
        return nullptr;
    }
};

// A file given relative on the command line and the same file chosen through 打开 are one entry, under
// its absolute path; started from another folder, the designer opens it from that entry.
TEST_F(RecentFilesTest, CommandLineAndOpenMakeOneAbsoluteEntryThatOpensFromAnotherFolder)
{
    const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(u"docs"_s));
    ASSERT_TRUE(QDir(root).mkpath(u"elsewhere"_s));
    const QString file = QFileInfo(MakeCalFile(u"docs/gp1.cal"_s)).canonicalFilePath();
    const QString profileFile = root + u"/profile.ini"_s;
    const ProfileAndFolder restore(profileFile);
    ASSERT_TRUE(QDir::setCurrent(root));

    ASSERT_NO_FATAL_FAILURE(StartDesigner({u"docs/gp1.cal"_s}));
    RecentFileList* recent = m_app->RecentFiles();
    ASSERT_EQ(recent->GetSize(), 1);
    EXPECT_EQ(recent->GetAt(0), FromQString(file));
    {
        ScriptedFileDialogs dialogs;
        dialogs.Answers.push_back(FromQString(file));
        ASSERT_NO_FATAL_FAILURE(ClickInApplicationMenu(&RecentFilesTest::OpenItem));
        ASSERT_EQ(dialogs.Requests.size(), 1u);
        EXPECT_TRUE(dialogs.Requests[0].Open);
    }
    EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(file));
    ASSERT_EQ(recent->GetSize(), 1);
    EXPECT_EQ(recent->GetAt(0), FromQString(file));
    EXPECT_TRUE(m_boxes.Texts().empty());
    m_app.reset();
    {
        AppProfile profile(profileFile);
        EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), FromQString(file));
        EXPECT_EQ(profile.GetProfileString("Recent File List", "File2"), CString());
    }

    ASSERT_TRUE(QDir::setCurrent(root + u"/elsewhere"_s));
    m_app = std::make_unique<TestApplication>();
    ASSERT_NO_FATAL_FAILURE(StartDesigner());
    ASSERT_NO_FATAL_FAILURE(
        ClickInApplicationMenu([](RibbonApplicationMenu& menu) { return menu.RecentButtons().value(0); }));
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
    EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(file));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_app->RecentFiles()->GetSize(), 1);
}
