#pragma once
// CFontPolyline: straight lines through a list of points, each point carrying the weight with which it
// follows a drag of the element's handle.

#include "Calendar/outlines/CFontElement.h"

class CFontPolyline : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CFontPolyline)
public:
    CFontPolyline();
    // Every weight (0, 0).
    CFontPolyline(const PointF* points, int count);
    CFontPolyline(const PointF* points, const PointF* weights, int count);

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

    CPointFArray Points;
    CPointFArray DragWeights;

private:
    // Point i mapped into the target and moved by its weighted share of the drag (dx, dy).
    PointF MovedPoint(int i, float x, float y, float w, float h, float dx, float dy) const;
};
