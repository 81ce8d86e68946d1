/*
 * Parses glyph-outline bytes into polygons with their curve records, serialises them back, and
 * flattens them into move, line, cubic and close elements. Points stay in 16.16 fixed point
 * through reading and writing, so unedited coordinates survive the round trip bit for bit.
 * Conversion to floating point happens in the caller's mapping, for which GlyphPointToPointF is
 * the plain choice. The functions share no state; the polygon vector carries everything between
 * them.
 */
#include "platform/fonts/GlyphOutlineReader.h"

#include <algorithm>
#include <cstring>

namespace
{

// Copying the bytes, rather than casting the pointer, lets p have any alignment; the caller must
// have checked that four bytes remain.
DWORD ReadDword(const BYTE* p)
{
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

WORD ReadWord(const BYTE* p)
{
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}

// The sign survives the cast: 0xFFFF8000 becomes integer part -1 and fraction 0x8000, which is
// -0.5.
POINTFX ReadPoint(const BYTE* p)
{
    return POINTFX{LongToFixed(static_cast<LONG>(ReadDword(p))),
                   LongToFixed(static_cast<LONG>(ReadDword(p + 4)))};
}

PointF Lerp(const PointF& a, const PointF& b, float t)
{
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

} // namespace

bool ReadGlyphOutline(const BYTE* buffer, size_t size, std::vector<GlyphPolygon>& polygons)
{
    // Tested before the pointer, so a null buffer of size zero counts as an empty outline.
    if (size == 0)
        return true;
    if (buffer == nullptr)
        return false;
    size_t at = 0;
    while (at < size)
    {
        if (size - at < sizeof(TTPOLYGONHEADER))
            return false;
        const DWORD cb = ReadDword(buffer + at);
        // The lower bound also guarantees progress, since a byte count of zero would leave the
        // loop at the same offset. Comparing with size - at avoids an addition that could
        // overflow.
        if (cb < sizeof(TTPOLYGONHEADER) || cb > size - at)
            return false;
        GlyphPolygon polygon;
        polygon.Type = ReadDword(buffer + at + 4);
        polygon.Start = ReadPoint(buffer + at + 8);
        const size_t end = at + cb;
        size_t curveAt = at + sizeof(TTPOLYGONHEADER);
        while (curveAt < end)
        {
            if (end - curveAt < TTPOLYCURVE_HEADER_SIZE)
                return false;
            GlyphCurve curve;
            curve.Type = ReadWord(buffer + curveAt);
            const WORD count = ReadWord(buffer + curveAt + 2);
            // A count of 2 gives 4 + 8 x 2 = 20 bytes; a count of 0 still advances by 4.
            const size_t bytes = TTPOLYCURVE_HEADER_SIZE + sizeof(POINTFX) * count;
            if (bytes > end - curveAt)
                return false;
            curve.Points.reserve(count);
            for (WORD i = 0; i < count; ++i)
                curve.Points.push_back(
                    ReadPoint(buffer + curveAt + TTPOLYCURVE_HEADER_SIZE + sizeof(POINTFX) * i));
            polygon.Curves.push_back(std::move(curve));
            curveAt += bytes;
        }
        // Reached only after every curve record has parsed, so a damaged polygon is never appended
        // in part.
        polygons.push_back(std::move(polygon));
        at = end;
    }
    return true;
}

std::vector<BYTE> WriteGlyphOutline(const std::vector<GlyphPolygon>& polygons)
{
    std::vector<BYTE> out;
    auto append = [&](const void* data, size_t size)
    {
        const auto* bytes = static_cast<const BYTE*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    auto appendPoint = [&](const POINTFX& p)
    {
        const LONG x = FixedToLong(p.x), y = FixedToLong(p.y);
        append(&x, 4);
        append(&y, 4);
    };
    for (const GlyphPolygon& polygon : polygons)
    {
        // Kept as an offset because appending can reallocate the vector. The byte count is patched
        // in last: one line record of two points gives 16 + 4 + 16 = 36.
        const size_t headerAt = out.size();
        const DWORD placeholder = 0;
        append(&placeholder, 4);
        append(&polygon.Type, 4);
        appendPoint(polygon.Start);
        for (const GlyphCurve& curve : polygon.Curves)
        {
            // The stored count has 16 bits; points past 65535 are left out, so count and data
            // still agree.
            const WORD count = static_cast<WORD>(std::min<size_t>(curve.Points.size(), 0xFFFF));
            append(&curve.Type, 2);
            append(&count, 2);
            for (WORD i = 0; i < count; ++i)
                appendPoint(curve.Points[i]);
        }
        const DWORD cb = static_cast<DWORD>(out.size() - headerAt);
        std::memcpy(out.data() + headerAt, &cb, 4);
    }
    return out;
}

PointF GlyphPointToPointF(const POINTFX& p)
{
    // A float holds 24 significant bits, so the lowest fraction bits can be rounded from magnitude
    // 256 upwards.
    return {static_cast<float>(FixedToDouble(p.x)), static_cast<float>(FixedToDouble(p.y))};
}

std::vector<GlyphPathElement> GlyphOutlineToPath(const std::vector<GlyphPolygon>& polygons,
                                                 const GlyphPointMapping& map)
{
    std::vector<GlyphPathElement> path;
    auto add = [&](GlyphPathOp op, PointF a = {}, PointF b = {}, PointF c = {})
    {
        GlyphPathElement e;
        e.Op = op;
        e.Points[0] = a;
        e.Points[1] = b;
        e.Points[2] = c;
        path.push_back(e);
    };
    for (const GlyphPolygon& polygon : polygons)
    {
        PointF current = map(polygon.Start);
        add(GlyphPathOp::MoveTo, current);
        for (const GlyphCurve& curve : polygon.Curves)
        {
            const size_t n = curve.Points.size();
            // Skipping empty records also keeps points.back() valid below.
            if (n == 0)
                continue;
            std::vector<PointF> points;
            points.reserve(n);
            for (const POINTFX& p : curve.Points)
                points.push_back(map(p));
            switch (curve.Type)
            {
            case TT_PRIM_LINE:
                for (const PointF& p : points)
                    add(GlyphPathOp::LineTo, p);
                current = points.back();
                break;
            case TT_PRIM_QSPLINE:
                // A single point leaves no control point, so the piece is a straight line.
                if (n == 1)
                {
                    add(GlyphPathOp::LineTo, points[0]);
                    current = points[0];
                    break;
                }
                // From (0,0) with points (6,0), (6,12), (0,12), the first piece ends at the
                // midpoint (6,6) with controls (4,0) and (6,2); the second ends at (0,12) with
                // controls (6,10) and (4,12).
                for (size_t i = 0; i + 1 < n; ++i)
                {
                    const PointF& b = points[i];
                    const PointF c = i + 2 == n ? points[i + 1] : Lerp(b, points[i + 1], 0.5f);
                    add(GlyphPathOp::BezierTo, Lerp(current, b, 2.0f / 3.0f), Lerp(b, c, 1.0f / 3.0f), c);
                    current = c;
                }
                break;
            case TT_PRIM_CSPLINE:
                // One or two points left over after the last full triple add nothing. Writing i +
                // 2 < n avoids unsigned wraparound for short records.
                for (size_t i = 0; i + 2 < n; i += 3)
                {
                    add(GlyphPathOp::BezierTo, points[i], points[i + 1], points[i + 2]);
                    current = points[i + 2];
                }
                break;
            default:
                break; // unknown records are stepped over
            }
        }
        add(GlyphPathOp::Close);
    }
    return path;
}
