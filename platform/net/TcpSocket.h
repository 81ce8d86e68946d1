#pragma once
// TcpSocket: a blocking IPv4 TCP socket with time-outs on connect, send, receive and accept. Waits run in
// short slices so that another thread can end a transfer through a stop condition it sets: the waiting
// call then returns within a slice instead of blocking until the peer acts.

#include "platform/core/CString.h"

#include <cstddef>
#include <functional>

class TcpSocket
{
public:
    // Polled while waiting; returning true ends the wait with SocketStatus::Stopped.
    using StopCondition = std::function<bool()>;

    enum class Status
    {
        Ok,
        Closed,   // the peer closed the connection (receive returned 0 bytes)
        TimedOut, // nothing happened within the time-out
        Stopped,  // the stop condition became true
        Failed    // a system error
    };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Creates a new unconnected socket, closing the current one first.
    bool Create();
    void Close();
    bool IsValid() const { return m_fd >= 0; }

    // Connects to a dotted IPv4 address (no name look-up).
    bool Connect(const char* address, int port, int timeoutMs);
    // Binds to a dotted IPv4 address (port 0 lets the system choose) and listens.
    bool Listen(const char* address, int port, int backlog);
    // Accepts one connection; an invalid socket on failure, time-out or stop (see LastStatus).
    TcpSocket Accept(int timeoutMs, const StopCondition& stop = {});

    // Sends every byte or fails.
    bool Send(const void* data, size_t size, int timeoutMs);
    // One receive of up to size bytes: the count (> 0), 0 when the peer closed, -1 on error, time-out or
    // stop (see LastStatus).
    long Receive(void* buffer, size_t size, int timeoutMs, const StopCondition& stop = {});

    Status LastStatus() const { return m_status; }

    // Dotted addresses and ports of the two ends; empty or 0 when unknown.
    CString LocalAddress() const;
    int LocalPort() const;
    CString PeerAddress() const;

private:
    explicit TcpSocket(int fd) : m_fd(fd) {}
    // Waits for the events on the socket; sets m_status and returns false on time-out, stop or error.
    bool Wait(short events, int timeoutMs, const StopCondition& stop);

    int m_fd = -1;
    Status m_status = Status::Ok;
};
