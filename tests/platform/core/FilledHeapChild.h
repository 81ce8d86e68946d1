#pragma once
// One test of the running test program run again in a child process whose heap is filled with a byte on
// every allocation and free (glibc's MALLOC_PERTURB_), as the heap of a program that has run a while is:
// a fresh process reads zeros where memory not written, or already given back, is read.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

// Runs the test (its full name) in the child and checks that it passed, the child ending normally.
inline void ExpectPassesWithTheHeapFilled(const char* testName, int fillByte = 65)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MALLOC_PERTURB_"), QString::number(fillByte));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The program's own file, whether or not a Qt application object exists.
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=") + QString::fromUtf8(testName)});
    ASSERT_TRUE(child.waitForStarted(30000)) << testName;
    ASSERT_TRUE(child.waitForFinished(300000)) << testName;
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
