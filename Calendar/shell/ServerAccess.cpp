/*
 * Reads the system information row from the database at startup and, when that succeeds, counts
 * the day's use. ConnectDatabase creates the connection once and keeps it in the CEnvParam, where
 * the reading and the counting share it. A failed read shows a message box, while a failed count
 * stays silent.
 */
#include "ServerAccess.h"

#include "platform/db/CDbConnection.h"
#include "platform/db/CDbException.h"
#include "platform/db/CDbRecordset.h"
#include "platform/system/MessageBox.h"
#include "shared/SystemInfoRow.h"

#include <memory>

BOOL ConnectDatabase(CEnvParam& env)
{
    if (!env.Connection)
        env.Connection = MakeConfiguredConnection();
    return env.Connection && env.Connection->Open();
}

tagSYSTEMINFO ReadUpdateInfo(CEnvParam& env)
{
    tagSYSTEMINFO info;
    if (!ConnectDatabase(env))
        return info;
    try
    {
        // Valid becomes 1 only once the row has been read; callers test it before relying on the
        // other fields.
        if (ReadSystemInfoRow(*env.Connection, DesignerProductCode, info))
            info.Valid = 1;
    }
    catch (const CDbException& error)
    {
        ShowMessageBox(error.GetDescription());
        info.Valid = 0;
    }
    return info;
}

CString DailyUsageDayText(int year, int month, int day)
{
    CString text;
    // Zero-padded so that a day has one spelling as the counter's key: 2024, 3, 7 gives
    // 2024/03/07.
    text.Format("%04d/%02d/%02d", year, month, day);
    return text;
}

void CountDailyUsage(CEnvParam& env)
{
    const std::shared_ptr<CDbConnection> connection = env.Connection;
    if (!connection || !connection->IsOpen())
        return;
    try
    {
        CString dayText;
        {
            // The day comes from the server's clock, not this machine's. The inner block destroys
            // the recordset before the connection is used again for the counter.
            CDbRecordset recordset(*connection);
            recordset.Open(connection->Dialect().ServerDate);
            if (recordset.IsEOF())
                return;
            dayText = DailyUsageDayText(recordset.GetFieldValue("yt").GetLong(),
                                        recordset.GetFieldValue("mt").GetLong(),
                                        recordset.GetFieldValue("dt").GetLong());
        }
        connection->IncrementCounter("SUMMARY", "日历登陆小计", "汇总日期", dayText);
    }
    catch (const CDbException&)
    {
        // Counting never reports anything: a failed count only loses this start.
    }
}

// The stored reader captures env by reference, so it must not be called after env is gone.
void ReadServerAtStartup(CEnvParam& env)
{
    // The FTP client reads the row again through the settings object when it finds no FTP address.
    env.ServerInfoReader = [&env] { return ReadUpdateInfo(env); };
    const tagSYSTEMINFO info = ReadUpdateInfo(env);
    env.SetSystemInfo(info);
    if (info.Valid == 1)
        CountDailyUsage(env);
}
