/*
 * Holds a region as a value: a path and an infinite flag, copied together. The rectangle and path
 * overloads wrap their argument in a temporary region and hand it to Combine with the matching
 * mode, so the rules for infinite and empty operands are kept in one place. The overloads taking a
 * region pointer are defined apart because they must check it before use.
 */
#pragma once
// A GDI+ region: an area of the plane built from rectangles and paths by the combine modes. An
// infinite region (the default) holds everything.

#include "platform/graphics/GdiplusTypes.h"

#include <QPainterPath>
#include <memory>

namespace Gdiplus
{

class GraphicsPath;
class Graphics;
class Matrix;

class Region
{
public:
    Region();
    explicit Region(const RectF& rect);
    explicit Region(const GraphicsPath* path);
    explicit Region(const QPainterPath& area);

    // The copy is independent of this region and belongs to the caller.
    std::unique_ptr<Region> Clone() const { return std::make_unique<Region>(*this); }

    Status MakeInfinite();
    Status MakeEmpty();
    Status Intersect(const RectF& rect) { return Combine(Region(rect), CombineModeIntersect); }
    // A null path acts as an empty region here and so empties this one, while a null region
    // pointer is refused with InvalidParameter.
    Status Intersect(const GraphicsPath* path) { return Combine(Region(path), CombineModeIntersect); }
    Status Intersect(const Region* region);
    Status Union(const RectF& rect) { return Combine(Region(rect), CombineModeUnion); }
    Status Union(const GraphicsPath* path) { return Combine(Region(path), CombineModeUnion); }
    Status Union(const Region* region);
    Status Exclude(const RectF& rect) { return Combine(Region(rect), CombineModeExclude); }
    Status Exclude(const GraphicsPath* path) { return Combine(Region(path), CombineModeExclude); }
    Status Exclude(const Region* region);
    Status Xor(const RectF& rect) { return Combine(Region(rect), CombineModeXor); }
    Status Xor(const GraphicsPath* path) { return Combine(Region(path), CombineModeXor); }
    // Keeps what lies in the argument but outside this region, the reverse of Exclude.
    Status Complement(const RectF& rect) { return Combine(Region(rect), CombineModeComplement); }
    Status Complement(const GraphicsPath* path) { return Combine(Region(path), CombineModeComplement); }
    // this = this (mode) other.
    Status Combine(const Region& other, CombineMode mode);
    Status Transform(const Matrix* matrix);
    Status Translate(REAL dx, REAL dy);

    BOOL IsInfinite(const Graphics* g = nullptr) const { return m_infinite; }
    BOOL IsEmpty(const Graphics* g = nullptr) const;
    BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
    Status GetBounds(RectF* rect, const Graphics* g = nullptr) const;

    // The area as a path; an infinite region gives GDI+'s huge square.
    QPainterPath Area() const;

private:
    // Stays empty while m_infinite is set; read it through Area where an infinite region must have
    // a shape.
    QPainterPath m_area;
    // The constructors that take a shape turn this off, even when the shape is empty.
    bool m_infinite = true;
};

} // namespace Gdiplus
