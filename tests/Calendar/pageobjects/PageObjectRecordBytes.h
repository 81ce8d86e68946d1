#pragma once
// Page-object records written byte by byte from the format description, in every layout a document may
// hold: the current one ("ver19"), the tagged older ones and the untagged oldest one.

#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "tests/Calendar/outlines/OutlineTestSupport.h"
#include "tests/Calendar/settings/ArchiveBytes.h"

#include <cstdint>
#include <vector>

namespace PageObjectTest
{

using Bytes = std::vector<std::uint8_t>;

inline ArchiveBytes& Double(ArchiveBytes& b, double v)
{
    return b.Raw(&v, 8);
}

using OutlineTest::Store;

// A picture-reference record in its current form.
inline ArchiveBytes ResRecord(const CString& name = "", int resType = 3, int pathMode = 1, int storeKind = 1)
{
    ArchiveBytes b;
    b.Str("ver3").Str(name).Int(resType).Int(pathMode).Int(storeKind);
    return b;
}

// The values a record carries; every one differs from the default.
struct RecordFields
{
    CString ResName1 = "mask.png";
    CString ResName2 = "";
    CString PictureName = "photo.png";
    float SourceWidth = 11, SourceHeight = 12;
    RectF Frame{1, 2, 3, 4};
    RectF CropRect{5, 6, 7, 8};
    RectF CropBase{9, 10, 11, 12};
    float BitmapWidth = 13, BitmapHeight = 14;
    double Angle = 15.5, SkewX = 16.5, SkewY = 17.5, SkewBase = 18.5, SkewZ = 19.5;
    float PictureScale = 2.0f;
    int Transparency = 21, BackdropFlag = 22, ModelAreaIndex = 23, Kind = KIND_SHAPEIMAGE, Deleted = 1,
        FlipFlags = 2, StyleFlag = 24, Spare1 = 25, PageSide = 2, LayerKey = 26, PicStore = 2;
    CString Memo = "memo";
    int QuarterTurns = 3, ShapeId = 700, ClipMode = 4;
    // Legacy records: the embedded-picture word and the picture's bytes (written when not empty).
    int Embedded = 0;
    Bytes Picture;
    // The two object arrays as the archive writes them (an empty pair by default).
    Bytes Arrays = {0, 0, 0, 0};
};

// The styles and outline elements of a record: one style, one polyline.
inline Bytes SampleArrays()
{
    return Store(
        [](CArchive& ar)
        {
            COwnedObArray<CFontstyle> styles;
            auto style = std::make_unique<CFontstyle>();
            style->FillColor = 0x445566;
            styles.Add(std::move(style));
            COwnedObArray<CFontElement> elements;
            const PointF points[] = {{0, 0}, {300, 150}};
            elements.Add(std::make_unique<CFontPolyline>(points, 2));
            styles.Serialize(ar);
            elements.Serialize(ar);
        });
}

// The record of the version (0 = untagged) under the class schema (which matters only before version 7).
inline ArchiveBytes BuildRecord(int version, int schema, const RecordFields& f)
{
    ArchiveBytes b;
    b.Append(ResRecord(f.ResName1, 3, 2, 2)).Append(ResRecord(f.ResName2));
    if (version == 0)
        b.Str(f.PictureName);
    else
    {
        CString tag;
        tag.Format("ver%d", version);
        b.Str(tag);
    }
    auto floats16 = [&]
    {
        b.Float(f.SourceWidth).Float(f.SourceHeight);
        b.Float(f.Frame.X).Float(f.Frame.Y).Float(f.Frame.Width).Float(f.Frame.Height);
        b.Float(f.CropRect.X).Float(f.CropRect.Y).Float(f.CropRect.Width).Float(f.CropRect.Height);
        b.Float(f.CropBase.X).Float(f.CropBase.Y).Float(f.CropBase.Width).Float(f.CropBase.Height);
        b.Float(f.BitmapWidth).Float(f.BitmapHeight);
    };
    if (version >= 12)
    {
        b.Str(f.PictureName);
        floats16();
        Double(b, f.Angle);
        if (version >= 13)
        {
            Double(b, f.SkewX);
            Double(b, f.SkewY);
            Double(b, f.SkewBase);
            Double(b, f.SkewZ);
        }
        b.Float(f.PictureScale);
        b.Int(f.Transparency)
            .Int(f.BackdropFlag)
            .Int(f.ModelAreaIndex)
            .Int(f.Kind)
            .Int(f.Deleted)
            .Int(f.FlipFlags);
        b.Int(f.StyleFlag).Int(f.Spare1).Int(f.PageSide).Int(f.LayerKey).Int(f.PicStore);
        b.Str(f.Memo).Int(f.QuarterTurns).Int(f.ShapeId);
        if (version >= 16)
            b.Int(f.ClipMode);
        b.Raw(f.Arrays.data(), f.Arrays.size());
        return b;
    }

    if (version != 0)
        b.Str(f.PictureName);
    floats16();
    Double(b, f.Angle);
    b.Float(f.PictureScale).Int(f.Embedded).Int(f.Transparency).Int(f.BackdropFlag);
    b.Int(f.ModelAreaIndex).Int(f.Kind).Int(f.Deleted).Int(f.FlipFlags);
    if (version < 10)
        b.Int(-77).Float(-7.5f); // read and dropped
    else
        b.Int(f.StyleFlag);
    if (version < 7)
    {
        // A schema no older writer used carries none of these words.
        const bool knownSchema = schema >= 1 && schema <= 7;
        if (knownSchema && schema >= 3)
            b.Int(f.Spare1);
        if (knownSchema && schema >= 4)
            b.Int(f.PageSide);
        if (knownSchema && schema >= 5)
            b.Int(f.LayerKey);
        if (schema == 7)
            b.Int(f.PicStore);
    }
    else if (version == 10)
        b.Int(f.Spare1).Int(f.PageSide).Int(f.LayerKey).Int(f.PicStore).Int(f.QuarterTurns).Int(f.ShapeId);
    else
    {
        b.Int(f.Spare1).Int(f.PageSide).Int(f.LayerKey).Int(f.PicStore).Str(f.Memo);
        if (version >= 8)
            b.Int(f.QuarterTurns);
        if (version >= 9)
            b.Int(f.ShapeId);
    }
    if (!f.Picture.empty())
        b.UInt(static_cast<std::uint32_t>(f.Picture.size())).Raw(f.Picture.data(), f.Picture.size());
    if (version >= 9)
        b.Raw(f.Arrays.data(), f.Arrays.size());
    return b;
}

constexpr std::int32_t Sentinel = 0x5EADBEEF;

// Reads the record as an object array would (the class schema handed over with the class tag) and
// returns the word that follows it, proving the reader stopped where the record ends.
inline std::int32_t LoadRecord(CRendImage& object, const Bytes& bytes, UINT schema)
{
    Bytes withSentinel = bytes;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&Sentinel);
    withSentinel.insert(withSentinel.end(), p, p + 4);
    CMemFile file(withSentinel);
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(schema);
    object.Serialize(ar);
    std::int32_t next = 0;
    ar >> next;
    return next;
}

} // namespace PageObjectTest
