#pragma once
// The SYSTEMINFO row of a product as the updater and the designer read it from the maker's server: the
// product's newest version and update date and its two FTP servers. Both programs keep the row in their
// own record type (the designer's adds whether the row was read); the columns are read here once.

#include "platform/core/CString.h"
#include "platform/db/CDbConnection.h"
#include "platform/db/CDbRecordset.h"

#include <memory>

// A connection on the installation's database configuration (CDbConfig::LoadDefault), not yet opened;
// null when there is no usable configuration (the reason goes to the debug log).
std::unique_ptr<CDbConnection> MakeConfiguredConnection();

// A text column without trailing blanks (CHAR columns pad); a NULL column gives empty text.
CString SystemInfoText(const CDbRecordset& recordset, const char* column);
// A number column; a NULL column gives 0.
LONG SystemInfoNumber(const CDbRecordset& recordset, const char* column);

// Reads the first SYSTEMINFO row whose ID is productCode into row, a record with the nine fields
// VersionID, PressDate, NeedDownload, FTPAddress, FTPUser, FTPPassword, FTPAddress2, FTPUser2 and
// FTPPassword2. False when the server holds no such row (row is left as it was). A database error throws
// CDbException; the fields read before it keep their values.
template <class Row> bool ReadSystemInfoRow(CDbConnection& connection, LONG productCode, Row& row)
{
    CDbRecordset recordset(connection);
    recordset.Open("SELECT * FROM [SYSTEMINFO] WHERE [ID] = ?", {productCode});
    if (recordset.IsEOF())
        return false;
    row.VersionID = SystemInfoText(recordset, "VersionID");
    row.PressDate = SystemInfoText(recordset, "PressDate");
    row.NeedDownload = SystemInfoNumber(recordset, "NeedDownload");
    row.FTPAddress = SystemInfoText(recordset, "FTPAddress");
    row.FTPUser = SystemInfoText(recordset, "FTPUser");
    row.FTPPassword = SystemInfoText(recordset, "FTPPassword");
    row.FTPAddress2 = SystemInfoText(recordset, "服务器二");
    row.FTPUser2 = SystemInfoText(recordset, "用户二");
    row.FTPPassword2 = SystemInfoText(recordset, "口令二");
    return true;
}
