#pragma once
// The context text is measured on: a font is selected into it from a LOGFONT, and it answers the text
// metrics, glyph metrics, native glyph outlines and text extents of that font at 96 dpi. It needs no
// window. A face that is neither installed nor aliased cannot be selected; the caller falls back.
// Characters the selected face lacks are measured and outlined from a face that has them, at the same
// logical font, as text output falls back between fonts; the text metrics stay the selected face's.

#include "platform/core/CString.h"
#include "platform/fonts/FontTypes.h"

#include <memory>

class FontInstance;

// Text alignment flags (only kept: measuring does not depend on them).
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;

class MeasuringContext
{
public:
    MeasuringContext();
    ~MeasuringContext();
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;

    // Selects the font of the logical font; FALSE (and no font selected) when its face is missing.
    BOOL SelectFont(const LOGFONT& logFont);
    bool HasFont() const { return m_font != nullptr; }
    const std::shared_ptr<FontInstance>& Font() const { return m_font; }

    BOOL GetTextMetrics(TEXTMETRIC& metrics) const;
    // The glyph query of the selected font (see FontInstance::GetGlyphOutline); GDI_ERROR without one.
    DWORD GetGlyphOutline(UINT code, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, void* buffer,
                          const MAT2* matrix) const;
    // Extent of code page 936 text in the selected font; (0, 0) without one.
    SIZE GetTextExtent(const CString& text) const;
    SIZE GetTextExtent(const char* text, int length) const;

    // The face tried first for characters the selected face lacks (code page 936); without one,
    // fontconfig's ranking for the selected face decides.
    void SetFallbackFace(const CString& face) { m_fallbackFace = face; }
    const CString& GetFallbackFace() const { return m_fallbackFace; }

    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_textAlign; }

private:
    // The selected font, or the face standing in for a character it lacks.
    std::shared_ptr<FontInstance> FontFor(UINT code) const;

    std::shared_ptr<FontInstance> m_font;
    CString m_fallbackFace;
    UINT m_textAlign = TA_LEFT | TA_TOP;
};
