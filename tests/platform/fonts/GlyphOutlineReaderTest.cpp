/*
 * Checks the reading of native glyph outline buffers and their conversion into drawing paths.
 * OutlineWriter assembles buffers byte by byte, independently of the production writer;
 * ReadGlyphOutline parses them into polygons, and GlyphOutlineToPath turns those into move, line,
 * Bezier and close elements through a point mapping. The expected values are worked out by hand,
 * including the points that quadratic records leave implied. Damaged buffers must make the reader
 * return false while the polygons before the damage are kept.
 */
#include "platform/fonts/GlyphOutlineReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Writes native outline records as the format describes them.
class OutlineWriter
{
public:
    // Starts a polygon with its 16-byte header: byte count, type and start point. The count is
    // written as 0 and filled in by Curve, so at least one Curve call must follow for the header
    // to be valid.
    void Polygon(LONG x, LONG y)
    {
        // An offset is kept and not a pointer, because the vector may move its storage as it
        // grows.
        m_polygonAt = m_bytes.size();
        Dword(0);
        Dword(TT_POLYGON_TYPE);
        Dword(static_cast<DWORD>(x));
        Dword(static_cast<DWORD>(y));
    }
    // Appends a record of 4 bytes plus 8 per point to the polygon opened last, so Polygon has to
    // be called first.
    void Curve(WORD type, std::initializer_list<std::pair<LONG, LONG>> points)
    {
        Word(type);
        Word(static_cast<WORD>(points.size()));
        for (const auto& [x, y] : points)
        {
            Dword(static_cast<DWORD>(x));
            Dword(static_cast<DWORD>(y));
        }
        // The count covers the whole polygon so far and is rewritten after each record. One line
        // record with two points gives 16 + 4 + 16 = 36.
        const DWORD cb = static_cast<DWORD>(m_bytes.size() - m_polygonAt);
        std::memcpy(m_bytes.data() + m_polygonAt, &cb, 4);
    }
    std::vector<BYTE>& Bytes() { return m_bytes; }

private:
    void Dword(DWORD v)
    {
        BYTE b[4];
        std::memcpy(b, &v, 4);
        m_bytes.insert(m_bytes.end(), b, b + 4);
    }
    void Word(WORD v)
    {
        BYTE b[2];
        std::memcpy(b, &v, 2);
        m_bytes.insert(m_bytes.end(), b, b + 2);
    }
    std::vector<BYTE> m_bytes;
    size_t m_polygonAt = 0;
};

// The value 1.0 in 16.16 fixed point, so 10 * One is 10 pixels.
constexpr LONG One = 0x10000;

PointF Identity(const POINTFX& p)
{
    return GlyphPointToPointF(p);
}

} // namespace

TEST(GlyphOutlineReader, FixedPointValues)
{
    // Low word the unsigned fraction, high word the signed integer part.
    EXPECT_DOUBLE_EQ(FixedToDouble(LongToFixed(0x00018000)), 1.5);
    // The high word 0xFFFF is -1 and the low word 0x8000 adds 0.5, which makes -0.5. The fraction
    // is added even to negative numbers.
    EXPECT_DOUBLE_EQ(FixedToDouble(LongToFixed(static_cast<LONG>(0xFFFF8000))), -0.5);
    EXPECT_DOUBLE_EQ(FixedToDouble(LongToFixed(-3 * One)), -3.0);
    // The value -2.25 is held as -3 plus 0.75, so a conversion that cut towards zero before taking
    // the fraction would fail here.
    EXPECT_EQ(FixedToLong(DoubleToFixed(-2.25)), -2 * One - One / 4);
}

TEST(GlyphOutlineReader, QuadraticRecordsBecomeCubicsThroughImpliedMidpoints)
{
    OutlineWriter w;
    w.Polygon(0, 0);
    w.Curve(TT_PRIM_LINE, {{10 * One, 0}});
    // Control points (10, 10) and (0, 10), end (0, 4): an on-curve point is implied at (5, 10).
    w.Curve(TT_PRIM_QSPLINE, {{10 * One, 10 * One}, {0, 10 * One}, {0, 4 * One}});
    w.Curve(TT_PRIM_CSPLINE, {{0, 3 * One}, {0, 2 * One}, {0, One}});

    std::vector<GlyphPolygon> polygons;
    ASSERT_TRUE(ReadGlyphOutline(w.Bytes().data(), w.Bytes().size(), polygons));
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].Type, TT_POLYGON_TYPE);
    ASSERT_EQ(polygons[0].Curves.size(), 3u);

    const std::vector<GlyphPathElement> path = GlyphOutlineToPath(polygons, Identity);
    // Six elements: move, line, two Beziers from the quadratic record, one from the cubic record,
    // and close.
    ASSERT_EQ(path.size(), 6u);
    EXPECT_EQ(path[0].Op, GlyphPathOp::MoveTo);
    EXPECT_EQ(path[1].Op, GlyphPathOp::LineTo);
    EXPECT_EQ(path[1].Points[0], PointF(10, 0));
    // First quadratic piece: (10, 0) -> control (10, 10) -> implied (5, 10).
    EXPECT_EQ(path[2].Op, GlyphPathOp::BezierTo);
    // A quadratic becomes a cubic by moving two thirds of the way from each end to the control
    // point. From (10, 0) towards (10, 10) that gives y = 20/3, and from (5, 10) towards (10, 10)
    // it gives x = 5 + 10/3, the same as 10 - 5/3.
    EXPECT_FLOAT_EQ(path[2].Points[0].X, 10.0f);
    EXPECT_FLOAT_EQ(path[2].Points[0].Y, 20.0f / 3.0f);
    EXPECT_FLOAT_EQ(path[2].Points[1].X, 10.0f - 5.0f / 3.0f);
    EXPECT_FLOAT_EQ(path[2].Points[1].Y, 10.0f);
    EXPECT_EQ(path[2].Points[2], PointF(5, 10));
    // Second piece ends at the record's last point.
    EXPECT_EQ(path[3].Points[2], PointF(0, 4));
    EXPECT_EQ(path[4].Op, GlyphPathOp::BezierTo);
    EXPECT_EQ(path[4].Points[2], PointF(0, 1));
    EXPECT_EQ(path[5].Op, GlyphPathOp::Close);
}

TEST(GlyphOutlineReader, PointsAreMappedBeforeMidpointsAreTaken)
{
    OutlineWriter w;
    w.Polygon(0, 0);
    w.Curve(TT_PRIM_QSPLINE, {{2 * One, 0}, {2 * One, 2 * One}, {0, 2 * One}});
    std::vector<GlyphPolygon> polygons;
    ASSERT_TRUE(ReadGlyphOutline(w.Bytes().data(), w.Bytes().size(), polygons));
    // A non-linear mapping: the implied point is the midpoint of the mapped controls.
    auto square = [](const POINTFX& p)
    {
        const PointF v = GlyphPointToPointF(p);
        return PointF(v.X * v.X, v.Y * v.Y);
    };
    const std::vector<GlyphPathElement> path = GlyphOutlineToPath(polygons, square);
    ASSERT_GE(path.size(), 3u);
    // Taking the midpoint first would give (2, 1), which the mapping turns into (4, 1), so the y
    // value tells the two orders apart.
    EXPECT_EQ(path[1].Points[2], PointF(4, 2)); // midpoint of (4, 0) and (4, 4)
}

TEST(GlyphOutlineReader, UnknownRecordsAreSteppedOver)
{
    OutlineWriter w;
    w.Polygon(0, 0);
    // Type 7 is none of the line, quadratic and cubic types. Its header still gives the number of
    // points, so a reader can find the next record.
    w.Curve(7, {{5 * One, 5 * One}, {6 * One, 6 * One}});
    w.Curve(TT_PRIM_LINE, {{One, 0}});
    std::vector<GlyphPolygon> polygons;
    ASSERT_TRUE(ReadGlyphOutline(w.Bytes().data(), w.Bytes().size(), polygons));
    EXPECT_EQ(WriteGlyphOutline(polygons), w.Bytes()); // kept as read
    const std::vector<GlyphPathElement> path = GlyphOutlineToPath(polygons, Identity);
    // Move, line and close remain: the unknown record adds nothing to the path, although the
    // polygon still holds it.
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1].Op, GlyphPathOp::LineTo);
    EXPECT_EQ(path[1].Points[0], PointF(1, 0));
}

TEST(GlyphOutlineReader, DamagedBuffersStopReading)
{
    OutlineWriter good;
    good.Polygon(0, 0);
    good.Curve(TT_PRIM_LINE, {{One, 0}, {One, One}});
    good.Polygon(0, 0);
    good.Curve(TT_PRIM_LINE, {{2 * One, 0}});
    const std::vector<BYTE> valid = good.Bytes();
    // Size of the first polygon: header, record header and two points, 36 bytes. The second
    // polygon takes 16 + 4 + 8 = 28, so the valid buffer has 64.
    const DWORD firstCb = 16 + 4 + 16;

    struct Case
    {
        const char* name;
        std::vector<BYTE> bytes;
        size_t polygonsBeforeDamage;
    };
    // Each helper patches a fresh copy, so the cases do not affect one another.
    auto with = [&](size_t at, DWORD value)
    {
        std::vector<BYTE> b = valid;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    auto withWord = [&](size_t at, WORD value)
    {
        std::vector<BYTE> b = valid;
        std::memcpy(b.data() + at, &value, 2);
        return b;
    };
    // Offset 0 is the byte count of the first polygon. The offset firstCb - 16 - 4 + 2 is 18: past
    // the 16-byte header and the 2-byte record type, where the point count of the first record
    // lies. Cutting 3 bytes off the end leaves the first 36 intact, so one polygon survives.
    const Case cases[] = {
        {"truncated in the second polygon", std::vector<BYTE>(valid.begin(), valid.end() - 3), 1},
        {"header shorter than a polygon header", with(0, 8), 0},
        {"byte count past the buffer", with(0, 0x7FFFFFFF), 0},
        {"point count past the polygon", withWord(firstCb - 16 - 4 + 2, 0xFFFF), 0},
        {"a stray byte after the last polygon",
         [&]
         {
             auto b = valid;
             b.push_back(0);
             return b;
         }(),
         2},
    };
    for (const Case& c : cases)
    {
        std::vector<GlyphPolygon> polygons;
        EXPECT_FALSE(ReadGlyphOutline(c.bytes.data(), c.bytes.size(), polygons)) << c.name;
        // A false result does not empty the list: the polygons read before the damage stay in it,
        // and with the stray byte that is both of them.
        EXPECT_EQ(polygons.size(), c.polygonsBeforeDamage) << c.name;
    }
    std::vector<GlyphPolygon> polygons;
    EXPECT_TRUE(ReadGlyphOutline(valid.data(), valid.size(), polygons));
    EXPECT_EQ(polygons.size(), 2u);
    // No bytes at all make a complete outline, even with a null pointer, so a blank glyph does not
    // count as damaged.
    EXPECT_TRUE(ReadGlyphOutline(nullptr, 0, polygons));
}
