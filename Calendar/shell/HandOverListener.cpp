#include "Calendar/shell/HandOverListener.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <utility>

namespace
{
// The designer's answer to a path it has queued.
constexpr char PathTaken[] = "taken\n";
// A designer that listens answers within milliseconds; these bound a peer that has stopped.
constexpr int ConnectTimeoutMs = 3000;
constexpr int AnswerTimeoutMs = 10000;
// How long a connection accepted before the designer ends may still take to send its path.
constexpr int LastPathTimeoutMs = 1000;
// How long a start waits for a designer that holds the lock to listen, and how often it looks.
constexpr int ListenerWaitMs = 5000;
constexpr int ListenerPollMs = 100;
// One path per line; a peer that sends more than a path's worth without a line end is cut off.
constexpr qint64 LongestLine = 8192;

const char* const AnsweredProperty = "HandOverAnswered";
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
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { ReadPaths(*socket); });
        // What arrived with the connection is read at once.
        ReadPaths(*socket);
    }
}

bool HandOverListener::ReadPaths(QLocalSocket& socket)
{
    while (socket.canReadLine())
    {
        const CString path = FromQString(QString::fromUtf8(socket.readLine()).trimmed());
        if (path.IsEmpty())
            continue;
        {
            std::lock_guard<std::mutex> lock(m_shared->Mutex);
            m_shared->Paths.push_back(path);
        }
        socket.write(PathTaken);
        socket.flush();
        socket.setProperty(AnsweredProperty, true);
        emit PathQueued();
    }
    if (socket.bytesAvailable() > LongestLine)
        socket.abort();
    return socket.property(AnsweredProperty).toBool();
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
            // the socket of a designer started after this one. A start that connects from now on is
            // refused, or cut off unanswered, and opens its file itself.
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
                    // Every path that arrives is queued and answered; a sender that sent none is cut off
                    // without an answer.
                    while (!ReadPaths(*socket) && socket->state() == QLocalSocket::ConnectedState &&
                           !deadline.hasExpired())
                        socket->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
                    if (!ReadPaths(*socket))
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
    socket.write(QFileInfo(ToQString(path)).absoluteFilePath().toUtf8() + '\n');
    if (!socket.waitForBytesWritten(ConnectTimeoutMs))
        return HandOverResult::NotTaken;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(AnswerTimeoutMs))
            return HandOverResult::NotTaken;
    const bool taken = socket.readLine() == PathTaken;
    socket.disconnectFromServer();
    return taken ? HandOverResult::Taken : HandOverResult::NotTaken;
}

bool HandOverPathOnceListening(const QString& socketPath, const CString& path,
                               const std::function<bool()>& stopWaiting)
{
    // Without the private folder there is no socket to wait for.
    if (socketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(ListenerWaitMs);
    for (;;)
    {
        const HandOverResult result = HandOverPath(socketPath, path);
        if (result != HandOverResult::NoListener)
            return result == HandOverResult::Taken;
        if (deadline.hasExpired() || (stopWaiting && stopWaiting()))
            return false;
        QEventLoop wait;
        QTimer::singleShot(ListenerPollMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}
