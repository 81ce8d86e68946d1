#pragma once
// The hand-over of a path from a second start of the designer to the designer that runs. The second start
// connects to the running designer's local socket and writes its absolute path in UTF-8 as one frame,
// "<byte count in decimal>:<bytes>,", so that a path arrives exactly as it was sent, spaces at either end
// and line breaks included. The designer queues the path and answers with a frame of its own: "taken" for
// the path it has queued, "refused" for one it will not queue (empty, too long, not UTF-8, a zero byte, a
// damaged frame). Only "taken" tells the second start that its path is in the designer's hands. The
// designer accepts and answers on a thread of its own, so that a second start is answered at once even
// while the designer is busy, such as opening a large document or writing its settings at the exit.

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
    // Queues and answers the sender's path once its frame is whole, or refuses it. A connection carries
    // one path. True once the sender has been answered.
    bool ReadPath(QLocalSocket& socket);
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
    Refused,    // the designer answered that it does not queue this path
    NotTaken    // connected, but no answer came (the connection was cut or timed out)
};

// How long a start waits for a designer that holds the lock to listen.
inline constexpr int ListenerWaitMs = 5000;

// One attempt to hand the path over.
HandOverResult HandOverPath(const QString& socketPath, const CString& path);

// Hands the path over, trying again while nobody listens or the designer cut the connection off unanswered
// (one that ends does so), for a few seconds at most. Between tries the event loop runs (user input
// excluded) and stopWaiting, when given, may end the wait. While keepWaiting, when given, is true, the
// wait goes on past those seconds, which count again from the last time it was. True only when the path
// was taken.
bool HandOverPathOnceListening(const QString& socketPath, const CString& path,
                               const std::function<bool()>& stopWaiting = {},
                               const std::function<bool()>& keepWaiting = {});
