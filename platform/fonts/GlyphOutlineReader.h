#pragma once
// Reads native glyph-outline buffers (as the glyph query returns them and documents store them) back
// into polygons and curve records, and turns them into path elements. Buffers from documents are
// outside input: a record that runs past its polygon or the buffer ends the reading.

#include "platform/core/Geometry.h"
#include "platform/fonts/FontTypes.h"

#include <cstddef>
#include <functional>
#include <vector>

struct GlyphCurve
{
    WORD Type = 0; // TT_PRIM_LINE, TT_PRIM_QSPLINE, TT_PRIM_CSPLINE, or an unknown type kept as read
    std::vector<POINTFX> Points;
};

struct GlyphPolygon
{
    DWORD Type = 0;
    POINTFX Start;
    std::vector<GlyphCurve> Curves;
};

// Appends the polygons of the buffer. True when the records fill the buffer exactly; false when the
// buffer is damaged, with the complete polygons read before the damage appended.
bool ReadGlyphOutline(const BYTE* buffer, size_t size, std::vector<GlyphPolygon>& polygons);

// The buffer of the polygons, the inverse of ReadGlyphOutline (byte counts are recomputed), so that an
// outline can be read, changed point by point and stored again.
std::vector<BYTE> WriteGlyphOutline(const std::vector<GlyphPolygon>& polygons);

// Path elements: a figure starts with MoveTo and ends with Close; BezierTo carries two control points
// and the end point.
enum class GlyphPathOp
{
    MoveTo,
    LineTo,
    BezierTo,
    Close,
};

struct GlyphPathElement
{
    GlyphPathOp Op = GlyphPathOp::MoveTo;
    PointF Points[3];
};

using GlyphPointMapping = std::function<PointF(const POINTFX&)>;

// The outline as path elements, every point mapped first (implied on-curve points are the midpoints of
// mapped control points). Lines run through the record's points; a quadratic piece (current, B, C)
// becomes the cubic with controls current + 2/3 (B - current) and B + (C - B) / 3; cubic records add
// their points three at a time. Records of other types are stepped over.
std::vector<GlyphPathElement> GlyphOutlineToPath(const std::vector<GlyphPolygon>& polygons,
                                                 const GlyphPointMapping& map);

// The unmapped point value (x, y) of a 16.16 point.
PointF GlyphPointToPointF(const POINTFX& p);
