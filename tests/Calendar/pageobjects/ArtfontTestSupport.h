#pragma once
// Word art with real fonts for the text-engine tests, and the fonts measured directly through the
// measuring context, so that expectations come from the fonts and not from the engine under test.

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/settings/CFontstyle.h"
#include "platform/fonts/MeasuringContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

inline LOGFONT MakeFont(const char* face, LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// What one font says about one character, taken straight from the measuring context.
struct FontFacts
{
    TEXTMETRIC Text;
    GLYPHMETRICS Reference; // the letter 'j'
    GLYPHMETRICS Glyph;
    std::vector<BYTE> Outline;
};

inline UINT CharCode(const char* text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    return lead >= 0x80 ? lead * 256u + static_cast<unsigned char>(text[1]) : lead;
}

inline FontFacts Facts(const LOGFONT& font, const char* character = "A")
{
    MeasuringContext dc;
    FontFacts facts;
    EXPECT_TRUE(dc.SelectFont(font)) << font.lfFaceName;
    dc.GetTextMetrics(facts.Text);
    const MAT2 flipped = FlippedGlyphMatrix();
    dc.GetGlyphOutline('j', GGO_NATIVE, &facts.Reference, 0, nullptr, &flipped);
    const DWORD size =
        dc.GetGlyphOutline(CharCode(character), GGO_NATIVE, &facts.Glyph, 0, nullptr, &flipped);
    EXPECT_NE(size, GDI_ERROR);
    if (size != GDI_ERROR && size > 0)
    {
        facts.Outline.resize(size);
        dc.GetGlyphOutline(CharCode(character), GGO_NATIVE, &facts.Glyph, size, facts.Outline.data(),
                           &flipped);
    }
    return facts;
}

// The layout height a character contributes: descent plus the reference black-box height.
inline float LayoutHeightOf(const FontFacts& f)
{
    return static_cast<float>(f.Text.tmDescent + static_cast<LONG>(f.Reference.gmBlackBoxY));
}

// Sets the text and gives every byte (separators excluded) a style of that font.
inline void SetStyledText(CArtfont& art, const CString& text, const LOGFONT& font, int charSpacing = 20)
{
    art.Text = text;
    art.Styles.RemoveAll();
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text[i] == '\r' || text[i] == '\n')
            continue;
        auto style = std::make_unique<CFontstyle>();
        style->LogFont = font;
        style->CharSpacing = charSpacing;
        art.Styles.Add(std::move(style));
    }
}

inline LOGFONT InFace(LOGFONT font, const char* face)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// Where each character of a one-line text starts in text space, and where the line ends: the advance of
// every character in the face that has it, plus the spacing of every character but the last.
inline std::vector<float> ExpectedCellStarts(const char* text, const LOGFONT& font, int charSpacing)
{
    const int lineHeight = Facts(font).Text.tmHeight;
    const int spacing = charSpacing * lineHeight / 500;
    std::vector<float> starts{0.0f};
    for (const char* p = text; *p != '\0';)
    {
        const bool wide = static_cast<unsigned char>(*p) >= 0x80;
        const std::string character(p, wide ? 2 : 1);
        p += character.size();
        const LOGFONT face = wide ? InFace(font, "宋体") : font;
        starts.push_back(starts.back() + float(Facts(face, character.c_str()).Glyph.gmCellIncX) +
                         (*p != '\0' ? float(spacing) : 0.0f));
    }
    return starts;
}
