/*
 * Value types with the edge and overlap arithmetic for drawing and for stored records. RectF keeps
 * a corner and a size and works out its right and bottom edges when asked, while RECT keeps four
 * edges and works out its size. Nothing here clamps or reorders values, so a negative size can
 * arise and is carried on into later results.
 */
#pragma once
// Plain geometry values: single-precision points, sizes and rectangles as the drawing layer uses them,
// and the integer POINT, SIZE and RECT of stored records (a RECT travels as 16 raw bytes).

#include "WinTypes.h"

#include <algorithm>

struct PointF
{
    float X = 0.0f;
    float Y = 0.0f;

    constexpr PointF() = default;
    constexpr PointF(float x, float y) : X(x), Y(y) {}
    constexpr PointF operator+(const PointF& o) const { return {X + o.X, Y + o.Y}; }
    constexpr PointF operator-(const PointF& o) const { return {X - o.X, Y - o.Y}; }
    // Exact comparison without a tolerance: two points reached by different float calculations may
    // differ in the last bit and count as unequal.
    constexpr bool Equals(const PointF& o) const { return X == o.X && Y == o.Y; }
    constexpr bool operator==(const PointF& o) const = default;
};

struct SizeF
{
    float Width = 0.0f;
    float Height = 0.0f;

    constexpr SizeF() = default;
    constexpr SizeF(float w, float h) : Width(w), Height(h) {}
    // Both sides must be exactly zero. A size of 0 by 5 is not Empty here, though a RectF of that
    // size has an empty area.
    constexpr bool Empty() const { return Width == 0.0f && Height == 0.0f; }
    constexpr bool operator==(const SizeF& o) const = default;
};

struct RectF
{
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    constexpr RectF() = default;
    constexpr RectF(float x, float y, float w, float h) : X(x), Y(y), Width(w), Height(h) {}
    constexpr RectF(const PointF& p, const SizeF& s) : X(p.X), Y(p.Y), Width(s.Width), Height(s.Height) {}

    constexpr float GetLeft() const { return X; }
    constexpr float GetTop() const { return Y; }
    constexpr float GetRight() const { return X + Width; }
    constexpr float GetBottom() const { return Y + Height; }
    constexpr PointF GetLocation() const { return {X, Y}; }
    constexpr SizeF GetSize() const { return {Width, Height}; }
    constexpr bool IsEmptyArea() const { return Width <= 0.0f || Height <= 0.0f; }
    constexpr bool Contains(float x, float y) const
    {
        // The left and top edges belong to the rectangle, the right and bottom ones do not: with X
        // = 0 and Width = 10, x = 0 is inside and x = 10 is outside. Rectangles laid edge to edge
        // thus never both claim a point.
        return x >= X && x < X + Width && y >= Y && y < Y + Height;
    }
    constexpr bool Contains(const PointF& p) const { return Contains(p.X, p.Y); }
    constexpr void Offset(float dx, float dy)
    {
        X += dx;
        Y += dy;
    }
    constexpr void Inflate(float dx, float dy)
    {
        // Grows about the centre, so each size changes by twice the distance: (10, 10, 20, 20)
        // inflated by 2 and 3 becomes (8, 7, 24, 26). Negative distances shrink it, possibly below
        // zero.
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    constexpr bool Equals(const RectF& o) const { return *this == o; }
    constexpr bool operator==(const RectF& o) const = default;

    // The overlap of a and b; false (and an empty c) when they do not overlap.
    static bool Intersect(RectF& c, const RectF& a, const RectF& b)
    {
        // The four edges are worked out before c is written, so c may be the same object as a or
        // b.
        const float left = std::max(a.X, b.X);
        const float top = std::max(a.Y, b.Y);
        const float right = std::min(a.GetRight(), b.GetRight());
        const float bottom = std::min(a.GetBottom(), b.GetBottom());
        // Without an overlap the size comes out zero or negative: spans 0 to 10 and 15 to 20 give
        // left 15, right 10 and width -5. Test such a result with IsEmptyArea, not by comparing
        // with zero. Rectangles that only touch also give false.
        c = RectF(left, top, right - left, bottom - top);
        return !c.IsEmptyArea();
    }
    // The smallest rectangle holding a and b.
    static bool Union(RectF& c, const RectF& a, const RectF& b)
    {
        const float left = std::min(a.X, b.X);
        const float top = std::min(a.Y, b.Y);
        const float right = std::max(a.GetRight(), b.GetRight());
        const float bottom = std::max(a.GetBottom(), b.GetBottom());
        // An empty input still counts as a position: a default RectF joined with (10, 10, 5, 5)
        // gives (0, 0, 15, 15). Start a running union from the first real rectangle.
        c = RectF(left, top, right - left, bottom - top);
        return !c.IsEmptyArea();
    }
};

struct POINT
{
    LONG x = 0;
    LONG y = 0;
    constexpr bool operator==(const POINT& o) const = default;
};

struct SIZE
{
    LONG cx = 0;
    LONG cy = 0;
    constexpr bool operator==(const SIZE& o) const = default;
};

struct RECT
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr bool PtInRect(const POINT& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool operator==(const RECT& o) const = default;
};

// Stops the build when padding or a wider LONG would change these layouts.
static_assert(sizeof(PointF) == 8 && sizeof(RectF) == 16 && sizeof(RECT) == 16 && sizeof(POINT) == 8);
