/*
 * Gives a non-blocking IPv4 descriptor the behaviour of blocking calls with time-outs. Send and
 * Receive try the system call first and go to Wait when it would block; Connect starts the
 * connection and waits for its outcome; Accept waits before it takes a connection. The outcome
 * stays in m_status for LastStatus. Create must come before Connect or Listen, which need a
 * descriptor.
 */
#include "TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace
{
// How often a wait looks at its stop condition.
constexpr int StopSliceMs = 100;

// Port 0 passes, so Listen can let the system choose; 65536 is refused because the cast to 16 bits
// would turn it into 0. inet_pton returns 1 only for a well-formed dotted address, so a host name
// fails.
bool MakeAddress(const char* address, int port, sockaddr_in& out)
{
    out = {};
    out.sin_family = AF_INET;
    if (port < 0 || port > 65535)
        return false;
    out.sin_port = htons(static_cast<uint16_t>(port));
    return address && ::inet_pton(AF_INET, address, &out.sin_addr) == 1;
}

CString AddressText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return CString();
    return CString(text);
}
} // namespace

TcpSocket::~TcpSocket()
{
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : m_fd(other.m_fd), m_status(other.m_status)
{
    // Ownership moves with the number: otherwise both objects would close the same descriptor,
    // which by then might belong to something else.
    other.m_fd = -1;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_fd = other.m_fd;
        m_status = other.m_status;
        other.m_fd = -1;
    }
    return *this;
}

bool TcpSocket::Create()
{
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_status = m_fd >= 0 ? Status::Ok : Status::Failed;
    return m_fd >= 0;
}

void TcpSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TcpSocket::Wait(short events, int timeoutMs, const StopCondition& stop)
{
    using Clock = std::chrono::steady_clock;
    // A fixed deadline keeps slices and interrupted polls from extending the wait. A time-out of 0
    // or less ends as TimedOut without a poll.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;)
    {
        if (stop && stop())
        {
            m_status = Status::Stopped;
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            m_status = Status::TimedOut;
            return false;
        }
        pollfd pfd{m_fd, events, 0};
        // With a stop condition, 250 ms is waited as about 100, 100 and 50 ms; without one, a
        // single poll takes the whole remainder.
        const int slice =
            stop ? static_cast<int>(std::min<long long>(left, StopSliceMs)) : static_cast<int>(left);
        const int n = ::poll(&pfd, 1, slice);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            m_status = Status::Failed;
            return false;
        }
        if (n > 0)
            return true; // readiness or an error condition: the following call tells which
    }
}

bool TcpSocket::Connect(const char* address, int port, int timeoutMs)
{
    sockaddr_in peer{};
    if (m_fd < 0 || !MakeAddress(address, port, peer))
    {
        m_status = Status::Failed;
        return false;
    }
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
    {
        m_status = Status::Ok;
        return true;
    }
    if (errno != EINPROGRESS && errno != EINTR)
    {
        m_status = Status::Failed;
        return false;
    }
    // The attempt goes on in the kernel, after EINTR too, so connect is not called again; the
    // socket turns writable when it ends.
    if (!Wait(POLLOUT, timeoutMs, {}))
        return false;
    // Writable means finished, not connected: a refused connection also wakes the poll, and its
    // error is found in SO_ERROR.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
    {
        m_status = Status::Failed;
        return false;
    }
    m_status = Status::Ok;
    return true;
}

bool TcpSocket::Listen(const char* address, int port, int backlog)
{
    sockaddr_in local{};
    if (m_fd < 0 || !MakeAddress(address, port, local) ||
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(m_fd, backlog) != 0)
    {
        m_status = Status::Failed;
        return false;
    }
    m_status = Status::Ok;
    return true;
}

TcpSocket TcpSocket::Accept(int timeoutMs, const StopCondition& stop)
{
    if (m_fd < 0)
    {
        m_status = Status::Failed;
        return TcpSocket();
    }
    for (;;)
    {
        if (!Wait(POLLIN, timeoutMs, stop))
            return TcpSocket();
        // On Linux an accepted socket does not inherit these flags from the listener; without
        // SOCK_NONBLOCK, a later recv could block past its time-out.
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
        {
            m_status = Status::Ok;
            return TcpSocket(fd);
        }
        // The connection vanished between poll and accept, or a signal came in: the listener waits
        // again, with the full time-out.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
        {
            m_status = Status::Failed;
            return TcpSocket();
        }
    }
}

bool TcpSocket::Send(const void* data, size_t size, int timeoutMs)
{
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size)
    {
        if (m_fd < 0)
        {
            m_status = Status::Failed;
            return false;
        }
        // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE. send
        // may take part of the data: if it accepts 4096 of 10000 bytes, the next round starts at
        // 4096 with 5904 left.
        const ssize_t n = ::send(m_fd, bytes + done, size - done, MSG_NOSIGNAL);
        if (n > 0)
        {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            // The time-out applies to each wait, not to the whole transfer, and after a failure
            // part of the data may already have gone out.
            if (!Wait(POLLOUT, timeoutMs, {}))
                return false;
            continue;
        }
        m_status = Status::Failed;
        return false;
    }
    m_status = Status::Ok;
    return true;
}

long TcpSocket::Receive(void* buffer, size_t size, int timeoutMs, const StopCondition& stop)
{
    if (m_fd < 0)
    {
        m_status = Status::Failed;
        return -1;
    }
    for (;;)
    {
        // Queued data is returned without a wait, even with a time-out of 0. size must be above 0,
        // since recv returns 0 for an empty request too and that would read as Closed.
        const ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n > 0)
        {
            m_status = Status::Ok;
            return static_cast<long>(n);
        }
        if (n == 0)
        {
            m_status = Status::Closed;
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
        {
            m_status = Status::Failed;
            return -1;
        }
        if (!Wait(POLLIN, timeoutMs, stop))
            return -1;
    }
}

CString TcpSocket::LocalAddress() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return CString();
    return AddressText(local);
}

int TcpSocket::LocalPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    // After Listen with port 0 this is the port the system chose.
    return ntohs(local.sin_port);
}

CString TcpSocket::PeerAddress() const
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return CString();
    return AddressText(peer);
}
