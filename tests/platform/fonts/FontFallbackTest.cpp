// Characters a face lacks: measured and outlined from a face that has them, at the same logical font, the
// fallback face first; the selected face's own glyphs and text metrics stay as they are.

#include "platform/fonts/FontDatabase.h"
#include "platform/fonts/FontInstance.h"
#include "platform/fonts/MeasuringContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

LOGFONT Font(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

UINT CodeOf(const char* text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    return CString::IsLeadByte(lead) ? lead * 256u + static_cast<unsigned char>(text[1]) : lead;
}

struct Glyph
{
    DWORD Size = GDI_ERROR;
    GLYPHMETRICS Metrics;
    std::vector<BYTE> Outline;

    bool operator==(const Glyph&) const = default;
};

Glyph Query(MeasuringContext& dc, UINT code)
{
    const MAT2 m = FlippedGlyphMatrix();
    Glyph g;
    g.Size = dc.GetGlyphOutline(code, GGO_NATIVE, &g.Metrics, 0, nullptr, &m);
    if (g.Size != GDI_ERROR && g.Size > 0)
    {
        g.Outline.resize(g.Size);
        dc.GetGlyphOutline(code, GGO_NATIVE, &g.Metrics, g.Size, g.Outline.data(), &m);
    }
    return g;
}

// The glyph of a character in a face of its own.
Glyph GlyphIn(const LOGFONT& font, const char* character)
{
    MeasuringContext dc;
    EXPECT_TRUE(dc.SelectFont(font)) << font.lfFaceName;
    return Query(dc, CodeOf(character));
}

LOGFONT WithFace(LOGFONT font, const char* face)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

TEST(FontFallback, CharactersTheFaceLacksComeFromTheFallbackFace)
{
    // Cell heights, em heights, bold and italic: the stand-in is the same logical font in the other face.
    for (const LOGFONT& arial : {Font("Arial", 24), Font("Arial", -30), Font("Arial", 40, FW_BOLD),
                                 Font("Arial", -20, FW_NORMAL, 1)})
    {
        MeasuringContext dc;
        dc.SetFallbackFace("宋体");
        ASSERT_TRUE(dc.SelectFont(arial));
        TEXTMETRIC own;
        dc.GetTextMetrics(own);
        for (const char* character : {"二", "月", "日"})
        {
            const Glyph glyph = Query(dc, CodeOf(character));
            ASSERT_NE(glyph.Size, GDI_ERROR) << character << " " << arial.lfHeight;
            EXPECT_GT(glyph.Size, 0u);
            EXPECT_EQ(glyph, GlyphIn(WithFace(arial, "宋体"), character))
                << character << " " << arial.lfHeight;
        }
        // The face's own characters and metrics are its own.
        EXPECT_EQ(Query(dc, 'F'), GlyphIn(arial, "F"));
        TEXTMETRIC after;
        dc.GetTextMetrics(after);
        EXPECT_EQ(std::memcmp(&own, &after, sizeof own), 0);
    }
}

TEST(FontFallback, TheFallbackFaceIsPreferredAndFontconfigChoosesWithoutOne)
{
    const LOGFONT arial = Font("Arial", 32);
    MeasuringContext dc;
    ASSERT_TRUE(dc.SelectFont(arial));
    dc.SetFallbackFace("黑体");
    EXPECT_EQ(Query(dc, CodeOf("二")), GlyphIn(WithFace(arial, "黑体"), "二"));
    dc.SetFallbackFace("宋体");
    EXPECT_EQ(Query(dc, CodeOf("二")), GlyphIn(WithFace(arial, "宋体"), "二"));

    // A fallback face that lacks the character too, a missing one, or none: some installed face has it.
    for (const char* face : {"Times New Roman", "No Such Face", ""})
    {
        dc.SetFallbackFace(face);
        const Glyph glyph = Query(dc, CodeOf("二"));
        ASSERT_NE(glyph.Size, GDI_ERROR) << face;
        EXPECT_GT(glyph.Size, 0u) << face;
        EXPECT_GT(glyph.Metrics.gmCellIncX, 0) << face;
    }
}

TEST(FontFallback, TextExtentAddsTheStandInAdvances)
{
    const LOGFONT arial = Font("Arial", 28);
    MeasuringContext dc;
    dc.SetFallbackFace("宋体");
    ASSERT_TRUE(dc.SelectFont(arial));
    const LONG latin = dc.GetTextExtent("Feb").cx;
    const Glyph two = GlyphIn(WithFace(arial, "宋体"), "二");
    const Glyph month = GlyphIn(WithFace(arial, "宋体"), "月");
    EXPECT_EQ(dc.GetTextExtent("Feb二月"),
              (SIZE{latin + two.Metrics.gmCellIncX + month.Metrics.gmCellIncX, 28}));
}

TEST(FontFallback, TheStandInIsRememberedPerCharacterAndSize)
{
    const std::shared_ptr<FontInstance> arial = FontDatabase::Instance().CreateFont(Font("Arial", 26));
    ASSERT_NE(arial, nullptr);
    EXPECT_FALSE(arial->HasGlyph(CodeOf("二")));
    EXPECT_TRUE(arial->HasGlyph('F'));
    const std::shared_ptr<FontInstance> first = arial->FallbackFont(CodeOf("二"), "宋体");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->HasGlyph(CodeOf("二")));
    EXPECT_EQ(arial->FallbackFont(CodeOf("二"), "宋体"), first);
    // One font of the stand-in face per size serves every character it stands in for.
    EXPECT_EQ(arial->FallbackFont(CodeOf("月"), "宋体"), first);
    const std::shared_ptr<FontInstance> other = FontDatabase::Instance().CreateFont(Font("Arial", 27));
    EXPECT_NE(other->FallbackFont(CodeOf("二"), "宋体"), first);
    // A code that is no character has no stand-in.
    EXPECT_EQ(arial->FallbackFont(0xC87F, "宋体"), nullptr);
}

} // namespace
