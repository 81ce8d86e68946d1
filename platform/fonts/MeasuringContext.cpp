/*
 * Keeps one selected font and answers measuring queries from it. SelectFont must succeed first;
 * until then the queries fail or give an empty extent. Outlines and advances go through FontFor,
 * which picks a face per character, while the height stays that of the selected font.
 */
#include "platform/fonts/MeasuringContext.h"

#include "platform/fonts/FontDatabase.h"
#include "platform/fonts/FontInstance.h"

MeasuringContext::MeasuringContext() = default;

MeasuringContext::~MeasuringContext() = default;

BOOL MeasuringContext::SelectFont(const LOGFONT& logFont)
{
    m_font = FontDatabase::Instance().CreateFont(logFont);
    return m_font != nullptr;
}

BOOL MeasuringContext::GetTextMetrics(TEXTMETRIC& metrics) const
{
    if (!m_font)
        return FALSE;
    metrics = m_font->GetTextMetrics();
    return TRUE;
}

DWORD MeasuringContext::GetGlyphOutline(UINT code, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                                        void* buffer, const MAT2* matrix) const
{
    if (!m_font)
        return GDI_ERROR;
    return FontFor(code)->GetGlyphOutline(code, format, metrics, bufferSize, buffer, matrix);
}

// Callers check m_font first, since it is dereferenced here. Code 0 skips the glyph lookup, and
// when no fallback is found the selected font serves.
std::shared_ptr<FontInstance> MeasuringContext::FontFor(UINT code) const
{
    if (code == 0 || m_font->HasGlyph(code))
        return m_font;
    std::shared_ptr<FontInstance> fallback = m_font->FallbackFont(code, m_fallbackFace);
    return fallback ? fallback : m_font;
}

SIZE MeasuringContext::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text.GetString(), text.GetLength());
}

SIZE MeasuringContext::GetTextExtent(const char* text, int length) const
{
    if (!m_font)
        return SIZE{};
    SIZE extent{0, m_font->GetTextMetrics().tmHeight};
    for (int i = 0; text != nullptr && i < length; ++i)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        UINT code = lead;
        // Two bytes form one code, lead byte high: 0xB0 then 0xA1 gives 0xB0A1. A lead byte that
        // ends the text is measured alone.
        if (CString::IsLeadByte(lead) && i + 1 < length)
            code = lead * 256u + static_cast<unsigned char>(text[++i]);
        extent.cx += FontFor(code)->GetCharAdvance(code);
    }
    return extent;
}

UINT MeasuringContext::SetTextAlign(UINT align)
{
    const UINT previous = m_textAlign;
    m_textAlign = align;
    return previous;
}
