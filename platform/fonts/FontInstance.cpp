#include "platform/fonts/FontInstance.h"

#include "platform/fonts/FontFile.h"
#include "platform/fonts/GlyphOutlineBuilder.h"

#include <QString>

#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Without a height the font is made at the default size of 12 pixels to the em.
constexpr double DefaultEmHeight = 12.0;
// Synthetic italic leans by the shear FreeType uses for oblique faces (about 12 degrees).
constexpr FT_Fixed ItalicShear = 0x0366A;

LONG Round(double v)
{
    return static_cast<LONG>(std::lround(v));
}

MAT2 NormaliseMatrix(const MAT2* matrix)
{
    return matrix != nullptr ? *matrix : IdentityGlyphMatrix();
}

} // namespace

// Codes are code page 936 values with the lead byte in the high half: 0xB0A1 gives U+554A. A
// result of 0 means there is no such character, which callers treat as no glyph.
char32_t CharacterCodeToUnicode(UINT code)
{
    if (code == 0)
        return 0;
    if (code < 0x80)
        return code;
    if (code == 0x80)
        return 0x20AC; // the euro sign, code page 936's one single byte above ASCII
    if (code <= 0xFF || code > 0xFFFF)
        return 0;
    const unsigned char lead = static_cast<unsigned char>(code >> 8);
    const unsigned char trail = static_cast<unsigned char>(code & 0xFF);
    if (!CString::IsLeadByte(lead) || trail < 0x40 || trail == 0x7F || trail == 0xFF)
        return 0;
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const QString text = ToQString(CString(bytes, 2));
    if (text.size() != 1)
        return 0;
    return text.at(0).unicode();
}

size_t FontInstance::GlyphKeyHash::operator()(const GlyphKey& k) const
{
    size_t h = k.Code;
    for (LONG v : {k.M11, k.M12, k.M21, k.M22})
        h = h * 1000003u ^ static_cast<DWORD>(v);
    return h;
}

FontInstance::FontInstance(std::shared_ptr<FontFile> file, const FontMatch& match, const LOGFONT& logFont)
    : m_file(std::move(file)), m_match(match), m_logFont(logFont)
{
    FT_Face face = m_file->Face;
    if (FT_New_Size(face, &m_size) != 0)
    {
        m_size = nullptr;
        return;
    }
    // The metrics come first because they yield m_ppem, the size set next.
    ComputeTextMetrics(logFont);
    // FT_Set_Char_Size changes the face's active size, so this font's own must be active or
    // another font's would be altered. At 72 dpi a point is a pixel: 12 pixels are passed as 768.
    FT_Activate_Size(m_size);
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(m_ppem * 64.0)), 72, 72) != 0)
    {
        FT_Done_Size(m_size);
        m_size = nullptr;
        return;
    }
    // The strength of FreeType's own emboldening: a 24th of the em.
    if (m_match.SyntheticBold)
        m_boldStrength = std::lround(m_ppem * 64.0 / 24.0);
}

FontInstance::~FontInstance()
{
    std::lock_guard lock(FontDatabase::Instance().m_mutex);
    m_glyphs.clear();
    m_fallbacks.clear();
    // The size belongs to the face, so it is released before m_file, whose last holder closes the
    // face.
    if (m_size != nullptr)
        FT_Done_Size(m_size);
    m_file.reset(); // closing the face changes the library's state too
}

void FontInstance::ComputeTextMetrics(const LOGFONT& logFont)
{
    FT_Face face = m_file->Face;
    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    // The cell is the Windows ascent and descent of the OS/2 table, else the horizontal header's.
    double ascent = face->ascender;
    double descent = -face->descender;
    double averageWidth = 0;
    // FreeType reports a missing OS/2 table by version 0xFFFF; a table with zero heights is passed
    // over too.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
        averageWidth = os2->xAvgCharWidth;
    }
    if (ascent + descent <= 0)
    {
        ascent = unitsPerEm * 0.8;
        descent = unitsPerEm * 0.2;
    }

    TEXTMETRIC& tm = m_textMetrics;
    double scale; // pixels per font unit
    if (logFont.lfHeight > 0)
    {
        // A cell height: ascent and descent share it exactly.
        scale = logFont.lfHeight / (ascent + descent);
        // With a height of 20 and design values 1800 and 400, the ascent is 16.36, rounded to 16,
        // and the descent takes the remaining 4.
        tm.tmAscent = Round(ascent * scale);
        tm.tmDescent = logFont.lfHeight - tm.tmAscent;
    }
    else
    {
        // A negative height is the em: -16 with 2048 units gives a scale of 1/128, so an ascent of
        // 1854 becomes 14 and a descent of 434 becomes 3.
        const double em = logFont.lfHeight < 0 ? -static_cast<double>(logFont.lfHeight) : DefaultEmHeight;
        scale = em / unitsPerEm;
        tm.tmAscent = Round(ascent * scale);
        tm.tmDescent = Round(descent * scale);
    }
    m_ppem = std::max(scale * unitsPerEm, 1.0 / 64.0);
    const double boldPixels = m_match.SyntheticBold ? std::lround(m_ppem * 64.0 / 24.0) / 64.0 : 0.0;

    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - Round(m_ppem));
    // The external leading below reduces to the face's line height less the cell: 2400 against
    // 2288 units at 1/128 leaves 0.875, rounded to 1.
    const double lineGap = face->height - (face->ascender - face->descender);
    tm.tmExternalLeading =
        std::max<LONG>(0, Round((face->ascender - face->descender + lineGap - ascent - descent) * scale));
    tm.tmAveCharWidth = averageWidth > 0 ? Round(averageWidth * scale + boldPixels) : Round(m_ppem / 2);
    tm.tmMaxCharWidth = Round(face->max_advance_width * scale + boldPixels);
    tm.tmWeight = m_match.SyntheticBold ? FW_BOLD : m_match.Weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = ScreenDpi;
    tm.tmDigitizedAspectY = ScreenDpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = (logFont.lfItalic != 0) ? 0xFF : 0;
    tm.tmUnderlined = logFont.lfUnderline;
    tm.tmStruckOut = logFont.lfStrikeOut;
    // In the Windows API the TMPF_FIXED_PITCH bit means the opposite of its name: it is set for
    // variable-width fonts.
    tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH);
    tm.tmCharSet = FT_Get_Char_Index(face, 0x65E5) != 0 ? GB2312_CHARSET : ANSI_CHARSET; // has 日
}

const FontInstance::CachedGlyph& FontInstance::LoadGlyphLocked(UINT code, const MAT2& matrix)
{
    const GlyphKey key{code, FixedToLong(matrix.eM11), FixedToLong(matrix.eM12), FixedToLong(matrix.eM21),
                       FixedToLong(matrix.eM22)};
    if (auto it = m_glyphs.find(key); it != m_glyphs.end())
        return it->second;
    // The entry is made before loading, so a glyph that fails stays cached with Exists false and
    // is not tried again.
    CachedGlyph& glyph = m_glyphs[key];

    FT_Face face = m_file->Face;
    const char32_t character = CharacterCodeToUnicode(code);
    // Code 0 asks for the default glyph, which every character without a glyph of its own advances by.
    const FT_UInt index = character != 0 ? FT_Get_Char_Index(face, character) : 0;
    if (index == 0 && code != 0)
        return glyph;
    FT_Activate_Size(m_size);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return glyph;
    FT_Outline& outline = face->glyph->outline;
    // Emboldening precedes the slant, and both precede the caller's matrix. At 24 pixels the
    // strength is 64, one pixel.
    if (m_boldStrength > 0)
        FT_Outline_Embolden(&outline, m_boldStrength);
    if (m_match.SyntheticItalic)
    {
        // 0x366A is about 0.2126 in 16.16, so a point 100 units up moves 21 to the right.
        FT_Matrix shear{0x10000, ItalicShear, 0, 0x10000};
        FT_Outline_Transform(&outline, &shear);
    }

    const double advance = face->glyph->linearHoriAdvance / 65536.0 + m_boldStrength / 64.0;
    glyph.Exists = true;
    glyph.Metrics.gmCellIncX = static_cast<std::int16_t>(std::lround(advance * FixedToDouble(matrix.eM11)));
    glyph.Metrics.gmCellIncY = static_cast<std::int16_t>(std::lround(advance * FixedToDouble(matrix.eM12)));
    if (GetTransformedControlBox(outline, matrix, glyph.Metrics))
        BuildNativeGlyphOutline(outline, matrix, glyph.Outline);
    // A blank such as the space still exists and advances; it reports a 1 by 1 box at the origin.
    if (glyph.Outline.empty())
    {
        glyph.Metrics.gmBlackBoxX = 1;
        glyph.Metrics.gmBlackBoxY = 1;
        glyph.Metrics.gmptGlyphOrigin = POINT{0, 0};
    }
    return glyph;
}

DWORD FontInstance::GetGlyphOutline(UINT code, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                                    void* buffer, const MAT2* matrix)
{
    if (format != GGO_METRICS && format != GGO_NATIVE)
        return GDI_ERROR;
    std::lock_guard lock(FontDatabase::Instance().m_mutex);
    if (code == 0)
        return GDI_ERROR;
    const CachedGlyph& glyph = LoadGlyphLocked(code, NormaliseMatrix(matrix));
    if (!glyph.Exists)
        return GDI_ERROR;
    if (metrics != nullptr)
        *metrics = glyph.Metrics;
    if (format == GGO_METRICS)
        return 0;
    // Callers can ask for the size without a buffer first, then call again with one at least that
    // large; a smaller one fails although the metrics are already filled in.
    const DWORD size = static_cast<DWORD>(glyph.Outline.size());
    if (buffer == nullptr || bufferSize == 0)
        return size;
    if (bufferSize < size)
        return GDI_ERROR;
    if (size > 0)
        std::memcpy(buffer, glyph.Outline.data(), size);
    return size;
}

int FontInstance::GetCharAdvance(UINT code)
{
    std::lock_guard lock(FontDatabase::Instance().m_mutex);
    // The advance does not depend on the flip; the text engine's own queries fill this cache entry.
    const MAT2 flipped = FlippedGlyphMatrix();
    const CachedGlyph& glyph = LoadGlyphLocked(code, flipped);
    if (glyph.Exists)
        return glyph.Metrics.gmCellIncX;
    return LoadGlyphLocked(0, flipped).Metrics.gmCellIncX;
}

bool FontInstance::HasGlyph(UINT code)
{
    const char32_t character = CharacterCodeToUnicode(code);
    if (character == 0)
        return false;
    std::lock_guard lock(FontDatabase::Instance().m_mutex);
    return FT_Get_Char_Index(m_file->Face, character) != 0;
}

std::shared_ptr<FontInstance> FontInstance::FallbackFont(UINT code, const CString& preferredFace)
{
    const char32_t character = CharacterCodeToUnicode(code);
    if (character == 0)
        return nullptr;
    FontDatabase& fonts = FontDatabase::Instance();
    std::lock_guard lock(fonts.m_mutex);
    // The answer is remembered per code for the last preferred face asked for; None records that
    // no font has the character.
    Fallback& fallback = m_fallbacks[code];
    if (fallback.PreferredFace == preferredFace)
    {
        if (fallback.None)
            return nullptr;
        // The link is weak, so it does not raise the use count by which InstanceLocked finds fonts
        // to drop. An expired one is looked up again below.
        if (std::shared_ptr<FontInstance> font = fallback.Font.lock())
            return font;
    }
    std::shared_ptr<FontInstance> font = fonts.CreateFallbackFontLocked(m_logFont, character, preferredFace);
    fallback.PreferredFace = preferredFace;
    fallback.Font = font;
    fallback.None = font == nullptr;
    return font;
}
