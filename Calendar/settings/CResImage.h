#pragma once
// CResImage: a reference to a picture by name, library resource type and storage kind. Page objects,
// texture fills and page backgrounds hold one instead of pixels; OpenBitmap turns it into a bitmap.

#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"

#include <memory>

class CompoundStorage;
namespace Gdiplus
{
class Bitmap;
}

// Where the picture lives (StoreKind).
constexpr int STORE_FILE = 1;     // a file: Name, or the resource folder + Name when PathMode is 1
constexpr int STORE_STREAM = 2;   // the stream Name of the document's temporary storage
constexpr int STORE_RESOURCE = 3; // the program's own bitmap whose id is the low word of PathMode
constexpr int STORE_TEXTURE = 4;  // built-in texture number ResType, unpacked from "texture.pak"

// Library resource types (ResType).
constexpr int RES_ILLUS = 2;
constexpr int RES_MASK = 3;
constexpr int RES_BACKGROUND = 4;
constexpr int RES_TEMPLATE = 6;
constexpr int RES_BOUNDARY = 8;
constexpr int RES_PTEMPLATE = 9;

class CResImage : public CObject
{
    DECLARE_RUNTIME_CLASS(CResImage)

public:
    CResImage() = default;
    CResImage(const CResImage&) = default;
    CResImage& operator=(const CResImage&) = default;
    ~CResImage() override;

    // Writes the current record ("ver3"); reads it and the three older forms, moving pictures that older
    // records carried inline into streams of the current document's storage. A record that fails to
    // read shows its message once, sets theEnvParam.LoadError and raises CArchiveException with the cause
    // none, which ends the enclosing reading without a second message. Errors while storing pass on.
    void Serialize(CArchive& ar) override;

    // Adds the name and storage kind of a picture the document must embed (not a library picture).
    void CollectResource(CStringArray& names, CUIntArray& kinds) const;
    // Follows a rename made while the document's pictures were copied into its storage.
    void RenameResource(const CStringArray& oldNames, const CStringArray& newNames);
    // A library name that starts with the resource folder becomes relative to it again.
    void MakeLibraryNameRelative(const CString& folder);
    // A new bitmap of the picture, or null when it cannot be opened or decoded. storage is the document's
    // temporary storage, folder the resource folder (the program folder, which holds "texture.pak").
    std::unique_ptr<Gdiplus::Bitmap> OpenBitmap(CompoundStorage* storage, const CString& folder);
    // Where the picture's bytes lie, for reading them without opening a bitmap: a file path (store
    // STORE_FILE) or a stream of storage (store STORE_STREAM). A built-in texture takes its stream name
    // and the pack is unpacked first when the stream is missing, as with OpenBitmap. FALSE for a bitmap
    // built into the program, a kind not known, or a file reference without a name.
    BOOL LocatePicture(CompoundStorage* storage, const CString& folder, CString& location, int& store);

    CString Name;
    int ResType = RES_MASK;
    int StoreKind = STORE_FILE;
    int PathMode = 1;
};

// Unpacks every texture of the pack at packPath into the streams "texture_resource" + number of the
// storage. Messages for a damaged pack; textures unpacked before the damage stay.
void UnpackTextures(CompoundStorage* storage, const CString& packPath);
