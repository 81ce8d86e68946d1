#include "UpdateCheck.h"

#include "platform/core/CFile.h"
#include "platform/system/Folders.h"
#include "platform/system/Processes.h"
#include "platform/system/RegistryKey.h"
#include "shared/CftpOp.h"
#include "shared/UpdateDates.h"
#include "shared/UpdatePack.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr char PackName[] = "sorvanepack.pak";
constexpr char InstallerName[] = "sorvane.exe";
constexpr char UpdaterName[] = "update.exe";
constexpr char SettingsName[] = "Calendar.env";

LONG DecimalValue(const CString& text)
{
    return static_cast<LONG>(std::strtol(text.GetString(), nullptr, 10));
}

bool IsNumber(const std::string& part)
{
    if (part.empty() || part.size() > 9)
        return false;
    for (const char c : part)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::vector<std::string> VersionParts(const CString& version)
{
    std::vector<std::string> parts;
    const std::string& text = version.Bytes();
    size_t start = 0;
    for (;;)
    {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

bool FileExists(const CString& path)
{
    return QFileInfo::exists(QString::fromStdString(CFile::LocalPath(path)));
}

} // namespace

UpdateRecord ReadUpdateRecord()
{
    UpdateRecord record;
    RegistryKey key;
    if (key.Open(CalendarRecordKey) != ERROR_SUCCESS)
        return record;
    CString text;
    if (key.QueryStringValue(PackVersionValue, text, 260) == ERROR_SUCCESS)
        record.PackVersion = DecimalValue(text);
    if (key.QueryStringValue(UpdateWaitingValue, text, 260) == ERROR_SUCCESS)
        record.Waiting = DecimalValue(text);
    if (key.QueryStringValue(UpdateDateValue, text, 260) == ERROR_SUCCESS)
        record.UpdateDate = text;
    return record;
}

int CompareVersions(const CString& left, const CString& right)
{
    const std::vector<std::string> a = VersionParts(left);
    const std::vector<std::string> b = VersionParts(right);
    for (size_t i = 0; i < a.size() || i < b.size(); ++i)
    {
        if (i >= a.size())
            return -1;
        if (i >= b.size())
            return 1;
        int order = 0;
        if (IsNumber(a[i]) && IsNumber(b[i]))
        {
            const long x = std::strtol(a[i].c_str(), nullptr, 10);
            const long y = std::strtol(b[i].c_str(), nullptr, 10);
            order = x < y ? -1 : (x > y ? 1 : 0);
        }
        else
            order = a[i].compare(b[i]) < 0 ? -1 : (a[i] == b[i] ? 0 : 1);
        if (order != 0)
            return order;
    }
    return 0;
}

CString LocalUpdateDate(const CString& recordedDate, const CString& programDate)
{
    const CString recorded = NormaliseDate(recordedDate);
    const CString program = NormaliseDate(programDate);
    return program > recorded ? program : recorded;
}

bool IsServerNewer(const tagSYSTEMINFO& server, const CString& programVersion, const CString& localDate)
{
    if (!server.VersionID.IsEmpty() && CompareVersions(server.VersionID, programVersion) > 0)
        return true;
    const CString serverDate = NormaliseDate(server.PressDate);
    return !serverDate.IsEmpty() && serverDate > NormaliseDate(localDate);
}

InstallerPackDownload& TheInstallerPackDownload()
{
    // Made on first use, after theEnvParam, so it is finished before the settings object goes.
    static InstallerPackDownload download(theEnvParam);
    return download;
}

CString InstallerPackFolder(const CEnvParam& env)
{
    // The folder where the installer is written: the program folder when it can be written, else the
    // user's data folder (and that one for good once an installer lives there).
    const CString name = MapProgramName(InstallerName);
    const CString path = WritableProgramFile(env.ProgramFolder, name);
    return path.Left(path.GetLength() - name.GetLength());
}

CString InstallerProgramFile(const CEnvParam& env)
{
    return ReadableProgramFile(env.ProgramFolder, MapProgramName(InstallerName));
}

InstallerPackDownload::InstallerPackDownload(CEnvParam& env) : m_env(env) {}

InstallerPackDownload::~InstallerPackDownload()
{
    Finish();
}

void InstallerPackDownload::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_ended = false;
    m_env.DownloadActive = 1;
    m_env.DownloadContinue = 1;
    m_thread = std::thread([this] { Run(); });
}

void InstallerPackDownload::Finish()
{
    if (!m_thread.joinable())
        return;
    // A transfer ends at once; an unpacking that has begun runs to its end.
    m_env.DownloadActive = 0;
    m_env.DownloadContinue = 0;
    // The thread may be waiting for a message box that the user-interface thread shows: keep its events
    // flowing while waiting.
    QCoreApplication* app = QCoreApplication::instance();
    const bool onUiThread = app && QThread::currentThread() == app->thread();
    while (!m_ended)
    {
        if (onUiThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        else
            QThread::msleep(10);
    }
    m_thread.join();
}

void InstallerPackDownload::Run()
{
    const CString packPath = MapNameIntoFolder(m_env.TempFolder, PackName);
    if (!packPath.IsEmpty())
    {
        ::unlink(CFile::LocalPath(packPath).c_str());
        CftpOp ftp(m_env, FtpBuild::Designer);
        ConfigureFtpClient(ftp);
        if (ftp.Login(0) == 0)
        {
            ftp.Cwd("update");
            if (ftp.Retr(PackName, packPath, FALSE) == 0 && m_env.DownloadActive != 0)
            {
                // Recorded only when every entry was placed: a partial unpacking is tried again at the
                // next start.
                if (ExtractPack(packPath, InstallerPackFolder(m_env), PackBuild::Designer))
                {
                    CString version;
                    version.Format("%d", m_env.ExpectedPackVersion);
                    WriteRegString(version, CalendarRecordKey, PackVersionValue);
                }
            }
        }
        // The client's destructor ends the session (QUIT).
    }
    m_ended = true;
}

UpdateCheckResult CheckForUpdates(InstallerPackDownload& download, CEnvParam& env)
{
    const UpdateRecord record = ReadUpdateRecord();
    if (record.PackVersion < env.ExpectedPackVersion)
    {
        download.Start();
        return UpdateCheckResult::PackDownloadStarted;
    }
    const CString localDate = LocalUpdateDate(record.UpdateDate, env.ProgramDate);
    if (!IsServerNewer(env.GetSystemInfo(), env.ProgramVersion, localDate))
        return UpdateCheckResult::Nothing;
    const CString updater = AppendSeparator(env.ProgramFolder) + UpdaterName;
    if (!ProgramFileExists(updater) || record.Waiting != 0)
        return UpdateCheckResult::Nothing;
    // The updater keeps its lock and its downloads in the private temporary folder. Without a usable one
    // it could only repeat the refusal the designer has told at start-up: it is not started.
    if (GetTempFolder().IsEmpty())
        return UpdateCheckResult::Nothing;
    // The updater reads the settings file: it is written first when there is none yet.
    if (!FileExists(ReadableProgramFile(env.ProgramFolder, SettingsName)))
        env.SaveSettings();
    StartProgram(updater, {CString("10")});
    return UpdateCheckResult::UpdaterStarted;
}

BOOL StartInstallerAtExit(InstallerPackDownload* download, CEnvParam& env)
{
    if (download)
        download->Finish();
    // The installer finds its pack and its list of leftover files only in the private temporary folder.
    // Without a usable one it could do nothing but repeat the refusal the designer told at start-up, and
    // wait for a click after the designer has gone: it is not started.
    if (GetTempFolder().IsEmpty())
        return FALSE;
    const CString installer = InstallerProgramFile(env);
    if (!ProgramFileExists(installer))
        return FALSE;
    return StartProgram(installer, {CString("10,") + env.GetSystemInfo().PressDate});
}
