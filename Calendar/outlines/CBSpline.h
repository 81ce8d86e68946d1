#pragma once
// CBSpline: a uniform cubic B-spline that passes through its points, open or closed. Every through point
// is a handle of its own; the canvas also moves, inserts and removes points, after which the element
// refits its design rectangle to them.

#include "Calendar/outlines/CFontElement.h"

class CBSpline : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CBSpline)
public:
    enum
    {
        OPEN = 1,
        CLOSED = 2
    };

    CBSpline();
    // With more than 3 points the control points and lengths are computed at once.
    CBSpline(const PointF* points, int count, int mode);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    PointF GetPointAtLength(float distance, PointF* normal) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;
    void ComputeSegmentLengths() override;

    // Refits: the through points become page units in the target (x, y, w, h), transformed by the
    // matrix when one is given; control points and lengths follow. Each returns the new bounds.
    RectF NormalizeToRect(const Gdiplus::Matrix* matrix, float x, float y, float w, float h);
    RectF MoveControlPointFit(int index, const Gdiplus::Matrix* matrix, float x, float y, float w, float h,
                              float newX, float newY, float unusedX, float unusedY, RectF unionRect);
    RectF RemoveControlPoint(int index, float x, float y, float w, float h, RectF unionRect);
    // (newX, newY) is in design units; it goes after the point at index.
    RectF InsertControlPoint(int index, const Gdiplus::Matrix* matrix, float newX, float newY, float x,
                             float y, float w, float h, RectF unionRect);

    // The control polygon through which the curve interpolates ThroughPoints (end points tripled).
    void ComputeControlPoints();
    // Solves the tridiagonal system with 1, 4, 1 on its three diagonals for x and y at once; the
    // solution replaces rhs.
    static void SolveTridiagonal(CPointFArray& rhs);

    int ClosedMode = OPEN;
    CPointFArray ControlPoints;
    CPointFArray ThroughPoints;
    CPointFArray Samples;

    static constexpr int SamplesPerSpan = 15;

private:
    // The through points mapped into the target and transformed.
    CPointFArray MappedPoints(const Gdiplus::Matrix* matrix, float x, float y, float w, float h) const;
    // Stores the refitted points, unites the bounds with unionRect, takes them as DesignRect and turns
    // the side over when the target is mirrored on one axis.
    RectF FitToPoints(CPointFArray points, float w, float h, const RectF& unionRect);
};
