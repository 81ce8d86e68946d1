/*
 * Loads the updater's working data into the shared CEnvParam and the caller's list. The registry
 * lookup stands alone, while both database readers first go through OpenDBConnection, so neither
 * needs the caller to connect beforehand. Resource rows pass through three stages: copied into
 * memory, filtered, then listed and counted one at a time. Database exceptions are caught here and
 * turned into an empty record or FALSE.
 */
#include "ServerCatalog.h"

#include "ProductCode.h"
#include "ResourceBookkeeping.h"

#include "platform/db/CDbException.h"
#include "platform/db/CDbRecordset.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"
#include "platform/system/RegistryKey.h"
#include "shared/SystemInfoRow.h"

#include <vector>

namespace
{

CString Text(const CDbRecordset& recordset, const char* column)
{
    return SystemInfoText(recordset, column);
}

LONG Number(const CDbRecordset& recordset, const char* column)
{
    return SystemInfoNumber(recordset, column);
}

tagRESPARAM ReadResourceRow(const CDbRecordset& recordset)
{
    tagRESPARAM resource;
    resource.Category = Text(recordset, "资源类别");
    resource.ResName = Text(recordset, "资源名称");
    resource.FileName = Text(recordset, "文件名");
    resource.LocalDir = Text(recordset, "本地目录");
    resource.UpdateDate = Text(recordset, "更新日期");
    resource.DirAttribute = Text(recordset, "目录属性");
    // Both name fields start out equal; the table supplies only one file name.
    resource.FileName2 = resource.FileName;
    resource.Status = "需要更新";
    resource.StoreDir = Text(recordset, "存放目录");
    resource.Description = Text(recordset, "资源说明");
    resource.Versions = Text(recordset, "适用版本");
    resource.FileSizeKB = Number(recordset, "文件长度");
    resource.ServerIndex = Number(recordset, "FTP地址");
    resource.Level = Number(recordset, "资源级别");
    return resource;
}

} // namespace

BOOL ReadProductPath(CEnvParam& env)
{
    const ProductCode* product = ProductCode::Find(env.ProductCode);
    if (!product)
        return FALSE;
    RegistryKey key;
    if (key.Open(product->PathKey) != ERROR_SUCCESS)
        return FALSE;
    CString path;
    if (key.QueryStringValue(REGVALUE_PATH, path, 260) != ERROR_SUCCESS)
        return FALSE;
    // Assigned only after every lookup has succeeded, so a failed call leaves the earlier folder
    // in place.
    env.ProgramFolder = AppendSeparator(path);
    return TRUE;
}

BOOL OpenDBConnection(CEnvParam& env)
{
    // The connection object is created once and kept in env; later calls only repeat Open on it.
    // If none could be made, the next call tries again.
    if (!env.Connection)
        env.Connection = MakeConfiguredConnection();
    return env.Connection && env.Connection->Open();
}

tagSYSTEMINFO ReadSystemInfo(CEnvParam& env)
{
    if (!OpenDBConnection(env))
        return tagSYSTEMINFO();
    try
    {
        tagSYSTEMINFO info;
        ReadSystemInfoRow(*env.Connection, env.ProductCode, info);
        return info;
    }
    catch (const CDbException& error)
    {
        ShowMessageBox(error.GetDescription());
        // A fresh record is returned because info may be partly filled when the exception arrives.
        return tagSYSTEMINFO();
    }
}

BOOL QueryResourceList(CArray<tagRESPARAM>& list, CEnvParam& env)
{
    list.RemoveAll();
    if (!OpenDBConnection(env))
        return FALSE;

    // The rows are read completely before any counter is changed: a SQL Server connection without
    // multiple active result sets cannot run an UPDATE while a SELECT still delivers rows.
    std::vector<tagRESPARAM> rows;
    bool complete = true;
    try
    {
        CDbRecordset recordset(*env.Connection);
        recordset.Open("SELECT * FROM [RESOURCEMAN]");
        while (!recordset.IsEOF())
        {
            rows.push_back(ReadResourceRow(recordset));
            recordset.MoveNext();
        }
    }
    catch (const CDbException&)
    {
        // Rows read before the failure still go through the filter and are counted below; the flag
        // only forces the final result to FALSE.
        complete = false;
    }

    try
    {
        for (const tagRESPARAM& resource : rows)
        {
            if (IsResourceInstalled(resource, env) || resource.Level >= 4 ||
                !AppliesToProduct(resource.Versions, env.ProductCode))
                continue;
            // Added before the UPDATE, so a row whose counting fails is still in the list. Two
            // listed rows sharing category and name run the UPDATE twice, raising both counters by
            // 2.
            list.Add(resource);
            // The counter counts listings; a NULL counter starts from 0.
            env.Connection->Execute("UPDATE [RESOURCEMAN] SET [下载次数] = COALESCE([下载次数], 0) + 1 "
                                    "WHERE [资源类别] = ? AND [资源名称] = ?",
                                    {resource.Category, resource.ResName});
        }
    }
    catch (const CDbException&)
    {
        return FALSE;
    }
    return complete && !list.IsEmpty();
}

// Compares digit runs as text, not as numbers: for product 1, "10,1" skips the run "10" and
// matches "1", but "01" does not match. Empty text names no product.
bool AppliesToProduct(const CString& versions, LONG productCode)
{
    CString code;
    code.Format("%d", static_cast<int>(productCode));
    const std::string& text = versions.Bytes();
    size_t position = 0;
    while (position < text.size())
    {
        if (text[position] < '0' || text[position] > '9')
        {
            ++position;
            continue;
        }
        const size_t first = position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
            ++position;
        if (text.compare(first, position - first, code.Bytes()) == 0)
            return true;
    }
    return false;
}
