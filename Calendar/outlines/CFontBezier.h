#pragma once
// CFontBezier: a chain of quadratic Bezier pieces through a list of points. Even control points lie on
// the curve; each odd one is placed so that its piece passes through the through point half-way.

#include "Calendar/outlines/CFontElement.h"

class CFontBezier : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CFontBezier)
public:
    CFontBezier();
    // Copies the points and weights (a null weights list means all (0, 0)) and derives the control points.
    CFontBezier(const PointF* throughPoints, const PointF* weights, int count);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void DrawGuides(Gdiplus::Graphics* graphics, float x, float y, float w, float h, int unused) override;
    PointF GetPointAtLength(float distance, PointF* normal) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;
    void ComputeSegmentLengths() override;

    // Rebuilds ControlPoints from ThroughPoints.
    void DeriveControlPoints();

    CPointFArray ControlPoints;
    CPointFArray ThroughPoints;
    CPointFArray DragWeights;
    CPointFArray Samples;

    // Pieces each quadratic segment is flattened into.
    static constexpr int SamplesPerSegment = 50;

private:
    PointF MovedPoint(int i, float x, float y, float w, float h, float dx, float dy) const;
    // The cubic control points (c1, c2) of each quadratic segment, mapped, appended to the path.
    void AddMappedSegments(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) const;
};
