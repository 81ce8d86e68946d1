#pragma once
// The hand-over of a path from a second start of the designer to the designer that runs. The second start
// connects to the running designer's local socket and writes the absolute path as one UTF-8 line; the
// designer queues the path and answers with a line of its own. Only that answer tells the second start
// that its path is taken: without it (nobody listening, the connection cut before the path was read) the
// second start opens the file itself. The designer accepts and answers on a thread of its own, so that a
// second start is answered at once even while the designer is busy, such as opening a large document.

// Qt's headers come first: moc cannot read the standard library's headers when this project's string
// header has included them before.
#include <QObject>
#include <QString>

#include "platform/core/CString.h"

#include <deque>
#include <functional>
#include <memory>

class QLocalServer;
class QThread;
class QLocalSocket;

class HandOverListener : public QObject
{
    Q_OBJECT

public:
    explicit HandOverListener(QObject* parent = nullptr);
    // Finish.
    ~HandOverListener() override;

    // Starts listening at the socket path. A socket file left there is removed first: the caller holds the
    // designer's lock, so it belongs to a designer that has ended. False when the socket cannot be made.
    bool Listen(const QString& socketPath);
    // Takes what has connected so far, then no more: the socket file goes. The connections taken are
    // still read and answered.
    void StopListening();
    // Stops listening and ends the thread. A connection that has not sent its path yet is given a moment
    // to do so; one that still has not is cut off unanswered, so that its sender opens the file itself.
    void Finish();

    // The paths queued (each answered), oldest first; the queue is empty afterwards.
    std::deque<CString> TakePaths();

    // Connections accepted so far, and those not yet ended and deleted.
    int AcceptedConnections() const;
    int OpenConnections() const;

signals:
    // A path has been queued. Emitted on the listener's thread: connect it queued.
    void PathQueued();

private:
    // These run on the listener's thread.
    void AcceptConnections();
    // Queues and answers every whole line the sender has written. True once the sender's path is taken.
    bool ReadPaths(QLocalSocket& socket);
    // Runs the call on the listener's thread and waits for it.
    void RunOnListenerThread(const std::function<void()>& call);

    std::unique_ptr<QThread> m_thread;
    QLocalServer* m_server = nullptr; // lives on m_thread
    // The queue and the counts, shared with the listener's thread.
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

enum class HandOverResult
{
    NoListener, // nobody listens at the socket
    Taken,      // the designer answered: the path is queued there
    NotTaken    // connected, but no answer came (the connection was cut or timed out)
};

// One attempt to hand the path over.
HandOverResult HandOverPath(const QString& socketPath, const CString& path);

// Hands the path over, trying again while nobody listens yet, for a few seconds at most. Between tries the
// event loop runs (user input excluded) and stopWaiting, when given, may end the wait. True only when the
// path was taken.
bool HandOverPathOnceListening(const QString& socketPath, const CString& path,
                               const std::function<bool()>& stopWaiting = {});
