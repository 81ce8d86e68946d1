#pragma once
// The fonts of word-art characters on one measuring context. A style's own face is used when it is
// installed; otherwise its stored glyph outline and metrics when it holds one; otherwise the default face
// stands in, for measuring and drawing only: the style keeps its face name, so a document opened where
// the font is missing still names it when it is saved. A character the face in use lacks is measured and
// outlined from a face that has it, the default face first (the context's fallback). The selection of
// consecutive styles with the same logical font is reused.

#include "platform/fonts/FontTypes.h"

#include <memory>

class CFontstyle;
class FontInstance;
class MeasuringContext;

class CharFontMetrics
{
public:
    explicit CharFontMetrics(MeasuringContext& dc);

    // Prepares the style's font; the text metrics of a font in use are copied into the style.
    void Select(CFontstyle& style);
    // A font is selected into the context (the style's face or the default face standing in); false
    // when the character is measured from its stored glyph or cannot be measured.
    bool UsesFont() const { return m_source == Source::Font; }

    const TEXTMETRIC& TextMetrics() const;
    // The metrics of the letter 'j', the reference height of a character.
    const GLYPHMETRICS& Reference() const;
    // The glyph query under the matrix (1, 0, 0, -1): the outline's byte count, or GDI_ERROR when the
    // character cannot be measured. From a stored glyph: its stored metrics and size, whatever the code.
    DWORD Query(UINT code, GLYPHMETRICS& metrics) const;

private:
    enum class Source
    {
        None,
        Font,
        Stored,
    };
    struct LoadedFont
    {
        std::shared_ptr<FontInstance> Instance;
        TEXTMETRIC Text;
        GLYPHMETRICS Reference;
    };

    bool Load(const LOGFONT& logFont, LoadedFont& loaded);
    void Use(const LoadedFont& font, const LOGFONT& logFont);

    MeasuringContext& m_dc;
    LOGFONT m_key;
    LOGFONT m_substituteKey;
    bool m_haveKey = false;
    bool m_installed = false;
    bool m_substituteLoaded = false;
    bool m_substituteUsable = false;
    LoadedFont m_installedFont;
    LoadedFont m_substituteFont;
    LoadedFont m_none;
    const LoadedFont* m_current = nullptr;
    const CFontstyle* m_stored = nullptr;
    Source m_source = Source::None;
};
