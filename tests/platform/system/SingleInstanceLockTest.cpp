#include "platform/system/SingleInstanceLock.h"

#include "SystemTestEnvironment.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

TEST(SingleInstanceLockTest, OneHolderAcrossObjectsAndProcesses)
{
    SystemTestEnvironment environment;
    {
        SingleInstanceLock first("update");
        SingleInstanceLock second("update");
        SingleInstanceLock otherName("sorvane");
        EXPECT_TRUE(first.TryLock());
        EXPECT_TRUE(first.TryLock());
        EXPECT_FALSE(second.TryLock());
        EXPECT_TRUE(otherName.TryLock());
        first.Unlock();
        EXPECT_TRUE(second.TryLock());
    }

    QProcess holder;
    holder.start(QStringLiteral(SYSTEM_TEST_HELPER),
                 {QStringLiteral(u"lock"), QStringLiteral(u"update"), QStringLiteral(u"30")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput(), QByteArray("locked\n"));
    SingleInstanceLock lock("update");
    EXPECT_FALSE(lock.TryLock());
    // A holder that ends without cleaning up leaves no stale lock.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(lock.TryLock());
}

TEST(SingleInstanceLockTest, RefusedTempFolderGivesNoLock)
{
    SystemTestEnvironment environment;
    ASSERT_EQ(::mkdir(environment.TempFolder().toUtf8().constData(), 0755), 0);
    ::chmod(environment.TempFolder().toUtf8().constData(), 0755);
    SingleInstanceLock lock("update");
    EXPECT_FALSE(lock.TryLock());
}

} // namespace
