#include "SystemInfoRow.h"

CString SystemInfoText(const CDbRecordset& recordset, const char* column)
{
    CString text = recordset.GetFieldValue(column).GetString();
    text.TrimRight();
    return text;
}

LONG SystemInfoNumber(const CDbRecordset& recordset, const char* column)
{
    return recordset.GetFieldValue(column).GetLong();
}
