#include "platform/system/SingleInstanceLock.h"

#include "SystemTestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// Starts the test helper holding the lock in a process of its own; true once it holds it.
bool StartHolder(QProcess& holder, const QString& name)
{
    holder.start(QStringLiteral(SYSTEM_TEST_HELPER), {QStringLiteral(u"lock"), name, QStringLiteral(u"30")});
    return holder.waitForReadyRead(10000) && holder.readAllStandardOutput() == QByteArray("locked\n");
}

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
    ASSERT_TRUE(StartHolder(holder, QStringLiteral(u"update")));
    SingleInstanceLock lock("update");
    EXPECT_FALSE(lock.TryLock());
    // A holder that ends without cleaning up leaves no stale lock.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(lock.TryLock());
}

// Taken shared, a lock has any number of holders at once, and TryLock is refused to others while one of
// them holds it; TryLockShared is refused while it is held with TryLock. IsHeld tells a lock held with
// TryLock, in this process or another, and keeps nothing: the lock can be taken right after; a lock never
// taken is not held, and its file is not made.
TEST(SingleInstanceLockTest, SharedHoldersAndTheProbe)
{
    SystemTestEnvironment environment;
    EXPECT_FALSE(SingleInstanceLock::IsHeld("beside"));
    EXPECT_FALSE(QFileInfo::exists(environment.TempFolder() + QStringLiteral(u"/beside.lock")));
    {
        SingleInstanceLock first("beside");
        SingleInstanceLock second("beside");
        SingleInstanceLock exclusive("beside");
        EXPECT_TRUE(first.TryLockShared());
        EXPECT_TRUE(second.TryLockShared());
        EXPECT_FALSE(exclusive.TryLock());
        EXPECT_FALSE(SingleInstanceLock::IsHeld("beside"));
        first.Unlock();
        EXPECT_FALSE(exclusive.TryLock());
        second.Unlock();
        EXPECT_TRUE(exclusive.TryLock());
        EXPECT_TRUE(SingleInstanceLock::IsHeld("beside"));
        EXPECT_FALSE(first.TryLockShared());
        exclusive.Unlock();
        EXPECT_FALSE(SingleInstanceLock::IsHeld("beside"));
        EXPECT_TRUE(exclusive.TryLock());
    }

    QProcess holder;
    ASSERT_TRUE(StartHolder(holder, QStringLiteral(u"beside")));
    EXPECT_TRUE(SingleInstanceLock::IsHeld("beside"));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_FALSE(SingleInstanceLock::IsHeld("beside"));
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
