#pragma once
// One test of the running test program run again in a new process of its own (a forked copy would share
// the state of threads it does not have), with variables set that the child tells itself by: to measure
// it apart, to limit it, or to fill its heap with a byte on every allocation and free (glibc's
// MALLOC_PERTURB_), as the heap of a program that has run a while is, where a fresh process reads zeros.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using ChildVariables = std::vector<std::pair<const char*, QByteArray>>;

// The full name of the test that runs now.
inline std::string CurrentTestName()
{
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    return std::string(tests.current_test_suite()->name()) + "." + tests.current_test_info()->name();
}

// Runs the test (its full name) in a new process of this program with the variables set, its standard
// output dropped when quiet. Its exit status, or -1 when it did not end within the bound (it is then
// killed) or was ended by a signal.
inline int RunTestInNewProcess(const std::string& testName, const ChildVariables& variables,
                               bool quiet = true, int seconds = 180)
{
    const std::string filter = "--gtest_filter=" + testName;
    const pid_t child = ::fork();
    if (child == -1)
        return -1;
    if (child == 0)
    {
        for (const auto& [name, value] : variables)
            ::setenv(name, value.constData(), 1);
        if (quiet)
            ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        char* const arguments[] = {const_cast<char*>("test"), const_cast<char*>(filter.c_str()), nullptr};
        ::execv("/proc/self/exe", arguments);
        ::_exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        QThread::msleep(20);
    if (ended == 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return ended == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunCurrentTestInNewProcess(const ChildVariables& variables)
{
    return RunTestInNewProcess(CurrentTestName(), variables);
}

// The test (its full name) passes in a new process whose heap is filled with the byte; what it prints is
// shown.
inline void ExpectPassesWithTheHeapFilled(const std::string& testName, int fillByte = 65)
{
    EXPECT_EQ(RunTestInNewProcess(testName, {{"MALLOC_PERTURB_", QByteArray::number(fillByte)}}, false), 0)
        << testName << " with the heap filled";
}
