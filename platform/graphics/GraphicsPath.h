#pragma once
// A path of figures with the GDI+ figure rules: lines, Beziers and arcs continue the open figure (a
// line joins the previous end to the new start); polygons, rectangles and ellipses add closed figures
// of their own; adding a path does not connect unless asked. Degenerate input adds nothing. Points are
// kept with their GDI+ point types, so that a path can be read back point by point.

#include "platform/graphics/GdiplusTypes.h"

#include <QPainterPath>
#include <memory>
#include <vector>

namespace Gdiplus
{

class Matrix;
class Pen;
class Graphics;

class GraphicsPath
{
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
    GraphicsPath(const PointF* points, const BYTE* types, int count, FillMode fillMode = FillModeAlternate);

    std::unique_ptr<GraphicsPath> Clone() const { return std::make_unique<GraphicsPath>(*this); }

    Status Reset();
    FillMode GetFillMode() const { return m_fillMode; }
    Status SetFillMode(FillMode fillMode);
    Status GetLastStatus() const { return m_lastStatus; }

    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();

    Status AddLine(const PointF& pt1, const PointF& pt2);
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2) { return AddLine(PointF(x1, y1), PointF(x2, y2)); }
    Status AddLines(const PointF* points, int count);
    Status AddBezier(const PointF& pt1, const PointF& pt2, const PointF& pt3, const PointF& pt4);
    Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status AddBeziers(const PointF* points, int count);
    // Angles in degrees, clockwise from the positive x axis, measured on the ellipse itself.
    Status AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddPolygon(const PointF* points, int count);
    Status AddRectangle(const RectF& rect);
    Status AddRectangles(const RectF* rects, int count);
    Status AddEllipse(const RectF& rect);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height)
    {
        return AddEllipse(RectF(x, y, width, height));
    }
    Status AddPath(const GraphicsPath* addingPath, BOOL connect);

    Status Transform(const Matrix* matrix);
    // Turns every curve into straight pieces no further than flatness from the curve.
    Status Flatten(const Matrix* matrix = nullptr, REAL flatness = 0.25f);
    // Replaces the path by the outline of what the pen would paint, as flattened closed figures.
    Status Widen(const Pen* pen, const Matrix* matrix = nullptr, REAL flatness = 0.25f);
    // Replaces the path by the outline of its filled area under the winding rule: the union of all
    // figures, without inner edges or crossings.
    Status Outline(const Matrix* matrix = nullptr, REAL flatness = 0.25f);
    // Reverses the order of the points (and so of the figures and their directions).
    Status Reverse();

    // The bounds of the points after the matrix; with a pen, of everything that pen paints (joins
    // and their miters included).
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    // Is the point inside the filled area under the path's fill rule?
    BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
    // Is the point on what the pen paints along the path?
    BOOL IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics* g = nullptr) const;
    BOOL IsOutlineVisible(const PointF& p, const Pen* pen, const Graphics* g = nullptr) const
    {
        return IsOutlineVisible(p.X, p.Y, pen, g);
    }

    int GetPointCount() const { return int(m_points.size()); }
    Status GetPathPoints(PointF* points, int count) const;
    Status GetPathTypes(BYTE* types, int count) const;
    Status GetLastPoint(PointF* lastPoint) const;
    const std::vector<PointF>& Points() const { return m_points; }
    const std::vector<BYTE>& Types() const { return m_types; }

    // The same geometry for QPainter (Beziers stay curves).
    QPainterPath ToQPainterPath() const;
    // Replaces the content by a QPainterPath's figures; closed subpaths keep their close flag.
    void SetFromQPainterPath(const QPainterPath& path);

private:
    Status Result(Status s) const
    {
        m_lastStatus = s;
        return s;
    }
    // Appends the first point of a connecting segment: starts a figure or joins with a line.
    void BeginSegment(const PointF& p);
    void AppendArcBeziers(const RectF& rect, REAL startAngle, REAL sweepAngle, bool startsWithLine);

    std::vector<PointF> m_points;
    std::vector<BYTE> m_types;
    FillMode m_fillMode = FillModeAlternate;
    bool m_newFigure = true;
    mutable Status m_lastStatus = Ok;
};

} // namespace Gdiplus
