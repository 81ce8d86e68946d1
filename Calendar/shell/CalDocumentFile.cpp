#include "Calendar/shell/CalDocumentFile.h"

#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/DocumentStreams.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/core/CTime.h"
#include "platform/core/FileReplacement.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/MessageBox.h"
#include "platform/system/ProcessMemory.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace
{

constexpr char DiskFullText[] = "硬盘空间不足!";
constexpr char FileErrorText[] = "文件格式出错，请确认后再试。";
constexpr char FormatErrorText[] = "文件格式错误!";
constexpr char CannotOpenText[] = "无法打开文件：%s";
constexpr char CannotSaveText[] = "无法保存文件：%s";
constexpr char LostPicturesText[] = "有%d张照片无法读取，保存后这些照片将丢失。是否仍然保存?";

void ShowFormatted(const char* format, const CString& path)
{
    CString text;
    text.Format(format, path.GetString());
    ShowMessageBox(text, MB_OK | MB_ICONERROR);
}

// The message of a failed read or write, by cause. An archive error without a cause comes from a nested
// reader that has shown its own message already.
void ShowFailure(const CException& e)
{
    if (const auto* file = dynamic_cast<const CFileException*>(&e))
        ShowMessageBox(file->m_cause == CFileException::diskFull ? DiskFullText : FileErrorText,
                       MB_OK | MB_ICONERROR);
    else if (const auto* archive = dynamic_cast<const CArchiveException*>(&e);
             !archive || archive->m_cause != CArchiveException::none)
        ShowMessageBox(FormatErrorText, MB_OK | MB_ICONERROR);
}

// The whole file when it fits a resource entry, else nothing.
bool ReadWholeFile(const CString& path, std::vector<BYTE>& bytes)
{
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try
    {
        const ULONGLONG length = file.GetLength();
        if (length > std::numeric_limits<UINT>::max())
            return false;
        bytes.resize(static_cast<size_t>(length));
        size_t got = 0;
        while (got < bytes.size())
        {
            const UINT n = file.Read(bytes.data() + got, static_cast<UINT>(bytes.size() - got));
            if (n == 0)
                return false;
            got += n;
        }
        return true;
    }
    catch (const CFileException&)
    {
        return false;
    }
}

// A picture the designer decodes: tried at its smallest level, which holds little whatever its size.
bool DecodesAsPicture(const std::vector<BYTE>& bytes)
{
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<qsizetype>::max()))
        return false;
    constexpr int SmallestLevel = 1 << 20;
    return !Gdiplus::DecodePictureLevel(
                QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                SmallestLevel)
                .isNull();
}

void WriteThumbnail(CArchive& ar, const PageRenderer& render)
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    if (render)
        bitmap = render(ThumbnailSize, ThumbnailSize);
    if (!bitmap || bitmap->Image().isNull())
    {
        bitmap =
            std::make_unique<Gdiplus::Bitmap>(ThumbnailSize, ThumbnailSize, Gdiplus::PixelFormat24bppRGB);
        bitmap->ClearTo(Gdiplus::Color(0, 0, 0));
    }
    WriteBitmapToArchive(ar, bitmap.get(), "image/jpeg");
}

// The stream name a resource entry gets in the document's storage before it is made unique.
CString LoadedStreamName(const CString& storedName, int kind)
{
    if (kind == CalResourceFile)
        return CTime::GetCurrentTime().Format("%y%m%d%H%M%S") + ".jpg";
    return storedName;
}

// What a load changes in the document, put back when it fails.
class LoadTransaction
{
public:
    explicit LoadTransaction(DesignerDocument& doc) : m_doc(doc)
    {
        if (doc.TempStorage)
            for (const CString& name : doc.TempStorage->EnumElements())
                m_streamsBefore.push_back(StreamKey(name));
        std::sort(m_streamsBefore.begin(), m_streamsBefore.end());
        m_keptAlbum = std::move(doc.Album);
        doc.Album = MakeAlbumData();
    }
    ~LoadTransaction()
    {
        if (!m_committed)
            RollBack();
    }
    LoadTransaction(const LoadTransaction&) = delete;
    LoadTransaction& operator=(const LoadTransaction&) = delete;

    void Commit() { m_committed = true; }

private:
    static std::string StreamKey(const CString& name)
    {
        std::string key = name.GetString();
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return key;
    }
    void RollBack()
    {
        m_doc.Album = std::move(m_keptAlbum);
        if (!m_doc.TempStorage)
            return;
        for (const CString& name : m_doc.TempStorage->EnumElements())
            if (!std::binary_search(m_streamsBefore.begin(), m_streamsBefore.end(), StreamKey(name)))
                m_doc.TempStorage->DestroyElement(name);
    }

    DesignerDocument& m_doc;
    std::vector<std::string> m_streamsBefore;
    std::unique_ptr<CAlbumData, AlbumDeleter> m_keptAlbum;
    bool m_committed = false;
};

// The local path a save writes: symbolic links are followed to the file they name, whether it exists
// or not, so that a link stays a link. Empty when the links never end.
std::string ResolveTarget(const CString& path)
{
    std::string local = CFile::LocalPath(path.GetString());
    // As many links as the system itself follows in one path.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat st = {};
        if (::lstat(local.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return local;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(local.c_str(), link.data(), link.size());
        if (length <= 0 || length >= PATH_MAX)
            return std::string();
        link.resize(static_cast<size_t>(length));
        if (link.front() != '/')
        {
            const std::string::size_type slash = local.rfind('/');
            link = (slash == std::string::npos ? std::string() : local.substr(0, slash + 1)) + link;
        }
        local = link;
    }
    return std::string();
}

// The page readers and writers find the document through the settings object while it is read or
// written.
class CurrentDocumentScope
{
public:
    explicit CurrentDocumentScope(DesignerDocument& doc) : m_saved(theEnvParam.CurrentDocument)
    {
        theEnvParam.CurrentDocument = &doc;
    }
    ~CurrentDocumentScope() { theEnvParam.CurrentDocument = m_saved; }
    CurrentDocumentScope(const CurrentDocumentScope&) = delete;
    CurrentDocumentScope& operator=(const CurrentDocumentScope&) = delete;

private:
    DesignerDocument* m_saved;
};

// Every page object of the album that can show a picture: the current state of each page, template
// objects and the members of groups included.
void CollectShownObjects(CRendImage* object, std::vector<CRendImage*>& objects)
{
    if (!object)
        return;
    objects.push_back(object);
    if (auto* group = dynamic_cast<CBlockImage*>(object))
        for (const auto& member : group->Members)
            if (member)
                CollectShownObjects(member->Child.get(), objects);
}

std::vector<CRendImage*> AlbumObjects(const CAlbumData& album)
{
    std::vector<CRendImage*> objects;
    for (const auto& history : album.PageHistories)
    {
        if (!history || history->GetSize() == 0)
            continue;
        const CCanvasUndo* page = history->GetAt(history->GetSize() - 1);
        if (!page)
            continue;
        for (const auto& object : page->Elements)
            CollectShownObjects(object.get(), objects);
        for (const auto& object : page->TemplateObjects)
            CollectShownObjects(object.get(), objects);
    }
    return objects;
}

// The fields of a container into the document; on failure (after its message) the document is as it
// was.
bool ReadContainerFields(CArchive& ar, DesignerDocument& doc, int& formatNumber)
{
    LoadTransaction transaction(doc);
    try
    {
        CString formatId;
        std::int32_t number = 0;
        CString strings[std::extent_v<decltype(DesignerDocument::DocumentStrings)>];
        ar >> formatId >> number;
        for (CString& text : strings)
            ar >> text;
        if (formatId != CalFormatId)
        {
            ShowMessageBox(FormatErrorText, MB_OK | MB_ICONERROR);
            return false;
        }

        UINT thumbnailLength = 0;
        ar >> thumbnailLength;
        ar.CheckAvailable(thumbnailLength);
        std::vector<BYTE> thumbnail(thumbnailLength);
        ar.ReadExact(thumbnail.data(), thumbnail.size());

        doc.Album->Serialize(ar);
        // A read that stopped inside the album (a file cut short, a damaged header or page) has shown its
        // message; the resource list lies somewhere after the unread rest of the album and cannot be
        // found, so nothing of the file is taken.
        if (!doc.Album->ReadToEnd())
            return false;

        // The pictures are read after an album whose pages flagged damage too: a partial album keeps them.
        std::int32_t count = 0;
        ar >> count;
        // An entry holds at least an empty name, its kind and its length.
        if (count < 0)
            ThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        ar.CheckAvailable(static_cast<ULONGLONG>(count), 1 + 4 + 4);
        CStringArray oldNames;
        CStringArray newNames;
        for (std::int32_t i = 0; i < count; ++i)
        {
            CString name;
            std::int32_t kind = 0;
            ar >> name >> kind;
            const CString streamName =
                MakeUniqueStreamName(doc.TempStorage.get(), LoadedStreamName(name, kind));
            // The byte count is checked against what remains of the file before the stream is made.
            ReadArchiveToStream(streamName, doc.TempStorage.get(), ar);
            oldNames.Add(name);
            newNames.Add(streamName == name ? CString() : streamName);
        }
        doc.Album->RenameResources(oldNames, newNames);

        if (doc.TempStorage)
            if (std::unique_ptr<StorageStream> stream =
                    doc.TempStorage->CreateStream(ThumbnailStreamName, CompoundStorage::CreateOrReplace))
                if (!thumbnail.empty())
                    stream->Write(thumbnail.data(), static_cast<ULONG>(thumbnail.size()));

        std::copy(std::begin(strings), std::end(strings), std::begin(doc.DocumentStrings));
        formatNumber = number;
        transaction.Commit();
        return true;
    }
    catch (const CException& e)
    {
        ShowFailure(e);
    }
    catch (const std::bad_alloc&)
    {
        ShowMessageBox(FileErrorText, MB_OK | MB_ICONERROR);
    }
    return false;
}

} // namespace

int WriteCalContainer(CArchive& ar, DesignerDocument& doc, int& formatNumber, const PageRenderer& render)
{
    CurrentDocumentScope scope(doc);
    CStringArray names;
    CUIntArray kinds;
    if (doc.Album)
        doc.Album->CollectResources(names, kinds);
    formatNumber = CalFormatNumber;

    ar << CString(CalFormatId) << formatNumber;
    for (const CString& text : doc.DocumentStrings)
        ar << text;
    WriteThumbnail(ar, render);
    if (doc.Album)
        doc.Album->Serialize(ar);

    // The count is known only once every file on disk has been read and checked: it is written last, over
    // a placeholder, so that no picture is read twice.
    ar.Flush();
    CFile* file = ar.GetFile();
    const ULONGLONG countPosition = file->GetPosition();
    ar << std::int32_t(0);
    std::int32_t written = 0;
    int unreadable = 0;
    std::vector<BYTE> bytes;
    for (int i = 0; i < names.GetSize(); ++i)
    {
        const int kind = i < kinds.GetSize() ? static_cast<int>(kinds[i]) : CalResourceStream;
        if (kind == CalResourceFile)
        {
            // A file named by a document from elsewhere may be any file of this machine: only a picture
            // is embedded, anything else keeps its reference and never enters the file.
            bytes.clear();
            if (!ReadWholeFile(names[i], bytes) || !DecodesAsPicture(bytes))
                continue;
            ar << names[i] << std::int32_t(kind) << static_cast<UINT>(bytes.size());
            ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        }
        else
        {
            ar << names[i] << std::int32_t(kind);
            if (!WriteStreamToArchive(names[i], 1, doc.TempStorage.get(), ar))
                ++unreadable;
        }
        ++written;
    }
    ar.Flush();
    const ULONGLONG end = file->GetPosition();
    file->Seek(static_cast<LONGLONG>(countPosition), CFile::begin);
    file->Write(&written, sizeof written);
    file->Seek(static_cast<LONGLONG>(end), CFile::begin);
    return unreadable;
}

CalLoadResult ReadCalContainer(CArchive& ar, DesignerDocument& doc, int& formatNumber)
{
    CurrentDocumentScope scope(doc);
    theEnvParam.LoadError = 0;
    theEnvParam.ClearStreamRenames();
    if (!ReadContainerFields(ar, doc, formatNumber))
        return CalLoadResult::Failed;
    // Pictures whose file or stream cannot be read are told about once here, with the load; painting
    // them later only shows their empty frames.
    const std::vector<CRendImage*> objects = AlbumObjects(*doc.Album);
    ReportUnreadablePictures(objects.data(), static_cast<int>(objects.size()));
    // An album read to its end whose pages flagged damage: what was read is open, with its pictures.
    return theEnvParam.LoadError ? CalLoadResult::Partial : CalLoadResult::Loaded;
}

BOOL SaveCalFile(const CString& path, DesignerDocument& doc, int& formatNumber, const PageRenderer& render)
{
    // A save passes through tens of megabytes (page copies, output-scale renders, the archive); whatever
    // way it ends, the memory they leave free goes back to the system instead of staying in the process.
    const FreeMemoryReturnedAtEnd returnFreeMemory;
    const std::string target = ResolveTarget(path);
    if (target.empty())
    {
        ShowFormatted(CannotSaveText, path);
        return FALSE;
    }
    const std::string::size_type slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    // A file without write permission for its owner is read-only and is never replaced, not even by a
    // user whom the system would let (root); nor is one this user may not write.
    struct stat old = {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && ((old.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0))
    {
        ShowFormatted(CannotSaveText, path);
        return FALSE;
    }

    // Hidden beside the target, so that the rename stays on one file system.
    std::string temporary;
    const int fd = CreateUniqueReplacementFile(
        AT_FDCWD, target.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." + name + ".", temporary);
    if (fd < 0)
    {
        ShowFormatted(CannotSaveText, path);
        return FALSE;
    }

    int savedNumber = formatNumber;
    bool written = false;
    int unreadable = 0;
    CFile file;
    file.AttachDescriptor(fd, path);
    try
    {
        CArchive ar(&file, CArchive::store);
        ar.m_strFileName = path;
        unreadable = WriteCalContainer(ar, doc, savedNumber, render);
        ar.Close();
        file.Flush();
        written = true;
    }
    catch (const CException& e)
    {
        ShowFailure(e);
    }
    catch (const std::bad_alloc&)
    {
        ShowMessageBox(FileErrorText, MB_OK | MB_ICONERROR);
    }
    if (written && unreadable > 0)
    {
        // Pictures that could not be read are in the new file as empty entries; the old file may still
        // hold them.
        CString question;
        question.Format(LostPicturesText, unreadable);
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        {
            file.Abort();
            ::unlink(temporary.c_str());
            return FALSE;
        }
    }
    if (written && ReplaceFileKeepingMode(file.DetachDescriptor(), AT_FDCWD, temporary, AT_FDCWD, target))
    {
        formatNumber = savedNumber;
        return TRUE;
    }
    file.Abort();
    ::unlink(temporary.c_str());
    if (written)
        ShowFormatted(CannotSaveText, path);
    return FALSE;
}

CalLoadResult OpenCalFile(const CString& path, DesignerDocument& doc, int& formatNumber)
{
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyWrite))
    {
        ShowCannotOpenMessage(path);
        return CalLoadResult::Failed;
    }
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = path;
    return ReadCalContainer(ar, doc, formatNumber);
}

void ShowCannotOpenMessage(const CString& path)
{
    ShowFormatted(CannotOpenText, path);
}

CString FileTitleFromPath(const CString& path)
{
    const CString name = FileNameFromPath(path);
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}
