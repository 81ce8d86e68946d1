#include "Calendar/shell/HandOverListener.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <utility>

namespace
{
// The designer's answers: to a path it has queued, and to one it will not queue.
constexpr char PathTaken[] = "taken";
constexpr char PathRefused[] = "refused";
// A designer that listens answers within milliseconds; these bound a peer that has stopped.
constexpr int ConnectTimeoutMs = 3000;
constexpr int AnswerTimeoutMs = 10000;
// How long a connection accepted before the designer ends may still take to send its path.
constexpr int LastPathTimeoutMs = 1000;
// How often a start that waits for a designer to listen looks.
constexpr int ListenerPollMs = 100;
// The longest path a frame may carry, in bytes; a longer one is refused before it is read.
constexpr qsizetype LongestPath = 8192;
// The longest answer a sender reads.
constexpr qsizetype LongestAnswer = 16;

const char* const AnsweredProperty = "HandOverAnswered";

QByteArray Frame(const QByteArray& content)
{
    return QByteArray::number(content.size()) + ':' + content + ',';
}

enum class FrameState
{
    Incomplete, // more bytes are needed
    Whole,
    Damaged // not a frame, or one whose content is longer than allowed
};

// The frame at the front of the bytes: its content and how many bytes it takes.
FrameState ReadFrame(const QByteArray& bytes, qsizetype longest, QByteArray& content, qsizetype& size)
{
    // The count has no more digits than the longest allowed content needs.
    const qsizetype mostDigits = QByteArray::number(longest).size();
    const qsizetype colon = bytes.indexOf(':');
    const qsizetype digits = colon < 0 ? bytes.size() : colon;
    if (digits > mostDigits)
        return FrameState::Damaged;
    for (qsizetype i = 0; i < digits; ++i)
        if (bytes[i] < '0' || bytes[i] > '9')
            return FrameState::Damaged;
    if (colon < 0)
        return FrameState::Incomplete;
    if (colon == 0)
        return FrameState::Damaged;
    const qsizetype count = bytes.left(colon).toLongLong();
    if (count > longest)
        return FrameState::Damaged;
    const qsizetype end = colon + 1 + count;
    if (bytes.size() <= end)
        return FrameState::Incomplete;
    if (bytes[end] != ',')
        return FrameState::Damaged;
    content = bytes.mid(colon + 1, count);
    size = end + 1;
    return FrameState::Whole;
}

// The path a frame carries, when the designer can hold it exactly as sent: UTF-8 without a zero byte,
// in characters the program's strings can hold. Empty otherwise.
CString PathOf(const QByteArray& content)
{
    if (content.isEmpty() || content.contains('\0'))
        return CString();
    // An initial byte-order mark is part of the name, not to be stripped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(content);
    if (decoder.hasError() || text.toUtf8() != content)
        return CString();
    const CString path = FromQString(text);
    return ToQString(path) == text ? path : CString();
}

void Answer(QLocalSocket& socket, const char* answer)
{
    socket.write(Frame(answer));
    socket.flush();
    socket.setProperty(AnsweredProperty, true);
}
} // namespace

struct HandOverListener::Shared
{
    std::mutex Mutex;
    std::deque<CString> Paths; // under Mutex
    std::atomic<int> Accepted{0};
    std::atomic<int> Open{0};
};

HandOverListener::HandOverListener(QObject* parent)
    : QObject(parent), m_thread(std::make_unique<QThread>()), m_shared(std::make_unique<Shared>())
{
    m_thread->setObjectName(QStringLiteral("HandOverListener"));
}

HandOverListener::~HandOverListener()
{
    Finish();
}

void HandOverListener::RunOnListenerThread(const std::function<void()>& call)
{
    QMetaObject::invokeMethod(m_server, call, Qt::BlockingQueuedConnection);
}

bool HandOverListener::Listen(const QString& socketPath)
{
    if (m_server != nullptr || socketPath.isEmpty())
        return false;
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->moveToThread(m_thread.get());
    m_thread->start();
    bool listening = false;
    RunOnListenerThread(
        [&]
        {
            QLocalServer::removeServer(socketPath);
            listening = m_server->listen(socketPath);
            connect(m_server, &QLocalServer::newConnection, m_server, [this] { AcceptConnections(); });
        });
    if (!listening)
        Finish();
    return listening;
}

void HandOverListener::AcceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
    {
        ++m_shared->Accepted;
        ++m_shared->Open;
        connect(socket, &QObject::destroyed, [shared = m_shared.get()] { --shared->Open; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { ReadPath(*socket); });
        // What arrived with the connection is read at once.
        ReadPath(*socket);
    }
}

bool HandOverListener::ReadPath(QLocalSocket& socket)
{
    if (socket.property(AnsweredProperty).toBool())
        return true;
    QByteArray content;
    qsizetype size = 0;
    // Enough for the longest frame: what follows it is not read.
    const QByteArray buffered = socket.peek(QByteArray::number(LongestPath).size() + LongestPath + 2);
    switch (ReadFrame(buffered, LongestPath, content, size))
    {
    case FrameState::Incomplete:
        return false;
    case FrameState::Damaged:
        Answer(socket, PathRefused);
        return true;
    case FrameState::Whole:
        break;
    }
    socket.skip(size);
    const CString path = PathOf(content);
    if (path.IsEmpty())
    {
        Answer(socket, PathRefused);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_shared->Mutex);
        m_shared->Paths.push_back(path);
    }
    Answer(socket, PathTaken);
    emit PathQueued();
    return true;
}

void HandOverListener::StopListening()
{
    if (m_server == nullptr || !m_thread->isRunning())
        return;
    RunOnListenerThread(
        [this]
        {
            if (!m_server->isListening())
                return;
            // A start that has connected is taken and answered: closing would cut it off.
            bool timedOut = false;
            while (!timedOut && m_server->isListening())
                m_server->waitForNewConnection(0, &timedOut);
            AcceptConnections();
            // Closing removes the socket file: done before the lock is given up, so that it never removes
            // the socket of a designer started after this one. A start that connects from now on finds
            // nobody, or is cut off unanswered, and waits for the lock to be given up.
            m_server->close();
        });
}

void HandOverListener::Finish()
{
    if (m_server == nullptr)
        return;
    StopListening();
    if (m_thread->isRunning())
        RunOnListenerThread(
            [this]
            {
                QDeadlineTimer deadline(LastPathTimeoutMs);
                for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>())
                {
                    // Every path that arrives whole is answered; a sender whose path has not is cut off
                    // without an answer.
                    while (!ReadPath(*socket) && socket->state() == QLocalSocket::ConnectedState &&
                           !deadline.hasExpired())
                        socket->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
                    if (!ReadPath(*socket))
                        socket->abort();
                }
                delete m_server;
            });
    else
        delete m_server;
    m_server = nullptr;
    m_thread->quit();
    m_thread->wait();
}

std::deque<CString> HandOverListener::TakePaths()
{
    std::lock_guard<std::mutex> lock(m_shared->Mutex);
    return std::exchange(m_shared->Paths, {});
}

int HandOverListener::AcceptedConnections() const
{
    return m_shared->Accepted;
}

int HandOverListener::OpenConnections() const
{
    return m_shared->Open;
}

HandOverResult HandOverPath(const QString& socketPath, const CString& path)
{
    if (socketPath.isEmpty())
        return HandOverResult::NoListener;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return HandOverResult::NoListener;
    socket.write(Frame(QFileInfo(ToQString(path)).absoluteFilePath().toUtf8()));
    if (!socket.waitForBytesWritten(ConnectTimeoutMs))
        return HandOverResult::NotTaken;
    QByteArray answer;
    qsizetype size = 0;
    for (;;)
    {
        const FrameState state = ReadFrame(socket.peek(LongestAnswer), LongestAnswer, answer, size);
        if (state == FrameState::Damaged)
            return HandOverResult::NotTaken;
        if (state == FrameState::Whole)
            break;
        if (!socket.waitForReadyRead(AnswerTimeoutMs))
            return HandOverResult::NotTaken;
    }
    socket.disconnectFromServer();
    if (answer == PathTaken)
        return HandOverResult::Taken;
    return answer == PathRefused ? HandOverResult::Refused : HandOverResult::NotTaken;
}

bool HandOverPathOnceListening(const QString& socketPath, const CString& path,
                               const std::function<bool()>& stopWaiting,
                               const std::function<bool()>& keepWaiting)
{
    // Without the private folder there is no socket to wait for.
    if (socketPath.isEmpty())
        return false;
    QDeadlineTimer deadline(ListenerWaitMs);
    for (;;)
    {
        // A designer that ends cuts off a sender whose path has not arrived whole: the path was not
        // queued, and is sent again to the designer that comes next.
        const HandOverResult result = HandOverPath(socketPath, path);
        if (result == HandOverResult::Taken || result == HandOverResult::Refused)
            return result == HandOverResult::Taken;
        if (stopWaiting && stopWaiting())
            return false;
        if (keepWaiting && keepWaiting())
            deadline.setRemainingTime(ListenerWaitMs);
        else if (deadline.hasExpired())
            return false;
        QEventLoop wait;
        QTimer::singleShot(ListenerPollMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}
