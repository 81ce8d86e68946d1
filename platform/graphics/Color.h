/*
 * Packs a colour into one 32-bit value and unpacks its channels by shifting. The constructors and
 * setters write m_argb, and the getters and conversions read it back. Equality compares the packed
 * value, so two colours with alpha 0 but different red, green or blue are unequal.
 */
#pragma once
// An ARGB colour as GDI+ keeps it: alpha in the top byte, then red, green and blue. A COLORREF (red in
// the low byte) converts through MakeARGB or FromCOLORREF.

#include "platform/graphics/GdiplusTypes.h"

#include <QColor>

namespace Gdiplus
{

class Color
{
public:
    enum : ARGB
    {
        Black = 0xFF000000,
        White = 0xFFFFFFFF,
        // White with alpha 0, not the value 0 that a new Bitmap is filled with.
        Transparent = 0x00FFFFFF,
        Red = 0xFFFF0000,
        Green = 0xFF008000,
        Blue = 0xFF0000FF,
    };

    constexpr Color() = default;
    // Takes the value as ARGB and converts implicitly; a COLORREF given here would have red and
    // blue swapped and alpha 0.
    constexpr Color(ARGB argb) : m_argb(argb) {}
    constexpr Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    constexpr Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}

    static constexpr ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        // Each byte is widened first so that the shift by 24 stays in unsigned arithmetic: (255,
        // 0, 128, 0) gives 0xFF008000.
        return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
    }

    constexpr BYTE GetA() const { return BYTE(m_argb >> 24); }
    constexpr BYTE GetR() const { return BYTE(m_argb >> 16); }
    constexpr BYTE GetG() const { return BYTE(m_argb >> 8); }
    constexpr BYTE GetB() const { return BYTE(m_argb); }
    constexpr BYTE GetAlpha() const { return GetA(); }
    constexpr BYTE GetRed() const { return GetR(); }
    constexpr BYTE GetGreen() const { return GetG(); }
    constexpr BYTE GetBlue() const { return GetB(); }
    constexpr ARGB GetValue() const { return m_argb; }
    constexpr void SetValue(ARGB argb) { m_argb = argb; }
    // Alpha is lost here: 0x80FF0000 comes back from FromCOLORREF as 0xFFFF0000.
    constexpr COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    constexpr void SetFromCOLORREF(COLORREF c)
    {
        m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c));
    }
    static constexpr Color FromCOLORREF(COLORREF c, BYTE alpha = 255)
    {
        return Color(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
    }

    QColor ToQColor() const { return QColor(GetR(), GetG(), GetB(), GetA()); }
    constexpr bool operator==(const Color& o) const = default;

private:
    ARGB m_argb = Black;
};

} // namespace Gdiplus
