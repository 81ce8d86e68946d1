/*
 * Opens the application menu with simulated clicks and keys and checks which command handlers run.
 * One test puts its handler on an application target reached through the frame's router, the other
 * registers on the frame itself. Both register handlers and let an idle pass run before sending
 * input, then compare the recorded calls in order.
 */
#include "platform/ui/RibbonApplicationMenu.h"

#include "platform/system/AppProfile.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/RecentFileList.h"

#include "RibbonTestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <vector>

using namespace Qt::StringLiterals;

// Choosing a recent entry closes the popup and runs ID_FILE_MRU_FILE1 + its index, by click or digit.
TEST_F(RibbonTest, RecentListOpensAnEntry)
{
    QTemporaryDir folder;
    AppProfile profile(folder.filePath(u"profile.ini"_s));
    RecentFileList recent(&profile, 10);
    recent.Add("/data/first.cal");
    recent.Add("/data/second.cal");
    Bar().SetRecentFileList(&recent);

    CommandTarget application;
    std::vector<CString> opened;
    // The handler turns the id back into a list index: the second button sends ID_FILE_MRU_FILE1 +
    // 1, so recent[1] is read. The newest file comes first, which makes that "/data/first.cal".
    application.OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16,
                               [&](const CommandEvent& e)
                               { opened.push_back(recent[static_cast<int>(e.Id - ID_FILE_MRU_FILE1)]); });
    Frame().Router().SetTarget(CommandRouter::Application, &application);
    WaitForIdlePass();

    QTest::mouseClick(Bar().ApplicationButton(), Qt::LeftButton);
    RibbonApplicationMenu* menu = Bar().ApplicationMenu();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->RecentButtons().size(), 2);
    EXPECT_EQ(menu->RecentButtons()[0]->text(), u"&1 second.cal"_s);
    QTest::mouseClick(menu->RecentButtons()[1], Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(opened, (std::vector<CString>{"/data/first.cal"}));

    QTest::mouseClick(Bar().ApplicationButton(), Qt::LeftButton);
    // The handler only reads the list, so its order is unchanged and digit 1 still means index 0,
    // "/data/second.cal".
    QTest::keyClick(menu, Qt::Key_1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(opened, (std::vector<CString>{"/data/first.cal", "/data/second.cal"}));
}

// The items are updated as the popup opens, and run by their key tips or mnemonics.
TEST_F(RibbonTest, ApplicationMenuItemsUpdateAndRun)
{
    bool canSave = false;
    std::vector<UINT> runs;
    Frame().OnCommandRange(1003, 1006, [&runs](const CommandEvent& e) { runs.push_back(e.Id); });
    Frame().OnCommandRange(57607, 57607, [&runs](const CommandEvent& e) { runs.push_back(e.Id); });
    Frame().OnUpdate(1006, [&canSave](CCmdUI* c) { c->Enable(canSave); });
    WaitForIdlePass();
    // Changed after the idle pass, which saw false, so the item can be enabled below only if
    // opening the menu runs the update rule again.
    canSave = true;

    QTest::keyClick(&Frame(), Qt::Key_Alt);
    QTest::keyClick(&Frame(), Qt::Key_F);
    RibbonApplicationMenu* menu = Bar().ApplicationMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(Frame().FindByID(1006)->IsEnabled()); // updated on opening
    QTest::keyClick(menu, Qt::Key_S);
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(Bar().ApplicationButton(), Qt::LeftButton);
    QTest::keyClick(menu, Qt::Key_P);
    EXPECT_EQ(runs, (std::vector<UINT>{1006, 57607}));
}
