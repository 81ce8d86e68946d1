#pragma once
// Test servers for the FTP client: Debian's pyftpdlib with our handler, and a scripted socket server,
// both started on 127.0.0.1 with a free port and stopped when the object goes.

#include "shared/DownloadEnvironment.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>

class PythonServer
{
public:
    // script: a file in tests/shared; the server prints "PORT <n>" once it listens.
    PythonServer(const QString& script, const QStringList& arguments)
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{QStringLiteral(VELMO_SOURCE_DIR "/tests/shared/") + script} +
                               arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000))
        {
        }
        const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("PORT ")))
            m_port = line.mid(5).toInt();
    }
    ~PythonServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
        {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int Port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

// The state a program gives the client, with the two servers' fields set by the test.
class TestDownloadEnvironment : public DownloadEnvironment
{
public:
    FtpServerInfo GetFtpServerInfo() const override { return Servers; }
    void RereadServerInfo() override
    {
        ++Rereads;
        Servers = ServersAfterReread;
    }
    CString GetTempFolder() const override { return TempFolder; }

    FtpServerInfo Servers;
    FtpServerInfo ServersAfterReread;
    CString TempFolder;
    std::atomic<int> Rereads{0};
};
