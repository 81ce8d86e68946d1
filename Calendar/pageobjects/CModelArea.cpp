/*
 * Stores, loads and copies one model area and carries the document's resource operations to the
 * pictures it refers to. Serialize writes a single layout but reads five, with the schema number
 * deciding which fields a record holds. Clone rebuilds the owned arrays element by element. The
 * three resource methods visit both resource images and the style textures, and do nothing while
 * Locked is set.
 */
#include "Calendar/pageobjects/CModelArea.h"

#include "Calendar/settings/RecordErrors.h"
#include "platform/graphics/Bitmap.h"

// The 5 is stored with the object and has to match what the storing branch writes. A new field
// needs a higher number here, a wider range check in Serialize and a condition around its read.
IMPLEMENT_RUNTIME_CLASS(CModelArea, CObject, VERSIONABLE_SCHEMA | 5)

namespace
{
// The message of a model-area record that cannot be read.
constexpr const char* FormatMessage = "文件格式错误!";
} // namespace

CModelArea::CModelArea() = default;
// Defined here because the header only forward-declares Gdiplus::Bitmap, and deleting CacheBitmap
// needs the complete type.
CModelArea::~CModelArea() = default;

void CModelArea::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << Frame.X << Frame.Y << Frame.Width << Frame.Height;
        ar << Angle << Skew1 << Skew2 << Skew3 << Skew4;
        ar << AreaType << AreaSide << OffsetX << OffsetY;
        // Param3 is stored before Param2 in every schema.
        ar << Param1 << Param3 << Param2 << Option << Locked;
        Styles.Serialize(ar);
        OutlineElements.Serialize(ar);
        ResImage2.Serialize(ar);
        ResImage1.Serialize(ar);
        return;
    }

    const UINT schema = ar.GetObjectSchema();
    try
    {
        // Thrown inside the try block, so an unknown schema takes the same path as a damaged
        // record.
        if (schema < 1 || schema > 5)
            ThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        ar >> Frame.X >> Frame.Y >> Frame.Width >> Frame.Height;
        ar >> Angle;
        // Fields an older schema lacks keep the values they had: a new area read from schema 2 has
        // zero skews, Option 0 and Locked FALSE.
        if (schema == 5)
            ar >> Skew1 >> Skew2 >> Skew3 >> Skew4;
        ar >> AreaType >> AreaSide >> OffsetX >> OffsetY;
        ar >> Param1 >> Param3 >> Param2;
        if (schema >= 3)
            ar >> Option;
        if (schema >= 4)
            ar >> Locked;
        if (schema >= 2)
        {
            ReadObjectArray(Styles, ar, FormatMessage);
            ReadObjectArray(OutlineElements, ar, FormatMessage);
        }
        ResImage2.Serialize(ar);
        ResImage1.Serialize(ar);
    }
    catch (const CFileException& e)
    {
        EndLoadAfterMessage(e.m_cause == CFileException::diskFull ? "硬盘空间不足!"
                                                                  : "文件格式出错，请确认后再试。");
    }
    catch (const CArchiveException& e)
    {
        // The cause none marks an error that a nested record has already reported.
        EndLoadAfterMessage(e.m_cause != CArchiveException::none ? FormatMessage : "");
    }
}

std::unique_ptr<CModelArea> CModelArea::Clone() const
{
    auto copy = std::make_unique<CModelArea>();
    copy->Param1 = Param1;
    copy->Param2 = Param2;
    copy->Param3 = Param3;
    copy->Frame = Frame;
    copy->Angle = Angle;
    copy->Skew1 = Skew1;
    copy->Skew2 = Skew2;
    copy->Skew3 = Skew3;
    copy->Skew4 = Skew4;
    copy->OffsetX = OffsetX;
    copy->OffsetY = OffsetY;
    copy->AreaType = AreaType;
    copy->AreaSide = AreaSide;
    copy->Option = Option;
    copy->Locked = Locked;
    copy->ResImage1 = ResImage1;
    copy->ResImage2 = ResImage2;
    // Null entries are copied as null, so an index means the same element in both areas.
    for (const auto& element : OutlineElements)
        copy->OutlineElements.Add(element ? element->Clone() : nullptr);
    for (const auto& style : Styles)
        copy->Styles.Add(style ? style->Clone() : nullptr);
    if (CacheBitmap)
        copy->CacheBitmap = CacheBitmap->Clone();
    return copy;
}

void CModelArea::CollectResources(CStringArray& names, CUIntArray& storeKinds) const
{
    if (Locked)
        return;
    ResImage1.CollectResource(names, storeKinds);
    ResImage2.CollectResource(names, storeKinds);
    for (const auto& style : Styles)
        if (style)
            style->Texture.CollectResource(names, storeKinds);
}

void CModelArea::RenameResources(const CStringArray& oldNames, const CStringArray& newNames)
{
    if (Locked)
        return;
    ResImage1.RenameResource(oldNames, newNames);
    ResImage2.RenameResource(oldNames, newNames);
    for (const auto& style : Styles)
        if (style)
            style->Texture.RenameResource(oldNames, newNames);
}

void CModelArea::MakeLibraryNamesRelative(const CString& folder)
{
    if (Locked)
        return;
    ResImage1.MakeLibraryNameRelative(folder);
    ResImage2.MakeLibraryNameRelative(folder);
    for (const auto& style : Styles)
        if (style)
            style->Texture.MakeLibraryNameRelative(folder);
}
