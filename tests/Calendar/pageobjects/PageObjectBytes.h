#pragma once
// Page-object records written by hand from the format: the class tag, the base record in its layouts
// (tagged "ver12" to "ver19", the legacy layout of tags up to "ver11" and untagged records), so that the
// tails that follow it can be fed to the readers byte by byte.

#include "tests/Calendar/settings/StyleBytes.h"

// A picture reference as a default one writes it.
inline ArchiveBytes ResImageRecord()
{
    return ArchiveBytes().Str("ver3").Str("").Int(3).Int(1).Int(1);
}

inline ArchiveBytes Double(ArchiveBytes b, double v)
{
    return b.Raw(&v, sizeof v);
}

// The first tag of an object of a class not seen before in the archive.
inline ArchiveBytes NewClassTag(const char* className, std::uint16_t schema)
{
    ArchiveBytes b;
    b.Word(0xFFFF).Word(schema).Word(static_cast<std::uint16_t>(std::strlen(className)));
    return b.Raw(className, std::strlen(className));
}

struct BaseRecordValues
{
    int version = 19; // 0: untagged
    CString pictureName;
    RectF frame{10, 20, 300, 80};
    double angle = 30.0;
    std::int32_t kind = 10;
    CString memo = "memo";
    std::int32_t shapeId = 500;
    std::uint16_t styleCount = 0; // styles in the base record (versions 9 and later), default records
};

// The base record of a page object in the layout of its version (class schema 2 for the oldest ones).
inline ArchiveBytes BaseRecord(const BaseRecordValues& v)
{
    ArchiveBytes b;
    b.Append(ResImageRecord()).Append(ResImageRecord());
    CString tag;
    if (v.version > 0)
        tag.Format("ver%d", v.version);
    else
        tag = v.pictureName;
    b.Str(tag);
    auto floats = [&](std::initializer_list<float> values)
    {
        for (float f : values)
            b.Float(f);
    };
    if (v.version >= 12)
    {
        b.Str(v.pictureName);
        floats({0, 0, v.frame.X, v.frame.Y, v.frame.Width, v.frame.Height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        b = Double(b, v.angle);
        if (v.version >= 13)
            for (int i = 0; i < 4; ++i)
                b = Double(b, 0.0);
        b.Float(1.0f);
        b.Int(0).Int(0).Int(-1).Int(v.kind).Int(0).Int(0).Int(0).Int(-1).Int(1).Int(-1).Int(1);
        b.Str(v.memo);
        b.Int(0).Int(v.shapeId);
        if (v.version >= 16)
            b.Int(0);
    }
    else
    {
        if (v.version != 0)
            b.Str(v.pictureName);
        floats({0, 0, v.frame.X, v.frame.Y, v.frame.Width, v.frame.Height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        b = Double(b, v.angle);
        b.Float(1.0f);
        b.Int(0);        // no picture bytes
        b.Int(0).Int(0); // transparency, backdrop
        b.Int(-1).Int(v.kind).Int(0).Int(0);
        if (v.version < 10)
            b.Int(0).Float(0.0f);
        else
            b.Int(0); // style flag
        if (v.version >= 7)
        {
            b.Int(-1).Int(1).Int(-1).Int(1);
            if (v.version == 10)
                b.Int(0).Int(v.shapeId);
            else
            {
                b.Str(v.memo);
                if (v.version >= 8)
                    b.Int(0);
                if (v.version >= 9)
                    b.Int(v.shapeId);
            }
        }
    }
    if (v.version >= 9)
    {
        b.Word(v.styleCount);
        for (int i = 0; i < v.styleCount; ++i)
        {
            if (i == 0)
                b.Append(NewClassTag("CFontstyle", 3));
            else
                b.Word(0x8000 | 3); // the style class, index 3 after the object's class and the object
            b.Append(DefaultStyleRecord());
        }
        b.Word(0); // no outline elements
    }
    return b;
}
