/*
 * Keeps the record of installed resource packs and makes the folders they unpack into. The check
 * and the update both open the record through OpenResourceIni, read it whole with ReadLines and
 * match its parsed lines by category and folder. The check answers from the dates; the update
 * builds the new text in memory, writes it to a temporary file and then swaps the files. Both
 * catch CFileException themselves.
 */
#include "ResourceBookkeeping.h"

#include "platform/core/CFile.h"
#include "platform/core/FileReplacement.h"
#include "platform/system/MessageBox.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

const char kResourceIni[] = "Resource.ini";
const char kTemporaryCopy[] = "~tmpres.tmp";
// "Resource.ini" is a short list; a larger file is not one of ours and is not read into memory.
constexpr ULONGLONG kMaximumFileSize = 16u * 1024u * 1024u;

// Opens "Resource.ini" for reading, creating it empty when it does not exist.
BOOL OpenResourceIni(CFile& file, const CString& path)
{
    CFileException error;
    if (file.Open(path, CFile::modeRead, &error))
        return TRUE;
    // Only a missing file is created; after another failure, such as denied access, the record may
    // exist and must be left alone.
    if (error.m_cause != CFileException::fileNotFound)
        return FALSE;
    CFile created;
    // modeNoTruncate keeps the content if the file has appeared since the failed open.
    if (!created.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::modeNoTruncate))
        return FALSE;
    created.Close();
    return file.Open(path, CFile::modeRead);
}

// The file's lines without their line ends ("\n" or "\r\n"). Throws CFileException.
std::vector<CString> ReadLines(CFile& file)
{
    const ULONGLONG length = file.GetLength();
    if (length > kMaximumFileSize)
        ThrowFileException(CFileException::invalidFile, 0, file.GetFilePath());
    std::string bytes(static_cast<size_t>(length), '\0');
    size_t done = 0;
    while (done < bytes.size())
    {
        const UINT got = file.Read(bytes.data() + done, static_cast<UINT>(bytes.size() - done));
        // The file may have shrunk since its length was taken; the resize below drops the unread
        // tail.
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);

    std::vector<CString> lines;
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        // Testing end > start keeps an empty line from looking at a byte before its own start.
        if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.emplace_back(std::string_view(bytes).substr(start, end - start));
        start = next;
    }
    return lines;
}

bool SameResource(const ResourceIniLine& line, const tagRESPARAM& resource)
{
    return line.Category == resource.Category && line.LocalDir == resource.LocalDir;
}

} // namespace

// Splits the values from the right, so commas in the name survive:
// "menuroot=Clip,art,fonts,2020/01/02" gives category "root", name "Clip,art", folder "fonts" and
// that date.
std::optional<ResourceIniLine> ParseResourceIniLine(const CString& line)
{
    if (line.Left(4) != CString("menu"))
        return std::nullopt;
    const int equals = line.Find('=');
    // After the prefix test this is true only when '=' is missing (-1); a position of exactly 4
    // means an empty category, which is accepted.
    if (equals < 4)
        return std::nullopt;
    const CString values = line.Mid(equals + 1);
    const int lastComma = values.ReverseFind(',');
    if (lastComma < 0)
        return std::nullopt;
    const CString nameAndFolder = values.Left(lastComma);
    const int folderComma = nameAndFolder.ReverseFind(',');
    if (folderComma < 0)
        return std::nullopt;
    ResourceIniLine parsed;
    parsed.Category = line.Mid(4, equals - 4);
    parsed.ResName = nameAndFolder.Left(folderComma);
    parsed.LocalDir = nameAndFolder.Mid(folderComma + 1);
    parsed.UpdateDate = values.Mid(lastComma + 1);
    return parsed;
}

CString FormatResourceIniLine(const tagRESPARAM& resource)
{
    CString line;
    line.Format("menu%s=%s,%s,%s", resource.Category.GetString(), resource.ResName.GetString(),
                resource.LocalDir.GetString(), resource.UpdateDate.GetString());
    return line;
}

BOOL IsResourceInstalled(const tagRESPARAM& resource, CEnvParam& env)
{
    if (resource.FileName.IsEmpty())
        return TRUE;
    try
    {
        CFile file;
        if (!OpenResourceIni(file, env.ProgramFolder + kResourceIni))
            return FALSE;
        const CString wanted = NormaliseDate(resource.UpdateDate);
        for (const CString& text : ReadLines(file))
        {
            const auto line = ParseResourceIniLine(text);
            if (!line || !SameResource(*line, resource))
                continue;
            // A recorded date that is no date never counts as installed.
            const CString recorded = NormaliseDate(line->UpdateDate);
            // Year/month/day text of fixed width sorts as dates do: "2023/12/31" is below
            // "2024/01/05". A line that is too old does not end the search, so a later duplicate
            // can still match.
            if (!recorded.IsEmpty() && recorded >= wanted)
                return TRUE;
        }
    }
    catch (const CFileException&)
    {
    }
    return FALSE;
}

void UpdateResourceIni(const tagRESPARAM& resource, CEnvParam& env)
{
    const CString path = env.ProgramFolder + kResourceIni;
    const CString temporary = env.ProgramFolder + kTemporaryCopy;
    CFile source;
    if (!OpenResourceIni(source, path))
        return;
    const std::string temporaryPath = CFile::LocalPath(temporary);
    const int fd = CreateReplacementFile(AT_FDCWD, temporaryPath);
    if (fd < 0)
        return;
    CFile target;
    target.AttachDescriptor(fd, temporary);
    try
    {
        const CString newLine = FormatResourceIniLine(resource);
        const CString newDate = NormaliseDate(resource.UpdateDate);
        bool matched = false;
        CString text;
        for (const CString& line : ReadLines(source))
        {
            const auto parsed = ParseResourceIniLine(line);
            if (parsed && SameResource(*parsed, resource))
            {
                matched = true;
                // An equal date keeps the old line, name included: with "2024/01/05" recorded,
                // only a later date puts newLine here.
                text += newDate <= NormaliseDate(parsed->UpdateDate) ? line : newLine;
            }
            else
                text += line;
            // A last line without a line end gets one too, so an appended record starts on its own
            // line.
            text += "\r\n";
        }
        if (!matched)
            text += newLine + "\r\n";
        source.Close();
        // Nothing has been written up to this point, so a read error leaves only an empty
        // temporary file to remove.
        target.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
        target.Flush();
        // The record keeps the permissions it had.
        if (!ReplaceFileKeepingMode(target.DetachDescriptor(), AT_FDCWD, temporaryPath, AT_FDCWD,
                                    CFile::LocalPath(path)))
            ThrowFileException(CFileException::CauseFromErrno(errno), errno, path);
    }
    catch (const CFileException&)
    {
        // Abort, unlike Close, throws nothing, so the temporary file can still be removed and the
        // message shown.
        target.Abort();
        ::unlink(temporaryPath.c_str());
        ShowMessageBox("文件读写错误!");
    }
}

// Works from the top level down, since mkdir makes only the last level of a path: "/a/b" tries
// "/a", then "/a/b".
void CreateDirectoryPath(const CString& path)
{
    const std::string local = CFile::LocalPath(path);
    size_t position = 0;
    while (position <= local.size())
    {
        size_t slash = local.find('/', position);
        if (slash == std::string::npos)
            slash = local.size();
        const std::string level = local.substr(0, slash);
        position = slash + 1;
        // Skips the empty level before a leading slash and the repeats that a double or trailing
        // slash produces.
        if (level.empty() || level.back() == '/')
            continue;
        struct stat st
        {
        };
        if (::stat(level.c_str(), &st) != 0)
            ::mkdir(level.c_str(), 0777);
    }
}
