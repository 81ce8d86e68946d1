#pragma once
// A font selected at a size: text metrics, glyph metrics, native glyph outlines and text extents at
// 96 dpi. Created by FontDatabase; glyphs are cached per character code and matrix, and the fonts that
// stand in for characters this font lacks per character.

#include "platform/core/CString.h"
#include "platform/fonts/FontDatabase.h"
#include "platform/fonts/FontTypes.h"

#include <memory>
#include <unordered_map>
#include <vector>

typedef struct FT_SizeRec_* FT_Size;

class FontInstance
{
public:
    FontInstance(std::shared_ptr<FontFile> file, const FontMatch& match, const LOGFONT& logFont);
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    bool IsValid() const { return m_size != nullptr; }
    const FontMatch& Match() const { return m_match; }
    const TEXTMETRIC& GetTextMetrics() const { return m_textMetrics; }

    // The glyph query. code: a single-byte character, or lead byte x 256 + trail byte of a double-byte
    // code page 936 character. format GGO_METRICS fills the metrics and returns 0; GGO_NATIVE returns
    // the outline's byte count and, with a buffer of at least that size, fills it. A character without
    // a glyph, an unknown format or a short buffer give GDI_ERROR. A blank character has an empty
    // outline and a 1 x 1 black box.
    DWORD GetGlyphOutline(UINT code, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, void* buffer,
                          const MAT2* matrix);
    // The cell increment of a character; characters without a glyph advance by the default glyph.
    int GetCharAdvance(UINT code);
    // True when the face has a glyph of its own for the character (see GetGlyphOutline for the code).
    bool HasGlyph(UINT code);
    // For a character this face lacks, the same logical font in a face that has it: the preferred face
    // (code page 936) when it has the character, else the first face fontconfig ranks for this font's
    // face that has it. Null when no installed face has it. Remembered per character.
    std::shared_ptr<FontInstance> FallbackFont(UINT code, const CString& preferredFace);

private:
    struct GlyphKey
    {
        UINT Code;
        LONG M11, M12, M21, M22;
        bool operator==(const GlyphKey& o) const = default;
    };
    struct GlyphKeyHash
    {
        size_t operator()(const GlyphKey& k) const;
    };
    struct CachedGlyph
    {
        bool Exists = false;
        GLYPHMETRICS Metrics;
        std::vector<BYTE> Outline;
    };

    struct Fallback
    {
        CString PreferredFace;
        std::weak_ptr<FontInstance> Font; // weak: two faces may stand in for each other
        bool None = false;                // no installed face has the character
    };

    const CachedGlyph& LoadGlyphLocked(UINT code, const MAT2& matrix);
    void ComputeTextMetrics(const LOGFONT& logFont);

    std::shared_ptr<FontFile> m_file;
    FontMatch m_match;
    LOGFONT m_logFont;
    FT_Size m_size = nullptr;
    double m_ppem = 0;       // pixels per em
    long m_boldStrength = 0; // 26.6 pixels added to stems and advances by synthetic bold
    TEXTMETRIC m_textMetrics;
    std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> m_glyphs;
    std::unordered_map<UINT, Fallback> m_fallbacks;
};

// The Unicode character of a glyph-query code (see GetGlyphOutline); 0 when the code is no character.
char32_t CharacterCodeToUnicode(UINT code);
