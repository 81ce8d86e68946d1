/*
 * Checks how FreeType outlines are turned into native TrueType polygon records and how a glyph's
 * box is computed. Most tests describe one contour in whole pixels and pass it to Convert, which
 * builds an FT_Outline, runs BuildNativeGlyphOutline and reads the bytes back with
 * ReadGlyphOutline. ExpectPolygon then compares start point and curve records exactly, so a
 * mistake in either the builder or the reader shows up. The control box test skips the records and
 * calls GetTransformedControlBox directly.
 */
#include "platform/fonts/GlyphOutlineBuilder.h"
#include "platform/fonts/GlyphOutlineReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr char On = FT_CURVE_TAG_ON;
constexpr char Conic = FT_CURVE_TAG_CONIC;
constexpr char Cubic = FT_CURVE_TAG_CUBIC;

struct TaggedPoint
{
    long x, y; // whole pixels
    char tag;
};

// One contour as FreeType holds it (26.6 coordinates), converted under the matrix and read back.
std::vector<GlyphPolygon> Convert(std::vector<TaggedPoint> contour,
                                  const MAT2& matrix = IdentityGlyphMatrix())
{
    // The outline only borrows these arrays and the end index, so they have to stay alive and
    // unresized until the conversion is done. Points and tags run in parallel, one tag per point.
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    for (const TaggedPoint& p : contour)
    {
        // FreeType counts in 1/64 pixel, so x = 3 becomes 192.
        points.push_back(FT_Vector{p.x * 64, p.y * 64});
        tags.push_back(p.tag);
    }
    // FreeType marks a contour by the index of its last point, not by its length: four points give
    // 3.
    short end = static_cast<short>(contour.size() - 1);
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = static_cast<short>(contour.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = &end;
    std::vector<BYTE> bytes;
    BuildNativeGlyphOutline(outline, matrix, bytes);
    std::vector<GlyphPolygon> polygons;
    EXPECT_TRUE(ReadGlyphOutline(bytes.data(), bytes.size(), polygons));
    return polygons;
}

// Fixed values have 16 fraction bits, so 3 pixels become 0x30000. Multiplying keeps negative
// coordinates right, as in Px(3, -2).
POINTFX Px(long x, long y)
{
    return POINTFX{LongToFixed(x * 0x10000), LongToFixed(y * 0x10000)};
}

struct ExpectedCurve
{
    WORD type;
    std::vector<POINTFX> points;
};

// Expects exactly one polygon. The ASSERT checks return from this helper alone and guard the
// indexing below, so a wrong record count does not read past the end.
void ExpectPolygon(const std::vector<GlyphPolygon>& polygons, POINTFX start,
                   const std::vector<ExpectedCurve>& curves)
{
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].Type, TT_POLYGON_TYPE);
    EXPECT_EQ(polygons[0].Start, start);
    ASSERT_EQ(polygons[0].Curves.size(), curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
    {
        EXPECT_EQ(polygons[0].Curves[i].Type, curves[i].type) << "record " << i;
        EXPECT_EQ(polygons[0].Curves[i].Points, curves[i].points) << "record " << i;
    }
}

} // namespace

TEST(GlyphOutlineBuilder, LineContourClosesImplicitly)
{
    // The edge from (0, 4) back to (0, 0) is not stored: a four-sided contour has a start point
    // and three line points.
    ExpectPolygon(Convert({{0, 0, On}, {4, 0, On}, {4, 4, On}, {0, 4, On}}), Px(0, 0),
                  {{TT_PRIM_LINE, {Px(4, 0), Px(4, 4), Px(0, 4)}}});
}

TEST(GlyphOutlineBuilder, ConicRunsBecomeQuadraticRecordsEndingOnCurve)
{
    // The last conic point curves back to the start, which ends that record.
    ExpectPolygon(
        Convert({{0, 0, On}, {2, 3, Conic}, {4, 3, Conic}, {6, 0, On}, {3, -2, Conic}}), Px(0, 0),
        {{TT_PRIM_QSPLINE, {Px(2, 3), Px(4, 3), Px(6, 0)}}, {TT_PRIM_QSPLINE, {Px(3, -2), Px(0, 0)}}});
}

TEST(GlyphOutlineBuilder, ContourStartsAtItsFirstOnCurvePoint)
{
    // The contour begins with a control point, so the start moves on to (2, 0). The skipped (0, 2)
    // is not lost: it becomes the control point of the last record, which curves back to (2, 0).
    ExpectPolygon(Convert({{0, 2, Conic}, {2, 0, On}, {4, 0, On}, {4, 4, On}}), Px(2, 0),
                  {{TT_PRIM_LINE, {Px(4, 0), Px(4, 4)}}, {TT_PRIM_QSPLINE, {Px(0, 2), Px(2, 0)}}});
}

TEST(GlyphOutlineBuilder, ContourOfControlPointsOnlyStartsAtAnImpliedPoint)
{
    // A circle-like contour: the start is midway between the last and the first point.
    ExpectPolygon(Convert({{2, 0, Conic}, {4, 2, Conic}, {2, 4, Conic}, {0, 2, Conic}}), Px(1, 1),
                  {{TT_PRIM_QSPLINE, {Px(2, 0), Px(4, 2), Px(2, 4), Px(0, 2), Px(1, 1)}}});
}

// Each cubic segment takes three points, two controls and an end, so the two segments fill one
// record of six. The second segment ends at the start point, which is written out here, unlike the
// closing edge of a line contour.
TEST(GlyphOutlineBuilder, CubicSegmentsShareOneRecord)
{
    ExpectPolygon(
        Convert({{0, 0, On}, {1, 2, Cubic}, {3, 2, Cubic}, {4, 0, On}, {3, -2, Cubic}, {1, -2, Cubic}}),
        Px(0, 0), {{TT_PRIM_CSPLINE, {Px(1, 2), Px(3, 2), Px(4, 0), Px(3, -2), Px(1, -2), Px(0, 0)}}});
}

TEST(GlyphOutlineBuilder, FlippedMatrixNegatesY)
{
    ExpectPolygon(Convert({{0, 0, On}, {4, 0, On}, {4, 3, On}}, FlippedGlyphMatrix()), Px(0, 0),
                  {{TT_PRIM_LINE, {Px(4, 0), Px(4, -3)}}});
}

TEST(GlyphOutlineBuilder, ControlBoxIsRoundedOutward)
{
    std::vector<FT_Vector> points{{-32, -70}, {200, 10}, {100, 300}}; // 26.6: x -0.5..3.125, y -1.09..4.69
    std::vector<char> tags{On, Conic, On};
    short end = 2;
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = 3;
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = &end;
    GLYPHMETRICS gm;
    ASSERT_TRUE(GetTransformedControlBox(outline, IdentityGlyphMatrix(), gm));
    // The origin is the top left corner: x -0.5 goes down to -1 and y 4.69 goes up to 5. The right
    // edge comes from the control point at x 3.125, which the curve itself does not reach, because
    // the box encloses control points too.
    EXPECT_EQ(gm.gmptGlyphOrigin, (POINT{-1, 5}));
    EXPECT_EQ(gm.gmBlackBoxX, 5u); // -1 .. 4
    EXPECT_EQ(gm.gmBlackBoxY, 7u); // -2 .. 5
    ASSERT_TRUE(GetTransformedControlBox(outline, FlippedGlyphMatrix(), gm));
    // Flipping swaps the roles of top and bottom: the lowest point, at -1.09, is now the highest
    // at 1.09 and rounds up to 2, while -4.69 rounds down to -5. The height is again 7.
    EXPECT_EQ(gm.gmptGlyphOrigin, (POINT{-1, 2})); // y -4.69 .. 1.09
    EXPECT_EQ(gm.gmBlackBoxY, 7u);
}
