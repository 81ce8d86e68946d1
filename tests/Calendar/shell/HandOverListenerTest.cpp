// The designer's end of the hand-over as a second start meets it: every path that arrives is queued and
// answered, also after the socket has gone, and a sender whose path never arrived is cut off unanswered.

#include "Calendar/shell/HandOverListener.h"

#include "tests/Calendar/shell/AppTestSupport.h"

#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;

TEST(HandOverListenerTest, EveryPathThatArrivesIsAnsweredAndASenderWithoutOneIsCutOff)
{
    // The listener's thread runs an event loop of the application's.
    TestApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socketPath = dir.filePath(u"handover.socket"_s);
    HandOverListener listener;
    ASSERT_TRUE(listener.Listen(socketPath));
    QLocalSocket early, late, silent;
    for (QLocalSocket* sender : {&early, &late, &silent})
    {
        sender->connectToServer(socketPath);
        ASSERT_TRUE(sender->waitForConnected(3000));
    }
    ASSERT_TRUE(WaitFor([&] { return listener.AcceptedConnections() == 3; }));
    early.write("/albums/early.cal\n");
    ASSERT_TRUE(early.waitForReadyRead(3000));
    EXPECT_EQ(early.readAll(), QByteArray("taken\n"));

    // The socket goes: a new start finds nobody, those accepted are still served.
    listener.StopListening();
    EXPECT_FALSE(QFile::exists(socketPath));
    EXPECT_EQ(HandOverPath(socketPath, CString("/albums/refused.cal")), HandOverResult::NoListener);
    late.write("/albums/late.cal\n");
    ASSERT_TRUE(late.waitForReadyRead(3000));
    EXPECT_EQ(late.readAll(), QByteArray("taken\n"));

    // The designer ends before the silent sender has written: it is cut off without an answer, so it
    // opens its file itself.
    listener.Finish();
    EXPECT_TRUE(silent.state() == QLocalSocket::UnconnectedState || silent.waitForDisconnected(3000));
    EXPECT_EQ(silent.bytesAvailable(), 0);
    EXPECT_EQ(listener.TakePaths(), (std::deque<CString>{"/albums/early.cal", "/albums/late.cal"}));
    EXPECT_EQ(listener.OpenConnections(), 0);
}
