#pragma once
// A GDI region of whole device units for hit tests: rectangles and polygons with integer vertices
// (callers with float points truncate them toward zero, as the conversion to POINT does). A unit
// square (x, y)..(x + 1, y + 1) belongs to a polygon region when its centre lies inside under the
// polygon's fill mode, which gives GDI's rule: the left and top edges are inside, the right and bottom
// edges outside.

#include "platform/core/Geometry.h"

#include <QPainterPath>
#include <memory>
#include <vector>

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

class CRgn
{
public:
    CRgn() = default;

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int polyFillMode);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    // this = a (mode) b; returns the region kind or ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int combineMode);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    int GetRgnBox(RECT* rect) const;
    void OffsetRgn(int dx, int dy);
    BOOL IsValid() const { return m_shape != nullptr; }
    // The area for drawing: each unit square that belongs to the region is inside it.
    QPainterPath Area() const;
    void DeleteObject() { m_shape.reset(); }

    // The region's area; shared between copies, replaced (never changed) by the operations.
    struct Shape;

private:
    std::shared_ptr<const Shape> m_shape;
};
