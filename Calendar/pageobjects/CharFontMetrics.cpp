/*
 * Picks where the measurements of a word-art character come from and answers metric queries from
 * that choice. Select has to run first: it sets m_source, and the const getters branch on it
 * alone. m_current then points at one of the two fonts kept here, while m_stored points at the
 * caller's own style, which has to stay alive as long as it is queried.
 */
#include "Calendar/pageobjects/CharFontMetrics.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "platform/fonts/MeasuringContext.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr UINT ReferenceCharacter = 'j';

} // namespace

CharFontMetrics::CharFontMetrics(MeasuringContext& dc) : m_dc(dc)
{
    m_dc.SetFallbackFace(theEnvParam.DefaultFaceName);
}

void CharFontMetrics::Select(CFontstyle& style)
{
    // The keys are compared as raw bytes, so face names that differ just after their terminator
    // count as different fonts and are loaded again. m_haveKey covers the first call, before m_key
    // holds anything.
    if (!m_haveKey || std::memcmp(&m_key, &style.LogFont, sizeof m_key) != 0)
    {
        m_key = style.LogFont;
        m_haveKey = true;
        m_installed = Load(m_key, m_installedFont);
        // The substitute is derived from m_key, so a new key makes the loaded one stale.
        m_substituteLoaded = false;
    }
    if (m_installed)
    {
        Use(m_installedFont, m_key);
        style.TextMetrics = m_installedFont.Text;
        return;
    }
    if (style.GlyphBuffer && style.GlyphBufferSize > 0)
    {
        // The context's selection stays as it was, and the style keeps its stored TextMetrics.
        m_source = Source::Stored;
        m_stored = &style;
        return;
    }
    if (!m_substituteLoaded)
    {
        m_substituteKey = m_key;
        // Clearing the whole name first guarantees the terminator, since at most LF_FACESIZE - 1
        // bytes are copied over it.
        std::memset(m_substituteKey.lfFaceName, 0, sizeof m_substituteKey.lfFaceName);
        const CString& face = theEnvParam.DefaultFaceName;
        std::memcpy(m_substituteKey.lfFaceName, face.GetString(),
                    static_cast<size_t>(std::min(face.GetLength(), LF_FACESIZE - 1)));
        m_substituteUsable = Load(m_substituteKey, m_substituteFont);
        m_substituteLoaded = true;
    }
    if (m_substituteUsable)
    {
        Use(m_substituteFont, m_substituteKey);
        style.TextMetrics = m_substituteFont.Text;
        return;
    }
    m_source = Source::None;
}

const TEXTMETRIC& CharFontMetrics::TextMetrics() const
{
    switch (m_source)
    {
    case Source::Font:
        return m_current->Text;
    case Source::Stored:
        return m_stored->TextMetrics;
    default:
        return m_none.Text;
    }
}

const GLYPHMETRICS& CharFontMetrics::Reference() const
{
    switch (m_source)
    {
    case Source::Font:
        return m_current->Reference;
    case Source::Stored:
        return m_stored->GlyphMetrics;
    default:
        return m_none.Reference;
    }
}

DWORD CharFontMetrics::Query(UINT code, GLYPHMETRICS& metrics) const
{
    switch (m_source)
    {
    case Source::Font:
    {
        const MAT2 matrix = FlippedGlyphMatrix();
        return m_dc.GetGlyphOutline(code, GGO_NATIVE, &metrics, 0, nullptr, &matrix);
    }
    case Source::Stored:
        metrics = m_stored->GlyphMetrics;
        return static_cast<DWORD>(m_stored->GlyphBufferSize);
    default:
        return GDI_ERROR;
    }
}

bool CharFontMetrics::Load(const LOGFONT& logFont, LoadedFont& loaded)
{
    loaded = LoadedFont();
    if (!m_dc.SelectFont(logFont))
        return false;
    loaded.Instance = m_dc.Font();
    m_dc.GetTextMetrics(loaded.Text);
    const MAT2 matrix = FlippedGlyphMatrix();
    // A face without a usable outline for the reference character still counts as loaded; its
    // reference metrics are just zero.
    if (m_dc.GetGlyphOutline(ReferenceCharacter, GGO_NATIVE, &loaded.Reference, 0, nullptr, &matrix) ==
        GDI_ERROR)
        loaded.Reference = GLYPHMETRICS();
    return true;
}

void CharFontMetrics::Use(const LoadedFont& font, const LOGFONT& logFont)
{
    // Loading the substitute, or an earlier style, may have left another font selected, and Query
    // measures with whatever the context holds.
    if (m_dc.Font() != font.Instance)
        m_dc.SelectFont(logFont);
    m_source = Source::Font;
    m_current = &font;
}
