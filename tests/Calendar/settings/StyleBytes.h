#pragma once
// The style record written by hand from its format: texture reference, font, fill, shadow, line,
// spacing, then the later groups by version.

#include "ArchiveBytes.h"

struct StyleRecordValues
{
    CString face = "宋体";
    CString version = "v5"; // the text after the comma; empty: no comma at all
    std::int32_t height = 20;
    std::int32_t fillType = 1;
    std::uint32_t fillColor = 0xFFFFFF;
    std::int32_t glyphSize = 0;
    std::vector<std::uint8_t> glyph;
};

// Items 1 to 20 (texture "ver3" with an empty name, defaults elsewhere unless given).
inline ArchiveBytes StyleHead(const StyleRecordValues& v)
{
    ArchiveBytes b;
    b.Str("ver3").Str("").Int(3).Int(1).Int(1);
    b.Int(v.height).Int(400).Byte(0);
    b.Str(v.version.IsEmpty() ? v.face : v.face + "," + v.version);
    b.Int(v.fillType).UInt(v.fillColor).UInt(0xE3E0BB).Int(0);
    b.Int(0).Int(128).UInt(0x818181).Float(5.0f).Float(5.0f);
    b.Int(0).Int(1);
    b.Int(0).Float(1.0f).UInt(0).Int(20);
    return b;
}

// Items 21 to 24: shade, style, variant, preset.
inline ArchiveBytes GradientWords(std::int32_t shade = 25, std::int32_t preset = 0)
{
    return ArchiveBytes().Int(shade).Int(1).Int(1).Int(preset);
}

// Items 25 to 28.
inline ArchiveBytes HatchAndRect()
{
    return ArchiveBytes().Int(6).UInt(0xE3E0BB).UInt(0xFFFFFF).Float(0).Float(0).Float(0).Float(0);
}

// The whole record as a default style writes it (v5), with the glyph bytes when given.
inline ArchiveBytes DefaultStyleRecord(const StyleRecordValues& v = {})
{
    ArchiveBytes b = StyleHead(v);
    b.Append(GradientWords()).Append(HatchAndRect());
    b.Int(v.glyphSize).UInt(0).Int(0).Int(0).UInt(0).Short(0).Short(0);
    b.Int(5).Int(0).Int(0).Int(0);
    b.Raw(v.glyph.data(), v.glyph.size());
    return b;
}
