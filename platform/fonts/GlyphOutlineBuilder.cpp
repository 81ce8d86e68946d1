#include "platform/fonts/GlyphOutlineBuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

// 26.6 coordinates under a 16.16 matrix give 22 fractional bits; six are dropped with rounding.
LONG TransformCoordinate(FT_Pos x, FT_Pos y, FIXED mx, FIXED my)
{
    const std::int64_t sum =
        static_cast<std::int64_t>(FixedToLong(mx)) * x + static_cast<std::int64_t>(FixedToLong(my)) * y;
    return static_cast<LONG>((sum + 32) >> 6);
}

struct FixedPoint
{
    LONG x = 0;
    LONG y = 0;
};

FixedPoint Transform(const FT_Vector& v, const MAT2& m)
{
    return {TransformCoordinate(v.x, v.y, m.eM11, m.eM21), TransformCoordinate(v.x, v.y, m.eM12, m.eM22)};
}

void AppendDword(std::vector<BYTE>& out, DWORD v)
{
    BYTE bytes[4];
    std::memcpy(bytes, &v, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendWord(std::vector<BYTE>& out, WORD v)
{
    BYTE bytes[2];
    std::memcpy(bytes, &v, 2);
    out.insert(out.end(), bytes, bytes + 2);
}

void AppendPoint(std::vector<BYTE>& out, FixedPoint p)
{
    AppendDword(out, static_cast<DWORD>(p.x));
    AppendDword(out, static_cast<DWORD>(p.y));
}

void PatchDword(std::vector<BYTE>& out, size_t at, DWORD v)
{
    std::memcpy(out.data() + at, &v, 4);
}

void PatchWord(std::vector<BYTE>& out, size_t at, WORD v)
{
    std::memcpy(out.data() + at, &v, 2);
}

// Collects the curve records of one polygon.
class PolygonWriter
{
public:
    explicit PolygonWriter(std::vector<BYTE>& out) : m_out(out) {}

    void OnCurve(FixedPoint p)
    {
        if (m_type == TT_PRIM_QSPLINE)
        {
            Append(p);
            Finish(); // a quadratic record ends at its on-curve point
        }
        else if (m_type == TT_PRIM_CSPLINE && m_count % 3 != 0)
            Append(p); // a cubic segment's end; the record stays open for the next segment
        else if (m_type == TT_PRIM_LINE)
            Append(p);
        else
        {
            Begin(TT_PRIM_LINE);
            Append(p);
        }
    }

    void Control(FixedPoint p, WORD type)
    {
        if (m_type != type)
            Begin(type);
        Append(p);
    }

    // The contour returns to its start: a curve needs the start as its end point, a line run does not.
    void Close(FixedPoint start)
    {
        if (m_type == TT_PRIM_QSPLINE || (m_type == TT_PRIM_CSPLINE && m_count % 3 != 0))
            Append(start);
        Finish();
    }

private:
    void Begin(WORD type)
    {
        Finish();
        m_type = type;
        m_count = 0;
        m_recordStart = m_out.size();
        AppendWord(m_out, type);
        AppendWord(m_out, 0);
    }
    void Append(FixedPoint p)
    {
        AppendPoint(m_out, p);
        ++m_count;
    }
    void Finish()
    {
        if (m_type != 0)
            PatchWord(m_out, m_recordStart + 2, static_cast<WORD>(m_count));
        m_type = 0;
        m_count = 0;
    }

    std::vector<BYTE>& m_out;
    WORD m_type = 0;
    int m_count = 0;
    size_t m_recordStart = 0;
};

FixedPoint Midpoint(FixedPoint a, FixedPoint b)
{
    return {static_cast<LONG>((static_cast<std::int64_t>(a.x) + b.x) / 2),
            static_cast<LONG>((static_cast<std::int64_t>(a.y) + b.y) / 2)};
}

void BuildContour(const FT_Outline& outline, int first, int last, const MAT2& m, std::vector<BYTE>& out)
{
    const int n = last - first + 1;
    if (n < 2)
        return; // a lone point draws nothing
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[i]); };
    auto point = [&](int i) { return Transform(outline.points[i], m); };

    // Start at the first on-curve point; a contour made only of conic control points starts at the
    // implied on-curve point between its last and its first point.
    int startIndex = -1;
    for (int i = first; i <= last; ++i)
        if (tag(i) == FT_CURVE_TAG_ON)
        {
            startIndex = i;
            break;
        }
    const FixedPoint start = startIndex >= 0 ? point(startIndex) : Midpoint(point(last), point(first));

    const size_t headerAt = out.size();
    AppendDword(out, 0);
    AppendDword(out, TT_POLYGON_TYPE);
    AppendPoint(out, start);

    PolygonWriter writer(out);
    const int steps = startIndex >= 0 ? n - 1 : n;
    const int from = startIndex >= 0 ? startIndex + 1 : first;
    int previousTag = FT_CURVE_TAG_ON;
    for (int k = 0; k < steps; ++k)
    {
        const int i = first + (from - first + k) % n;
        const int t = tag(i);
        if (t == FT_CURVE_TAG_ON)
            writer.OnCurve(point(i));
        else if (t == FT_CURVE_TAG_CUBIC)
        {
            // Conic and cubic points do not mix in one record; the two curves meet at their midpoint.
            if (previousTag == FT_CURVE_TAG_CONIC)
                writer.OnCurve(Midpoint(point(i == first ? last : i - 1), point(i)));
            writer.Control(point(i), TT_PRIM_CSPLINE);
        }
        else
        {
            if (previousTag == FT_CURVE_TAG_CUBIC)
                writer.OnCurve(Midpoint(point(i == first ? last : i - 1), point(i)));
            writer.Control(point(i), TT_PRIM_QSPLINE);
        }
        previousTag = t;
    }
    writer.Close(start);
    PatchDword(out, headerAt, static_cast<DWORD>(out.size() - headerAt));
}

} // namespace

void BuildNativeGlyphOutline(const FT_Outline& outline, const MAT2& matrix, std::vector<BYTE>& out)
{
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c)
    {
        const int last = outline.contours[c];
        if (last < first || last >= outline.n_points)
            break;
        BuildContour(outline, first, last, matrix, out);
        first = last + 1;
    }
}

bool GetTransformedControlBox(const FT_Outline& outline, const MAT2& matrix, GLYPHMETRICS& metrics)
{
    if (outline.n_points <= 0)
        return false;
    std::int64_t minX = std::numeric_limits<std::int64_t>::max(), minY = minX;
    std::int64_t maxX = std::numeric_limits<std::int64_t>::min(), maxY = maxX;
    for (int i = 0; i < outline.n_points; ++i)
    {
        const FixedPoint p = Transform(outline.points[i], matrix);
        minX = std::min<std::int64_t>(minX, p.x);
        maxX = std::max<std::int64_t>(maxX, p.x);
        minY = std::min<std::int64_t>(minY, p.y);
        maxY = std::max<std::int64_t>(maxY, p.y);
    }
    // Floor and ceiling of 16.16 values (arithmetic shifts round toward minus infinity).
    const LONG left = static_cast<LONG>(minX >> 16);
    const LONG right = static_cast<LONG>((maxX + 0xFFFF) >> 16);
    const LONG bottom = static_cast<LONG>(minY >> 16);
    const LONG top = static_cast<LONG>((maxY + 0xFFFF) >> 16);
    metrics.gmBlackBoxX = static_cast<UINT>(std::max(1, right - left));
    metrics.gmBlackBoxY = static_cast<UINT>(std::max(1, top - bottom));
    metrics.gmptGlyphOrigin = POINT{left, top};
    return true;
}
