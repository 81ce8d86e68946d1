// The designer's end of the hand-over as a second start meets it: every path that arrives whole is queued
// exactly as sent and answered, also after the socket has gone; a path the designer cannot hold exactly is
// refused and not queued; a sender whose path never arrived whole is cut off unanswered.

#include "Calendar/shell/HandOverListener.h"
#include "tests/platform/core/ChildTestProcess.h"

#include "tests/Calendar/shell/AppTestSupport.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace
{
// A frame as senders write them: the byte count in decimal, ':', the bytes, ','.
QByteArray Frame(const QByteArray& content)
{
    return QByteArray::number(content.size()) + ':' + content + ',';
}

const QByteArray Taken = "5:taken,";
const QByteArray Refused = "7:refused,";

// The answer to what the sender writes, once it has come whole (empty when the connection ends first).
QByteArray AnswerTo(QLocalSocket& sender, const QByteArray& bytes)
{
    sender.write(bytes);
    QByteArray answer;
    while (!answer.endsWith(',') && sender.waitForReadyRead(3000))
        answer += sender.readAll();
    return answer;
}
// A listener at a socket in a folder of the test's own.
class HandOverListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The listener's thread runs an event loop of the application's.
        TestApp();
        ASSERT_TRUE(m_dir.isValid());
        m_socketPath = m_dir.filePath(u"handover.socket"_s);
        ASSERT_TRUE(m_listener.Listen(m_socketPath));
    }

    QTemporaryDir m_dir;
    QString m_socketPath;
    HandOverListener m_listener;
};

} // namespace

TEST_F(HandOverListenerTest, EveryPathThatArrivesIsAnsweredAndASenderWithoutOneIsCutOff)
{
    QLocalSocket early, late, silent;
    for (QLocalSocket* sender : {&early, &late, &silent})
    {
        sender->connectToServer(m_socketPath);
        ASSERT_TRUE(sender->waitForConnected(3000));
    }
    ASSERT_TRUE(WaitFor([&] { return m_listener.AcceptedConnections() == 3; }));
    EXPECT_EQ(AnswerTo(early, Frame("/albums/early.cal")), Taken);

    // The socket goes: a new start finds nobody, those accepted are still served.
    m_listener.StopListening();
    EXPECT_FALSE(QFile::exists(m_socketPath));
    EXPECT_EQ(HandOverPath(m_socketPath, CString("/albums/refused.cal")), HandOverResult::NoListener);
    EXPECT_EQ(AnswerTo(late, Frame("/albums/late.cal")), Taken);

    // The designer ends before the silent sender has written its path whole: it is cut off without an
    // answer, so it sends it again to the designer that comes next.
    silent.write("20:/albums/sil");
    ASSERT_TRUE(silent.waitForBytesWritten(3000));
    m_listener.Finish();
    EXPECT_TRUE(silent.state() == QLocalSocket::UnconnectedState || silent.waitForDisconnected(3000));
    EXPECT_EQ(silent.bytesAvailable(), 0);
    EXPECT_EQ(m_listener.TakePaths(), (std::deque<CString>{"/albums/early.cal", "/albums/late.cal"}));
    EXPECT_EQ(m_listener.OpenConnections(), 0);
}

// Each path is sent on a connection of its own. A path arrives exactly as sent, whatever bytes it holds,
// and is answered "taken"; one the designer cannot hold exactly, or a damaged frame, is answered "refused"
// and nothing is queued for it.
TEST_F(HandOverListenerTest, APathIsQueuedExactlyAsSentOrRefused)
{
    const QByteArray longest = "/" + QByteArray(8191, 'a');
    const struct
    {
        const char* What;
        QByteArray Sent;
        QByteArray Queued; // empty: refused
    } rows[] = {
        {"a trailing space", Frame("/albums/a.cal "), "/albums/a.cal "},
        {"a leading space", Frame(" /albums/a.cal"), " /albums/a.cal"},
        {"a line break", Frame("/albums/one\ntwo.cal"), "/albums/one\ntwo.cal"},
        {"a carriage return, a tab, a comma and a colon", Frame("/a\r\t,1:b.cal"), "/a\r\t,1:b.cal"},
        {"only spaces", Frame("   "), "   "},
        {"Chinese", Frame(u"/相册/日历.cal"_s.toUtf8()), u"/相册/日历.cal"_s.toUtf8()},
        {"the longest path", Frame(longest), longest},
        {"a path one byte too long", Frame(longest + "a"), {}},
        {"an empty path", Frame(""), {}},
        {"a zero byte", Frame(QByteArray("/a\0b.cal", 8)), {}},
        {"bytes that are not UTF-8", Frame("/a\xff\xfe.cal"), {}},
        {"a character the program's strings cannot hold", Frame(u"/a\U0001F600.cal"_s.toUtf8()), {}},
        {"a count that is not a number", "x4:/a.c,", {}},
        {"a count with too many digits", "000000006:/a.cal,", {}},
        {"a frame whose end is not a comma", "6:/a.cal;", {}},
        {"a plain line", "/albums/a.cal\n", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        QLocalSocket sender;
        sender.connectToServer(m_socketPath);
        ASSERT_TRUE(sender.waitForConnected(3000));
        // Whatever follows the frame is not read as a second path.
        EXPECT_EQ(AnswerTo(sender, row.Sent + Frame("/albums/more.cal")),
                  row.Queued.isEmpty() ? Refused : Taken);
        const std::deque<CString> queued = m_listener.TakePaths();
        if (row.Queued.isEmpty())
            EXPECT_TRUE(queued.empty());
        else
            EXPECT_EQ(queued, std::deque<CString>{FromQString(QString::fromUtf8(row.Queued))});
    }
    m_listener.Finish();
    EXPECT_TRUE(m_listener.TakePaths().empty());
}

// The sender's side: the path it gives is the one queued, byte for byte, and one that is refused is not
// reported taken.
TEST_F(HandOverListenerTest, HandOverPathSendsThePathWholeAndReportsARefusal)
{
    for (const QString& name : {u" lead.cal"_s, u"trail.cal "_s, u"line\nbreak.cal"_s, u"\n"_s})
    {
        SCOPED_TRACE(name.toStdString());
        const CString path = FromQString(m_dir.filePath(name));
        EXPECT_EQ(HandOverPath(m_socketPath, path), HandOverResult::Taken);
        EXPECT_EQ(m_listener.TakePaths(), std::deque<CString>{path});
    }
    const CString tooLong = FromQString(m_dir.filePath(QString(9000, u'a')));
    EXPECT_EQ(HandOverPath(m_socketPath, tooLong), HandOverResult::Refused);
    EXPECT_FALSE(HandOverPathOnceListening(m_socketPath, tooLong));
    EXPECT_TRUE(m_listener.TakePaths().empty());
}

// The damaged and refused frames again in a fresh process whose freed heap is filled, so that a read of
// memory already given back shows instead of finding zeros.
TEST(HandOverListenerInAUsedHeapTest, RefusedFramesWithTheFreedHeapFilled)
{
    ExpectPassesWithTheHeapFilled("HandOverListenerTest.APathIsQueuedExactlyAsSentOrRefused", 165);
}
