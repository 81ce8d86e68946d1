/*
 * Checks measuring and outlining of text through MeasuringContext, from selecting a logical font
 * to metrics, glyph outlines and text extents. The usual path is SelectFont, then Query, which
 * asks for the outline size and fetches the bytes, then ReadGlyphOutline to parse them. As an
 * independent reference, FreeTypeOnCurvePoints loads the same font file directly, and its contours
 * are compared with those of the converted path by SameCycle. Further tests cover code page
 * conversion, heights, styles, failures, caching and extreme logical fonts. A font has to be
 * selected before any glyph query can succeed.
 */
#include "platform/fonts/MeasuringContext.h"
#include "platform/fonts/FontDatabase.h"
#include "platform/fonts/FontInstance.h"
#include "platform/fonts/GlyphOutlineReader.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

// The sign of the height matters throughout: positive means cell height, negative means em height.
LOGFONT MakeLogFont(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Code of the first character of code page 936 text, as the text engine forms it.
UINT CodeOf(const char* text)
{
    // The cast keeps bytes above 0x7F from turning negative where char is signed, which would
    // spoil the code.
    const auto lead = static_cast<unsigned char>(text[0]);
    // Lead and trail byte form one number: 0xC8 and 0xD5 give 0xC8D5. An ASCII character is its
    // own code.
    return CString::IsLeadByte(lead) ? lead * 256u + static_cast<unsigned char>(text[1]) : lead;
}

// The result is a byte count, 0 for a blank glyph, or GDI_ERROR. It starts as an error, so a glyph
// never queried is not taken for a blank one.
struct Glyph
{
    DWORD result = GDI_ERROR;
    GLYPHMETRICS metrics;
    std::vector<BYTE> buffer;
};

// Fetches a native outline in two calls: the first, without a buffer, returns the size, the second
// fills a buffer of exactly that size. On failure the buffer stays empty and the result is
// GDI_ERROR.
Glyph Query(MeasuringContext& dc, UINT code, const MAT2& m = FlippedGlyphMatrix())
{
    Glyph g;
    const DWORD size = dc.GetGlyphOutline(code, GGO_NATIVE, &g.metrics, 0, nullptr, &m);
    g.result = size;
    if (size == GDI_ERROR)
        return g;
    g.buffer.resize(size);
    GLYPHMETRICS again;
    // A blank glyph has size 0 and passes null again. Both calls must report the same metrics, so
    // a caller may rely on those from the size query.
    g.result = dc.GetGlyphOutline(code, GGO_NATIVE, &again, size, size ? g.buffer.data() : nullptr, &m);
    EXPECT_EQ(again, g.metrics);
    return g;
}

// On-curve points of each contour of a glyph, straight from FreeType (y flipped, 1/64 pixel).
std::vector<std::vector<PointF>> FreeTypeOnCurvePoints(const FontMatch& match, double ppem,
                                                       char32_t character)
{
    // A library and face of its own keep this reference apart from anything the font database has
    // cached or changed.
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(library, match.File.c_str(), match.Index, &face), 0);
    // At 72 dpi a point equals a pixel, so 48 is passed as 3072 in 1/64 units and means 48 pixels
    // per em. A width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(ppem * 64), 72, 72);
    // Hinting would shift points onto the pixel grid, and the exact comparison with our outlines
    // would no longer hold.
    EXPECT_EQ(FT_Load_Char(face, character, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING), 0);
    std::vector<std::vector<PointF>> contours;
    FT_Outline_Funcs funcs{};
    // FreeType takes plain function pointers, so the callbacks capture nothing and reach the list
    // of contours through the user pointer. Returning 0 lets the decomposition go on.
    funcs.move_to = [](const FT_Vector* to, void* user)
    {
        auto* c = static_cast<std::vector<std::vector<PointF>>*>(user);
        // FreeType's y grows upwards; the sign change matches outlines queried under the flipped
        // matrix.
        c->push_back({PointF(to->x / 64.0f, -to->y / 64.0f)});
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user)
    {
        static_cast<std::vector<std::vector<PointF>>*>(user)->back().push_back(
            PointF(to->x / 64.0f, -to->y / 64.0f));
        return 0;
    };
    // The control point is dropped. FreeType reports the implied midpoints between two controls as
    // end points, so they are recorded here just as our path conversion produces them.
    funcs.conic_to = [](const FT_Vector*, const FT_Vector* to, void* user)
    {
        static_cast<std::vector<std::vector<PointF>>*>(user)->back().push_back(
            PointF(to->x / 64.0f, -to->y / 64.0f));
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user)
    {
        static_cast<std::vector<std::vector<PointF>>*>(user)->back().push_back(
            PointF(to->x / 64.0f, -to->y / 64.0f));
        return 0;
    };
    EXPECT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &contours), 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Each contour returns to its start; the closing point is implied.
    for (auto& c : contours)
        if (c.size() > 1 && c.back() == c.front())
            c.pop_back();
    return contours;
}

// On-curve points of each figure of our path (segment ends; quadratic records add implied points).
std::vector<std::vector<PointF>> PathOnCurvePoints(const std::vector<GlyphPolygon>& polygons)
{
    // The figures opened by MoveTo collect the ends of lines and Beziers; Close adds no point.
    std::vector<std::vector<PointF>> figures;
    for (const GlyphPathElement& e : GlyphOutlineToPath(polygons, GlyphPointToPointF))
    {
        if (e.Op == GlyphPathOp::MoveTo)
            figures.push_back({e.Points[0]});
        else if (e.Op == GlyphPathOp::LineTo)
            figures.back().push_back(e.Points[0]);
        else if (e.Op == GlyphPathOp::BezierTo)
            figures.back().push_back(e.Points[2]);
    }
    // Both lists drop a closing point equal to the start, otherwise the same contour could differ
    // in length by one.
    for (auto& f : figures)
        if (f.size() > 1 && f.back() == f.front())
            f.pop_back();
    return figures;
}

// Same points in the same cyclic order (a contour may start at another of its points).
bool SameCycle(const std::vector<PointF>& a, const std::vector<PointF>& b)
{
    // Two empty contours are equal. This also keeps the modulo below from dividing by zero.
    if (a.size() != b.size() || a.empty())
        return a.size() == b.size();
    // Tries each rotation of a: {A, B, C} matches {C, A, B} at shift 2. Reversed order does not
    // match, so the direction of a contour counts.
    for (size_t shift = 0; shift < a.size(); ++shift)
    {
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i)
            same = a[(i + shift) % a.size()] == b[i];
        if (same)
            return true;
    }
    return false;
}

} // namespace

TEST(MeasuringContext, OutlineOfSunFromSongWalksBackExactly)
{
    MeasuringContext dc;
    ASSERT_TRUE(dc.SelectFont(MakeLogFont("宋体", -48)));
    const UINT code = CodeOf("日");
    ASSERT_EQ(code, 0xC8D5u);
    const Glyph g = Query(dc, code);
    ASSERT_NE(g.result, GDI_ERROR);
    ASSERT_EQ(g.result, g.buffer.size());
    ASSERT_GT(g.buffer.size(), 0u);

    // Polygon byte counts add up to the buffer.
    size_t at = 0;
    int polygonCount = 0;
    while (at + 4 <= g.buffer.size())
    {
        // Copied out with memcpy, since the count is taken from raw bytes with no promise of
        // alignment.
        DWORD cb;
        std::memcpy(&cb, g.buffer.data() + at, 4);
        // The header alone is 16 bytes. Stopping at a smaller count also keeps the loop from
        // standing still on 0.
        ASSERT_GE(cb, 16u);
        at += cb;
        ++polygonCount;
    }
    EXPECT_EQ(at, g.buffer.size());

    std::vector<GlyphPolygon> polygons;
    ASSERT_TRUE(ReadGlyphOutline(g.buffer.data(), g.buffer.size(), polygons));
    EXPECT_EQ(static_cast<int>(polygons.size()), polygonCount);
    EXPECT_GE(polygons.size(), 2u); // 日 has an outer and an inner contour at least

    // Every point lies inside the black box (y grows downwards under the flipped matrix).
    const GLYPHMETRICS& gm = g.metrics;
    // The origin is the top left corner of the box, so y runs from gmptGlyphOrigin.y down by
    // gmBlackBoxY. Control points are tested as well, because the box encloses them too.
    auto inside = [&](const POINTFX& p)
    {
        const double x = FixedToDouble(p.x), y = FixedToDouble(p.y);
        return x >= gm.gmptGlyphOrigin.x && x <= gm.gmptGlyphOrigin.x + static_cast<double>(gm.gmBlackBoxX) &&
               y <= gm.gmptGlyphOrigin.y && y >= gm.gmptGlyphOrigin.y - static_cast<double>(gm.gmBlackBoxY);
    };
    for (const GlyphPolygon& polygon : polygons)
    {
        EXPECT_EQ(polygon.Type, TT_POLYGON_TYPE);
        EXPECT_TRUE(inside(polygon.Start));
        for (const GlyphCurve& curve : polygon.Curves)
        {
            EXPECT_TRUE(curve.Type == TT_PRIM_LINE || curve.Type == TT_PRIM_QSPLINE) << curve.Type;
            for (const POINTFX& p : curve.Points)
                EXPECT_TRUE(inside(p));
        }
    }
    // The glyph sits above the baseline and within the cell.
    EXPECT_GT(gm.gmBlackBoxY, 30u);
    EXPECT_LE(static_cast<int>(gm.gmBlackBoxX), gm.gmCellIncX);
    EXPECT_EQ(gm.gmCellIncY, 0);

    // Read and written again, the buffer comes back byte for byte.
    EXPECT_EQ(WriteGlyphOutline(polygons), g.buffer);

    // The on-curve points, implied midpoints included, are FreeType's own.
    const auto expected =
        FreeTypeOnCurvePoints(FontDatabase::Instance().MatchFont(MakeLogFont("宋体", -48)), 48, U'日');
    const auto actual = PathOnCurvePoints(polygons);
    // The contours are paired by index, so both sides must have the same number and order of them;
    // only the starting point may differ.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(SameCycle(actual[i], expected[i])) << "contour " << i;
}

TEST(MeasuringContext, CodePageCodesSelectTheRightGlyphs)
{
    struct Case
    {
        UINT code;
        char32_t character;
    };
    // Single bytes, two-byte characters and codes that are no character. The latter give 0: 0xFF
    // and the lone lead byte 0x81, 0xC87F with its invalid trail byte 0x7F, a value beyond 16
    // bits, and 0 itself. 0x80 is the euro sign.
    const Case conversions[] = {
        {'A', U'A'},     {0x80, 0x20AC},     {0xC8D5, U'日'},  {0xB0A1, U'啊'}, {0xF7FE, U'齄'},
        {0xA1A2, U'、'}, {0xA1A1, 0x3000},   {0x8140, 0x4E02}, {0xFF, 0},       {0x81, 0},
        {0xC87F, 0},     {0x10000 + 'A', 0}, {0, 0},
    };
    for (const Case& c : conversions)
        EXPECT_EQ(CharacterCodeToUnicode(c.code), c.character) << std::hex << c.code;

    MeasuringContext dc;
    ASSERT_TRUE(dc.SelectFont(MakeLogFont("宋体", -48)));
    // Names the file and face index that the database picked, so FreeType opens the very same
    // font.
    const FontMatch match = FontDatabase::Instance().MatchFont(MakeLogFont("宋体", -48));
    for (const char* text : {"啊", "齄", "、", "A"})
    {
        const Glyph g = Query(dc, CodeOf(text));
        ASSERT_NE(g.result, GDI_ERROR);
        std::vector<GlyphPolygon> polygons;
        ASSERT_TRUE(ReadGlyphOutline(g.buffer.data(), g.buffer.size(), polygons));
        const QString unicode = ToQString(text);
        // One UTF-16 unit is enough here, as none of the four characters needs a surrogate pair.
        const auto expected = FreeTypeOnCurvePoints(match, 48, unicode.at(0).unicode());
        const auto actual = PathOnCurvePoints(polygons);
        ASSERT_EQ(actual.size(), expected.size()) << unicode.toStdString();
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_TRUE(SameCycle(actual[i], expected[i])) << unicode.toStdString() << " contour " << i;
    }
}

TEST(MeasuringContext, TextMetricsAgreeWithTheHeightAskedFor)
{
    for (const char* face : {"宋体", "黑体", "楷体", "Arial"})
        for (LONG size : {12, 20, 48})
        {
            const std::string name = ToQString(face).toStdString() + " " + std::to_string(size);
            MeasuringContext dc;
            TEXTMETRIC cell, em;
            ASSERT_TRUE(dc.SelectFont(MakeLogFont(face, size)));
            ASSERT_TRUE(dc.GetTextMetrics(cell));
            ASSERT_TRUE(dc.SelectFont(MakeLogFont(face, -size)));
            ASSERT_TRUE(dc.GetTextMetrics(em));
            // A positive height is the cell height, a negative one the em height.
            EXPECT_EQ(cell.tmHeight, size) << name;
            EXPECT_EQ(cell.tmHeight, cell.tmAscent + cell.tmDescent) << name;
            EXPECT_EQ(em.tmHeight, em.tmAscent + em.tmDescent) << name;
            // Internal leading is the part of the cell beyond the em, so taking it off must give
            // back the size asked for.
            EXPECT_EQ(em.tmHeight - em.tmInternalLeading, size) << name;
            EXPECT_GE(em.tmHeight, cell.tmHeight) << name;
            EXPECT_GT(cell.tmAscent, cell.tmDescent) << name;
            EXPECT_EQ(cell.tmDigitizedAspectY, 96) << name;
        }

    // Liberation Sans has a cell taller than its em: the two readings of 48 differ.
    MeasuringContext dc;
    TEXTMETRIC cell, em;
    ASSERT_TRUE(dc.SelectFont(MakeLogFont("Arial", 48)));
    dc.GetTextMetrics(cell);
    const Glyph cellH = Query(dc, 'H');
    ASSERT_TRUE(dc.SelectFont(MakeLogFont("Arial", -48)));
    dc.GetTextMetrics(em);
    const Glyph emH = Query(dc, 'H');
    EXPECT_GT(em.tmHeight, 48);
    EXPECT_GT(em.tmInternalLeading, 0);
    // With 48 as cell height, ascent and descent together have to fit into 48 pixels, so the em is
    // scaled below 48. With -48 the em itself is 48, and the same H comes out taller and wider.
    EXPECT_GT(emH.metrics.gmBlackBoxY, cellH.metrics.gmBlackBoxY);
    EXPECT_GT(emH.metrics.gmCellIncX, cellH.metrics.gmCellIncX);
}

TEST(MeasuringContext, BoldAndItalicChangeTheOutline)
{
    struct Case
    {
        const char* face;
        UINT code;
    };
    // The Song face has its bold and slant synthesised while Arial has styled faces of its own, so
    // both ways of making a style are covered.
    for (const Case& c : {Case{"宋体", 0xC8D5}, Case{"Arial", 'H'}})
    {
        const std::string name = ToQString(c.face).toStdString();
        MeasuringContext dc;
        ASSERT_TRUE(dc.SelectFont(MakeLogFont(c.face, -48)));
        const Glyph regular = Query(dc, c.code);
        ASSERT_TRUE(dc.SelectFont(MakeLogFont(c.face, -48, FW_BOLD)));
        const Glyph bold = Query(dc, c.code);
        ASSERT_TRUE(dc.SelectFont(MakeLogFont(c.face, -48, FW_NORMAL, 1)));
        const Glyph italic = Query(dc, c.code);
        TEXTMETRIC tm;
        dc.GetTextMetrics(tm);
        EXPECT_NE(tm.tmItalic, 0);

        EXPECT_NE(bold.buffer, regular.buffer) << name;
        EXPECT_GT(bold.metrics.gmBlackBoxX, regular.metrics.gmBlackBoxX) << name;
        // The advance may stay the same while the strokes grow, so equality is allowed here but
        // not for the box above.
        EXPECT_GE(bold.metrics.gmCellIncX, regular.metrics.gmCellIncX) << name;
        EXPECT_NE(italic.buffer, regular.buffer) << name;
        // Upright stems lean right: the box widens, the top-left corner moves.
        EXPECT_GT(italic.metrics.gmBlackBoxX, regular.metrics.gmBlackBoxX) << name;
        std::vector<GlyphPolygon> polygons;
        EXPECT_TRUE(ReadGlyphOutline(bold.buffer.data(), bold.buffer.size(), polygons));
        EXPECT_TRUE(ReadGlyphOutline(italic.buffer.data(), italic.buffer.size(), polygons));
    }
}

TEST(MeasuringContext, MissingGlyphsAndBlanks)
{
    MeasuringContext dc;
    const MAT2 m = FlippedGlyphMatrix();
    GLYPHMETRICS gm;
    // Without a font every query fails.
    EXPECT_EQ(dc.GetGlyphOutline('A', GGO_NATIVE, &gm, 0, nullptr, &m), GDI_ERROR);
    // A failed selection returns false and leaves the context without a font; it does not fall
    // back to another face.
    EXPECT_FALSE(dc.SelectFont(MakeLogFont("No Such Face", 20)));
    EXPECT_FALSE(dc.HasFont());

    ASSERT_TRUE(dc.SelectFont(MakeLogFont("Arial", -20)));
    struct Case
    {
        const char* what;
        UINT code;
        UINT format;
    };
    const Case failures[] = {
        {"lone lead byte", 0xC8, GGO_NATIVE},
        {"invalid trail byte", 0xC87F, GGO_NATIVE},
        {"bitmap format", 'A', 1},
    };
    for (const Case& c : failures)
        EXPECT_EQ(dc.GetGlyphOutline(c.code, c.format, &gm, 0, nullptr, &m), GDI_ERROR) << c.what;

    // A buffer too small for the outline is refused.
    const DWORD size = dc.GetGlyphOutline('A', GGO_NATIVE, &gm, 0, nullptr, &m);
    ASSERT_NE(size, GDI_ERROR);
    // One byte short is enough to be refused, and the true size is passed, so the call has no
    // reason to write past the buffer.
    std::vector<BYTE> small(size - 1);
    EXPECT_EQ(dc.GetGlyphOutline('A', GGO_NATIVE, &gm, size - 1, small.data(), &m), GDI_ERROR);
    // A metrics query fills the structure and returns 0, which here means success without any
    // outline data.
    EXPECT_EQ(dc.GetGlyphOutline('A', GGO_METRICS, &gm, 0, nullptr, &m), 0u);

    ASSERT_TRUE(dc.SelectFont(MakeLogFont("宋体", -20)));
    // The ASCII space and the full-width space 0xA1A1, which is U+3000.
    for (UINT blank : {UINT(' '), UINT(0xA1A1)})
    {
        BYTE buffer[16] = {};
        GLYPHMETRICS blankMetrics;
        // Zero bytes is not an error: blanks exist but have nothing to draw. They still report a
        // box of 1 by 1 and a positive advance, so text keeps its spacing.
        EXPECT_EQ(dc.GetGlyphOutline(blank, GGO_NATIVE, &blankMetrics, 0, nullptr, &m), 0u) << blank;
        EXPECT_EQ(dc.GetGlyphOutline(blank, GGO_NATIVE, &blankMetrics, sizeof buffer, buffer, &m), 0u)
            << blank;
        EXPECT_EQ(blankMetrics.gmBlackBoxX, 1u);
        EXPECT_EQ(blankMetrics.gmBlackBoxY, 1u);
        EXPECT_GT(blankMetrics.gmCellIncX, 0);
    }
}

TEST(MeasuringContext, TextExtentIsTheSumOfCellIncrements)
{
    MeasuringContext dc;
    // Without a font the extent is zero in both directions and no failure is raised.
    EXPECT_EQ(dc.GetTextExtent("A"), (SIZE{0, 0}));
    ASSERT_TRUE(dc.SelectFont(MakeLogFont("宋体", 24)));
    GLYPHMETRICS sun, a;
    const MAT2 m = FlippedGlyphMatrix();
    dc.GetGlyphOutline(0xC8D5, GGO_METRICS, &sun, 0, nullptr, &m);
    dc.GetGlyphOutline('A', GGO_METRICS, &a, 0, nullptr, &m);
    // Two wide characters and one narrow one are summed without kerning. The height is the cell
    // height of 24 that was asked for.
    EXPECT_EQ(dc.GetTextExtent("日A日"), (SIZE{2 * sun.gmCellIncX + a.gmCellIncX, 24}));
    EXPECT_EQ(dc.GetTextExtent(""), (SIZE{0, 24}));

    // A character the face lacks takes the room of the face that stands in for it.
    ASSERT_TRUE(dc.SelectFont(MakeLogFont("Arial", 24)));
    dc.SetFallbackFace("宋体");
    EXPECT_EQ(dc.GetTextExtent("日A"), (SIZE{sun.gmCellIncX + dc.GetTextExtent("A").cx, 24}));
}

TEST(MeasuringContext, FontsAndFilesAreCached)
{
    // Counts the open file descriptors of this process. Reading the folder opens one too, but it
    // is included in both counts and cancels out.
    auto count = []
    {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    auto first = FontDatabase::Instance().CreateFont(MakeLogFont("黑体", -30));
    ASSERT_NE(first, nullptr);
    // An equal logical font gives the same object, not just an equal one.
    EXPECT_EQ(FontDatabase::Instance().CreateFont(MakeLogFont("黑体", -30)), first);
    // Taken after the first load, so the font file may already be open. Opening it again for a
    // later size would raise the count.
    const int before = count();
    MeasuringContext dc;
    const MAT2 m = FlippedGlyphMatrix();
    // Thirty sizes, alternating normal and bold, with forty glyphs each make 1200 queries. Leaving
    // something open for each size or glyph would show clearly.
    for (LONG size = 10; size < 40; ++size)
    {
        ASSERT_TRUE(dc.SelectFont(MakeLogFont("黑体", -size, size % 2 ? FW_BOLD : FW_NORMAL)));
        for (UINT code = 0xB0A1; code < 0xB0A1 + 40; ++code)
            dc.GetGlyphOutline(code, GGO_NATIVE, nullptr, 0, nullptr, &m);
    }
    EXPECT_EQ(count(), before); // no file opened per size or per glyph
}

TEST(MeasuringContext, DamagedLogicalFontsStayUsable)
{
    // Heights from a damaged document are bounded; a face name without its terminator is read to 32 bytes.
    MeasuringContext dc;
    const MAT2 m = FlippedGlyphMatrix();
    // INT_MIN is the hard case, because it has no positive counterpart in the same type and a
    // plain negation would overflow. A height of 0 must still give a usable font.
    for (LONG height : {INT_MIN, INT_MAX, -100000, 0})
    {
        ASSERT_TRUE(dc.SelectFont(MakeLogFont("宋体", height))) << height;
        TEXTMETRIC tm;
        dc.GetTextMetrics(tm);
        EXPECT_GT(tm.tmHeight, 0) << height;
        EXPECT_LE(tm.tmHeight, 2 * 16384) << height;
        const Glyph g = Query(dc, 0xC8D5);
        ASSERT_NE(g.result, GDI_ERROR) << height;
        std::vector<GlyphPolygon> polygons;
        EXPECT_TRUE(ReadGlyphOutline(g.buffer.data(), g.buffer.size(), polygons));
        EXPECT_GT(g.metrics.gmCellIncX, 0) << height;
    }
    LOGFONT unterminated = MakeLogFont("", 20);
    // Fills all 32 bytes, so the name has no terminating zero and a reader that looked for one
    // would run on into other memory.
    std::memset(unterminated.lfFaceName, 'A', LF_FACESIZE);
    EXPECT_FALSE(dc.SelectFont(unterminated));
    GLYPHMETRICS gm;
    // The Song font selected in the loop is gone after the failed selection, so old glyphs cannot
    // be taken for those of the face asked for.
    EXPECT_EQ(dc.GetGlyphOutline('A', GGO_NATIVE, &gm, 0, nullptr, &m), GDI_ERROR);
}
