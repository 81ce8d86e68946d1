/*
 * Supplies the steps shared by reads of a server row: making the connection and converting
 * columns.
 */
#include "SystemInfoRow.h"

#include <QDebug>

std::unique_ptr<CDbConnection> MakeConfiguredConnection()
{
    QString error;
    const auto config = CDbConfig::LoadDefault(&error);
    if (!config)
    {
        qDebug().noquote() << error;
        // Callers must test for null before using the result.
        return nullptr;
    }
    return std::make_unique<CDbConnection>(*config);
}

CString SystemInfoText(const CDbRecordset& recordset, const char* column)
{
    CString text = recordset.GetFieldValue(column).GetString();
    // Leading blanks stay part of the value.
    text.TrimRight();
    return text;
}

LONG SystemInfoNumber(const CDbRecordset& recordset, const char* column)
{
    return recordset.GetFieldValue(column).GetLong();
}
