/*
 * Checks a TCP socket class over the loopback interface, with both ends driven from one thread.
 * Two of the tests first build a connected listener, client and server, then exchange data or let
 * waits run out. Each wait that should end early is timed against a two-second limit, so a hang or
 * an ignored stop request shows up as a failure.
 */
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Pair
{
    TcpSocket listener;
    TcpSocket client;
    TcpSocket server;
};

// A failed ASSERT here returns only from this helper, so the calling test carries on with a
// half-made pair.
void Connect(Pair& pair)
{
    ASSERT_TRUE(pair.listener.Create());
    ASSERT_TRUE(pair.listener.Listen("127.0.0.1", 0, 1));
    ASSERT_TRUE(pair.client.Create());
    // Port 0 above lets the system pick a free port, read back here. The connection completes in
    // the listener's backlog, so no second thread need be accepting yet.
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.listener.LocalPort(), 2000));
    pair.server = pair.listener.Accept(2000);
    ASSERT_TRUE(pair.server.IsValid());
    EXPECT_EQ(pair.server.PeerAddress(), CString("127.0.0.1"));
}

TEST(TcpSocket, SendsAndReceivesUntilClosed)
{
    Pair pair;
    Connect(pair);
    ASSERT_TRUE(pair.client.Send("hello", 5, 1000));
    // Zeroed so that the five bytes received, sent without a terminator, compare as a string.
    char buffer[16] = {};
    EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, 1000), 5);
    EXPECT_STREQ(buffer, "hello");
    pair.client.Close();
    EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, 1000), 0);
    EXPECT_EQ(pair.server.LastStatus(), TcpSocket::Status::Closed);
}

TEST(TcpSocket, WaitsEndByTimeOutOrStop)
{
    Pair pair;
    Connect(pair);
    char buffer[16];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, 200), -1);
    EXPECT_EQ(pair.server.LastStatus(), TcpSocket::Status::TimedOut);
    EXPECT_LT(SecondsSince(start), 2.0);

    std::atomic<bool> stop = false;
    std::thread stopper(
        [&stop]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        });
    start = std::chrono::steady_clock::now();
    // With a limit of 60000, only the flag set after 200 ms can end this wait within two seconds.
    EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, 60000, [&stop] { return stop.load(); }), -1);
    stopper.join();
    EXPECT_EQ(pair.server.LastStatus(), TcpSocket::Status::Stopped);
    EXPECT_LT(SecondsSince(start), 2.0);

    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pair.listener.Accept(200).IsValid());
    EXPECT_EQ(pair.listener.LastStatus(), TcpSocket::Status::TimedOut);
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST(TcpSocket, RefusesBadAddressesAndClosedPorts)
{
    TcpSocket probe;
    ASSERT_TRUE(probe.Create());
    ASSERT_TRUE(probe.Listen("127.0.0.1", 0, 1));
    const int port = probe.LocalPort();
    probe.Close(); // nobody listens there now

    TcpSocket socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("127.0.0.1", port, 2000));
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("localhost", 21, 2000)); // no name look-up
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect("", 21, 2000));
}
} // namespace
