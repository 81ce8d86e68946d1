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
    return m_font->GetGlyphOutline(code, format, metrics, bufferSize, buffer, matrix);
}

SIZE MeasuringContext::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text.GetString(), text.GetLength());
}

SIZE MeasuringContext::GetTextExtent(const char* text, int length) const
{
    if (!m_font)
        return SIZE{};
    return m_font->GetTextExtent(text, length);
}

UINT MeasuringContext::SetTextAlign(UINT align)
{
    const UINT previous = m_textAlign;
    m_textAlign = align;
    return previous;
}
