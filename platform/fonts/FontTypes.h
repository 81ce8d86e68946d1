#pragma once
// The font records that documents store and the text engine passes around: the logical font, the text
// and glyph metrics, and the native glyph-outline buffer layout (polygon headers and curve records with
// 16.16 fixed-point coordinates). Their byte layouts are those of the stored records; every record is a
// plain value.

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

#include <bit>
#include <cmath>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the stored records are little-endian");

constexpr int LF_FACESIZE = 32;

// Weights
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

// Character sets
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;

// The logical font (the 60-byte record; the face name is code page 936 bytes, NUL-terminated).
struct LOGFONT
{
    LONG lfHeight = 0; // > 0 cell height, < 0 em height, in device units
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONT) == 60);

// Text metrics of a selected font. Pitch-and-family bits: TMPF_FIXED_PITCH set means variable pitch.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct TEXTMETRIC
{
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
static_assert(sizeof(TEXTMETRIC) == 56);

// A 16.16 fixed-point number: low word the unsigned fraction, high word the signed integer part.
struct FIXED
{
    WORD fract = 0;
    std::int16_t value = 0;

    constexpr bool operator==(const FIXED& o) const = default;
};
static_assert(sizeof(FIXED) == 4);

constexpr LONG FixedToLong(FIXED f)
{
    return static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(f.value)) << 16) | f.fract);
}
constexpr FIXED LongToFixed(LONG v)
{
    const DWORD bits = static_cast<DWORD>(v);
    return FIXED{static_cast<WORD>(bits & 0xFFFF), static_cast<std::int16_t>(static_cast<WORD>(bits >> 16))};
}
// The value integer part + fraction / 65536.
constexpr double FixedToDouble(FIXED f)
{
    return f.value + f.fract / 65536.0;
}
// Rounded to the nearest 1/65536.
inline FIXED DoubleToFixed(double v)
{
    return LongToFixed(static_cast<LONG>(std::lround(v * 65536.0)));
}

struct POINTFX
{
    FIXED x;
    FIXED y;

    constexpr bool operator==(const POINTFX& o) const = default;
};
static_assert(sizeof(POINTFX) == 8);

// The transformation of a glyph query: (x, y) becomes (eM11 x + eM21 y, eM12 x + eM22 y) in y-up space.
struct MAT2
{
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
static_assert(sizeof(MAT2) == 16);

// The identity and the matrix (1, 0, 0, -1) under which the text engine queries its outlines (y grows
// downwards in the returned points).
constexpr MAT2 IdentityGlyphMatrix()
{
    return MAT2{LongToFixed(0x10000), FIXED{}, FIXED{}, LongToFixed(0x10000)};
}
constexpr MAT2 FlippedGlyphMatrix()
{
    return MAT2{LongToFixed(0x10000), FIXED{}, FIXED{}, LongToFixed(-0x10000)};
}

// Glyph metrics: the black box (the smallest pixel rectangle holding the outline), its upper-left corner
// relative to the character origin (y up), and the advance to the next character's origin.
struct GLYPHMETRICS
{
    UINT gmBlackBoxX = 0;
    UINT gmBlackBoxY = 0;
    POINT gmptGlyphOrigin;
    std::int16_t gmCellIncX = 0;
    std::int16_t gmCellIncY = 0;

    constexpr bool operator==(const GLYPHMETRICS& o) const = default;
};
static_assert(sizeof(GLYPHMETRICS) == 20);

// Formats of the glyph query and its failure result.
constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_NATIVE = 2;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// The native outline: a run of polygon records filling the buffer exactly. Each polygon record is a
// header (byte count of the whole record, type, start point) followed by curve records, each a type, a
// point count n and n points (4 + 8 n bytes). In a quadratic record every point but the last is an
// off-curve control point and an on-curve point is implied midway between two consecutive control
// points; in a cubic record the points come in threes (control, control, end).
constexpr DWORD TT_POLYGON_TYPE = 24;
constexpr WORD TT_PRIM_LINE = 1;
constexpr WORD TT_PRIM_QSPLINE = 2;
constexpr WORD TT_PRIM_CSPLINE = 3;

struct TTPOLYGONHEADER
{
    DWORD cb = 0;
    DWORD dwType = 0;
    POINTFX pfxStart;
};
static_assert(sizeof(TTPOLYGONHEADER) == 16);

// A curve record's fixed part; its points follow it in the buffer (the record's apfx array).
struct TTPOLYCURVE
{
    WORD wType = 0;
    WORD cpfx = 0;
    POINTFX apfx[1];
};
constexpr size_t TTPOLYCURVE_HEADER_SIZE = 4;
static_assert(sizeof(TTPOLYCURVE) == TTPOLYCURVE_HEADER_SIZE + sizeof(POINTFX));

// Text is measured at the screen resolution of 96 dots per inch.
constexpr int ScreenDpi = 96;
