/*
 * Resolves a picture reference, a name with a store kind and a path mode, to a file, a storage
 * stream, a texture from the pack or a built-in bitmap. Loading a record with embedded bytes moves
 * them into the current document's storage and notes the new name in theEnvParam, so the document
 * must be set before its records are read. CollectResource and RenameResource let a caller gather
 * names and redirect them to streams. OpenBitmap relies on LocatePicture, which may unpack the
 * texture pack and rewrite the name.
 */
#include "Calendar/settings/CResImage.h"

#include "Calendar/settings/BuiltInBitmaps.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/DocumentStreams.h"
#include "Calendar/settings/RecordErrors.h"
#include "Calendar/settings/StreamName.h"
#include "platform/core/CFile.h"
#include "platform/core/CTime.h"
#include "platform/graphics/Bitmap.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"

IMPLEMENT_RUNTIME_CLASS(CResImage, CObject, 1)

namespace
{

// The document keeps ownership; the result is null without a current document or when its storage
// could not be created.
CompoundStorage* CurrentStorage()
{
    return theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->TempStorage.get() : nullptr;
}

std::unique_ptr<Gdiplus::Bitmap> OpenStreamBitmap(CompoundStorage* storage, const CString& name)
{
    std::unique_ptr<StorageStream> stream = storage ? storage->OpenStream(name) : nullptr;
    if (!stream)
        return nullptr;
    // The stream's bytes are read once and go to the decoder without another copy.
    const QByteArray data = stream->ReadAll();
    std::unique_ptr<Gdiplus::Bitmap> bitmap =
        Gdiplus::Bitmap::FromBytes(data.constData(), size_t(data.size()));
    // A bitmap with no flags counts as undecodable, so callers need to test for null alone.
    // OpenBitmap applies the same test to files.
    if (bitmap && bitmap->GetFlags() == 0)
        return nullptr;
    return bitmap;
}

// Stream names compare as the storage compares them; file paths exactly, because two files whose names
// differ only in case are two pictures here.
bool SameResourceName(const CString& a, const CString& b, int storeKind)
{
    return storeKind == STORE_STREAM ? SameStreamName(a, b) : a == b;
}

// Number 7 gives "texture_resource7". LocatePicture looks for the name that UnpackTextures stores,
// so both must build it here.
CString TextureStreamName(int number)
{
    CString name;
    name.Format("texture_resource%d", number);
    return name;
}

} // namespace

CResImage::~CResImage() = default;

void CResImage::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The mark comes first because the reader chooses the layout by it. This form holds the
        // reference alone, without picture bytes.
        ar << CString("ver3") << Name << ResType << PathMode << StoreKind;
        return;
    }

    try
    {
        CString first;
        ar >> first;
        if (first == "ver3")
        {
            ar >> Name >> ResType >> PathMode >> StoreKind;
            return;
        }

        int embedded = 0;
        // Preset because "ver1" and the form without a mark carry no store kind.
        StoreKind = STORE_FILE;
        if (first == "ver2")
            ar >> Name >> ResType >> PathMode >> StoreKind >> embedded;
        else if (first == "ver1")
            ar >> Name >> ResType >> PathMode >> embedded;
        else
        {
            // Without a known mark, the first string is already the picture's name, and picture
            // bytes are taken to follow.
            Name = first;
            ar >> ResType >> PathMode;
            embedded = 1;
        }

        // An empty name, a library name and a built-in bitmap need no stream, so they keep the
        // reference as read.
        if (Name.IsEmpty() || PathMode == 1 || StoreKind == STORE_RESOURCE)
            return;

        CompoundStorage* storage = CurrentStorage();
        if (embedded)
        {
            // Kept for the rename map, because Name is replaced next: a picture from a file gets
            // twelve time digits and ".jpg" as its wanted name, a stream asks for its own name
            // again.
            const CString oldName = Name;
            // A stream name that the storage already holds gets a free one, so the copy never replaces
            // another picture; the rename map leads later records to it.
            Name = MakeUniqueStreamName(storage, StoreKind == STORE_FILE
                                                     ? CTime::GetCurrentTime().Format("%y%m%d%H%M%S") + ".jpg"
                                                     : Name);
            theEnvParam.SetStreamRename(Name, oldName);
            ReadArchiveToStream(Name, storage, ar);
        }
        else
        {
            // This record brings no bytes; if an embedded one was stored under another name, the
            // map gives that name. Without an entry the name stays as read.
            const CString renamed = theEnvParam.GetRenamedStreamName(Name);
            if (!renamed.IsEmpty())
                Name = renamed;
        }
        // Both branches end as a stream reference, so the next save writes the form without
        // embedded bytes.
        StoreKind = STORE_STREAM;
    }
    catch (const CFileException& e)
    {
        EndLoadAfterMessage(e.m_cause == CFileException::diskFull ? "硬盘空间不足!"
                                                                  : "文件格式出错，请确认后再试。");
    }
    catch (const CArchiveException& e)
    {
        EndLoadAfterMessage(e.m_cause != CArchiveException::none ? "资源格式错误!" : "");
    }
}

void CResImage::CollectResource(CStringArray& names, CUIntArray& kinds) const
{
    if (Name.IsEmpty() || PathMode == 1)
        return;
    for (int i = 0; i < names.GetSize(); ++i)
    {
        // The storage's name rules apply when both entries are streams. In a mixed pair the names
        // are compared exactly, and identical text counts as already collected.
        const bool bothStreams = StoreKind == STORE_STREAM && i < kinds.GetSize() && kinds[i] == STORE_STREAM;
        if (SameResourceName(names[i], Name, bothStreams ? STORE_STREAM : STORE_FILE))
            return;
    }
    // Name and kind are added together so that one index describes the same picture in both
    // arrays.
    names.Add(Name);
    kinds.Add(static_cast<UINT>(StoreKind));
}

void CResImage::RenameResource(const CStringArray& oldNames, const CStringArray& newNames)
{
    if (Name.IsEmpty() || PathMode == 1)
        return;
    for (int i = 0; i < oldNames.GetSize(); ++i)
    {
        // A missing or empty new name means no replacement, and the search goes on to later
        // entries.
        if (i < newNames.GetSize() && !newNames[i].IsEmpty() &&
            SameResourceName(oldNames[i], Name, StoreKind))
        {
            Name = newNames[i];
            StoreKind = STORE_STREAM;
            // Stopping at the first match prevents a chain: with A to B and B to C in the lists, a
            // reference to A ends as B.
            return;
        }
    }
}

void CResImage::MakeLibraryNameRelative(const CString& folder)
{
    // Only a name that starts with the folder is inside it; the folder text elsewhere in a name means
    // nothing.
    if (PathMode != 1 || Name.IsEmpty() || folder.IsEmpty() || Name.GetLength() < folder.GetLength())
        return;
    // The folder should end in its separator: "pics/" turns "pics/a.jpg" into "a.jpg", while
    // "pics" would leave "/a.jpg".
    if (Name.Left(folder.GetLength()) == folder)
        Name = Name.Mid(folder.GetLength());
}

std::unique_ptr<Gdiplus::Bitmap> CResImage::OpenBitmap(CompoundStorage* storage, const CString& folder)
{
    // For this kind PathMode holds the bitmap's number in its low 16 bits, not a path mode. It is
    // handled first because LocatePicture rejects the kind.
    if (StoreKind == STORE_RESOURCE)
    {
        const QImage image = LoadBuiltInBitmap(LOWORD(static_cast<DWORD>(PathMode)));
        if (image.isNull())
            return nullptr;
        return std::make_unique<Gdiplus::Bitmap>(image);
    }
    CString location;
    int store = 0;
    if (!LocatePicture(storage, folder, location, store))
        return nullptr;
    if (store == STORE_STREAM)
        return OpenStreamBitmap(storage, location);
    std::unique_ptr<Gdiplus::Bitmap> bitmap = Gdiplus::Bitmap::FromFile(location);
    if (bitmap && bitmap->GetFlags() == 0)
        return nullptr;
    return bitmap;
}

BOOL CResImage::LocatePicture(CompoundStorage* storage, const CString& folder, CString& location, int& store)
{
    switch (StoreKind)
    {
    case STORE_FILE:
        // A library name comes from a document: it is mapped into the resource folder and never leaves it.
        location = PathMode == 1 ? MapNameIntoFolder(folder, Name) : Name;
        store = STORE_FILE;
        return !location.IsEmpty();
    case STORE_STREAM:
        // Success means that a place is known, not that the stream exists; OpenBitmap finds that
        // out when it opens it.
        location = Name;
        store = STORE_STREAM;
        return TRUE;
    case STORE_TEXTURE:
        // The name is derived from ResType on each call, replacing what Name held.
        Name = TextureStreamName(ResType);
        // The pack is unpacked when the wanted stream is missing, which stores its other textures
        // too. TRUE is returned even if that brings nothing.
        if (!StreamExists(storage, Name))
            UnpackTextures(storage, folder + "texture.pak");
        location = Name;
        store = STORE_STREAM;
        return TRUE;
    default:
        return FALSE;
    }
}

void UnpackTextures(CompoundStorage* storage, const CString& packPath)
{
    CFile pack;
    // A missing storage or pack is passed over silently; messages are kept for a pack that opens
    // but cannot be read.
    if (!storage || !pack.Open(packPath, CFile::modeRead | CFile::shareDenyWrite))
        return;
    try
    {
        CArchive ar(&pack, CArchive::load);
        int count = 0;
        // The pack is a count followed by pairs of number text and stream bytes. A count of 0 or
        // less unpacks nothing, and textures stored before an error stay.
        ar >> count;
        for (int i = 0; i < count; ++i)
        {
            CString numberText;
            ar >> numberText;
            ReadArchiveToStream(TextureStreamName(std::atoi(numberText)), storage, ar);
        }
    }
    catch (const CFileException&)
    {
        ShowMessageBox("纹理文件出错！");
    }
    catch (const CArchiveException&)
    {
        ShowMessageBox("纹理文件格式出错！");
    }
    // Reached after success and after either message. The archive's scope has ended by then, so it
    // no longer uses the file.
    pack.Abort();
}
