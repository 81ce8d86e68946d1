#include "Calendar/settings/DocumentStreams.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/RecordErrors.h"
#include "Calendar/settings/SettingsFile.h"
#include "Calendar/settings/StreamName.h"
#include "platform/core/CArray.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Pieces in which blocks are copied; the size is not part of any format.
constexpr UINT CopyChunk = 64 * 1024;

void WriteZeros(CArchive& ar, ULONGLONG count)
{
    const std::vector<char> zeros(static_cast<size_t>(std::min<ULONGLONG>(count, CopyChunk)), 0);
    while (count > 0)
    {
        const UINT piece = static_cast<UINT>(std::min<ULONGLONG>(count, CopyChunk));
        ar.Write(zeros.data(), piece);
        count -= piece;
    }
}

// Ends a block that the storage could not take: the stream made so far is removed and a file error
// raised whose cause says whether the disk is full. A document without storage because its private
// folder cannot be used ends the load with the folder's own message instead, which says what to mend.
[[noreturn]] void ThrowStorageFailure(CompoundStorage* storage, std::unique_ptr<StorageStream>& stream,
                                      const CString& streamName, const CString& fileName)
{
    if (!storage)
        if (const CString refusal = TempFolderRefusal(); !refusal.IsEmpty())
            EndLoadAfterMessage(refusal);
    const int cause = storage && storage->LastFailureWasDiskFull() ? CFileException::diskFull
                                                                   : CFileException::genericException;
    if (stream)
    {
        stream.reset();
        storage->DestroyElement(streamName);
    }
    ThrowFileException(cause, 0, storage ? storage->GetPath() : fileName);
}

} // namespace

BOOL StreamExists(CompoundStorage* storage, const CString& name)
{
    return storage && storage->HasElement(name) ? TRUE : FALSE;
}

CString MakeUniqueStreamName(CompoundStorage* storage, const CString& name)
{
    const int dot = name.Find('.');
    CString base = dot < 0 ? name : name.Left(dot);
    const CString extension = dot < 0 ? CString() : name.Mid(dot + 1);

    int width = 0;
    while (width < 6 && width < base.GetLength())
    {
        const char ch = base[base.GetLength() - 1 - width];
        if (ch < '0' || ch > '9')
            break;
        ++width;
    }
    const CString counterText = base.Right(width);
    base = base.Left(base.GetLength() - width);

    if (!StreamExists(storage, name))
        return name;

    const long long first = width > 0 ? std::stoll(counterText.Bytes()) : 0;
    const int padding = std::max(width, 1);
    // Many pictures of one name (a document that embeds the same picture again and again, or several
    // made within one second) would each count up from the first candidate again: the storage remembers
    // which counters of this sequence of candidates were found taken, so each name costs a few lookups.
    std::string sequence = StreamNameKey(base);
    sequence += '\0';
    sequence += StreamNameKey(extension);
    sequence += '\0';
    sequence += std::to_string(padding);
    const CompoundStorage::TakenCounters taken = storage->GetTakenCounters(sequence);
    long long counter = first;
    bool joined = false;
    CString candidate;
    for (;; ++counter)
    {
        if (counter >= taken.First && counter < taken.Next)
        {
            counter = taken.Next;
            joined = true;
        }
        candidate.Format("%s%0*lld.%s", base.GetString(), padding, counter, extension.GetString());
        if (!StreamExists(storage, candidate))
            break;
    }
    // Every counter from the first one up to the free one is taken now; the free one itself is not
    // counted, as the caller may not create it.
    storage->SetTakenCounters(sequence, {joined ? std::min(first, taken.First) : first, counter});
    return candidate;
}

void ReadArchiveToStream(const CString& streamName, CompoundStorage* storage, CArchive& ar)
{
    if (ar.IsStoring())
        ThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);

    UINT length = 0;
    ar >> length;
    // A block the archive cannot hold whole is a damaged archive, not a picture with a made-up tail.
    ar.CheckAvailable(length);

    // A picture the storage cannot take would be missing from the document, and the next save would
    // write it empty over the file it came from: the read fails instead.
    std::unique_ptr<StorageStream> stream =
        storage ? storage->CreateStream(streamName, CompoundStorage::CreateOrReplace) : nullptr;
    if (!stream || !stream->SetSize(length))
        ThrowStorageFailure(storage, stream, streamName, ar.m_strFileName);

    std::vector<char> buffer(std::min<size_t>(length, CopyChunk));
    ULONGLONG remaining = length;
    while (remaining > 0)
    {
        const UINT piece = static_cast<UINT>(std::min<ULONGLONG>(remaining, CopyChunk));
        ar.ReadExact(buffer.data(), piece);
        if (!stream->Write(buffer.data(), piece))
            ThrowStorageFailure(storage, stream, streamName, ar.m_strFileName);
        remaining -= piece;
    }
    if (!stream->Commit())
        ThrowStorageFailure(storage, stream, streamName, ar.m_strFileName);
}

int WriteFileToArchive(const CString& path, CArchive& ar)
{
    CFile file;
    ULONGLONG length = 0;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
    {
        ar << UINT(0);
        return 0;
    }
    try
    {
        length = file.GetLength();
    }
    catch (const CFileException&)
    {
        ar << UINT(0);
        return 0;
    }
    if (length > std::numeric_limits<UINT>::max())
    {
        // Larger than a block can say: an empty block keeps the archive readable.
        ar << UINT(0);
        return 0;
    }

    ar << static_cast<UINT>(length);
    std::vector<char> buffer(static_cast<size_t>(std::min<ULONGLONG>(length, CopyChunk)));
    ULONGLONG written = 0;
    while (written < length)
    {
        const UINT want = static_cast<UINT>(std::min<ULONGLONG>(length - written, CopyChunk));
        UINT got = 0;
        try
        {
            got = file.Read(buffer.data(), want);
        }
        catch (const CFileException& e)
        {
            WriteZeros(ar, length - written);
            ShowMessageBox(e.m_cause == CFileException::diskFull ? "磁盘已满!" : "文件读写错误!");
            return 0;
        }
        if (got == 0)
        {
            // The file shrank while it was copied: the block still holds the length it announced.
            WriteZeros(ar, length - written);
            ShowMessageBox("文件读写错误!");
            return 0;
        }
        ar.Write(buffer.data(), got);
        written += got;
    }
    return 1;
}

int WriteStreamToArchive(const CString& streamName, int withLength, CompoundStorage* storage, CArchive& ar)
{
    std::unique_ptr<StorageStream> stream = storage ? storage->OpenStream(streamName) : nullptr;
    if (!stream || stream->GetSize() > std::numeric_limits<UINT>::max())
    {
        if (withLength)
            ar << UINT(0);
        return 0;
    }
    const ULONGLONG size = stream->GetSize();
    if (withLength)
        ar << static_cast<UINT>(size);
    std::vector<char> buffer(static_cast<size_t>(std::min<ULONGLONG>(size, CopyChunk)));
    ULONGLONG written = 0;
    while (written < size)
    {
        const ULONG got =
            stream->Read(buffer.data(), static_cast<ULONG>(std::min<ULONGLONG>(size - written, CopyChunk)));
        if (got == 0)
        {
            // The storage failed part way: the block still holds the length it announced.
            if (withLength)
                WriteZeros(ar, size - written);
            return 0;
        }
        ar.Write(buffer.data(), got);
        written += got;
    }
    return 1;
}

int WriteBitmapToArchive(CArchive& ar, const Gdiplus::Bitmap* bitmap, const char* mimeType)
{
    // The picture is encoded in memory; the block is written only once its length is known.
    Gdiplus::CLSID encoder;
    std::vector<BYTE> bytes;
    if (!bitmap || GetEncoderClsid(mimeType, &encoder) < 0 || bitmap->Save(bytes, &encoder) != Gdiplus::Ok ||
        bytes.empty() || bytes.size() > std::numeric_limits<UINT>::max())
    {
        ar << UINT(0);
        return 0;
    }
    ar << static_cast<UINT>(bytes.size());
    ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return 1;
}

int GetEncoderClsid(const char* mimeType, Gdiplus::CLSID* clsid)
{
    if (!mimeType || !clsid)
        return -1;
    return Gdiplus::FindEncoderByMimeType(mimeType, clsid);
}

CString FileNameFromPath(const CString& path)
{
    const int separator = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return separator < 0 ? path : path.Mid(separator + 1);
}

void RegisterTempCompoundFile(const CString& path, const CString& text, int number)
{
    // A refused temporary folder is empty: never fall back to a relative name.
    if (theEnvParam.TempFolder.IsEmpty())
        return;
    CString listPath;
    listPath.Format("%s~tempcompfile.~tdl", theEnvParam.TempFolder.GetString());

    CStringArray entries;
    CFile file;
    if (file.Open(listPath, CFile::modeRead | CFile::shareDenyWrite))
    {
        try
        {
            CArchive ar(&file, CArchive::load);
            entries.Serialize(ar);
        }
        catch (const CException&)
        {
            // A damaged list keeps what was read before the damage.
        }
        file.Abort();
    }

    CString entry;
    entry.Format("%s,%s,%d", path.GetString(), text.GetString(), number);
    bool replaced = false;
    for (CString& existing : entries)
    {
        if (existing.SpanExcluding(",") == path)
        {
            existing = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        entries.Add(entry);

    WriteSettingsFile(listPath, [&entries](CArchive& ar) { entries.Serialize(ar); });
}
