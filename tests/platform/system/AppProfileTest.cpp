/*
 * Writes an integer, a string and a binary entry through one AppProfile, then reads them through a
 * second object on the same path, so values held only by the first object cannot satisfy the
 * checks.
 */
#include "platform/system/AppProfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(AppProfileTest, EntriesSurviveAReopenAndMissingGiveDefaults)
{
    QTemporaryDir dir;
    // The profile folder does not exist yet, and the writes below must succeed all the same.
    const QString path = dir.path() + QStringLiteral(u"/profile/Calendar.ini");
    {
        AppProfile profile(path);
        EXPECT_TRUE(profile.WriteProfileInt("ApplicationLook", "AppLook", 212));
        EXPECT_TRUE(profile.WriteProfileString("Recent File List", "File1", "/home/用户/日历.cal"));
        // The explicit length 3 keeps the leading NUL; without it the array would end there and be
        // empty.
        EXPECT_TRUE(profile.WriteProfileBinary("Ribbon", "State", QByteArray("\0\x01\xFF", 3)));
    }
    AppProfile profile(path);
    EXPECT_EQ(profile.GetProfileInt("ApplicationLook", "AppLook", 205), 212u);
    EXPECT_EQ(profile.GetProfileInt("ApplicationLook", "Missing", 205), 205u);
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/home/用户/日历.cal");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File2", "none"), "none");
    EXPECT_EQ(profile.GetProfileBinary("Ribbon", "State"), QByteArray("\0\x01\xFF", 3));
    EXPECT_TRUE(profile.GetProfileBinary("Ribbon", "Other").isEmpty());
}

} // namespace
