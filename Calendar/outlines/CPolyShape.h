#pragma once
// CPolyShape: a figure the user clicked point by point. Each point says whether the stretch ending at it
// is straight (1) or curved (4); a closed figure returns to its first point. Every point is a handle.

#include "Calendar/outlines/CFontElement.h"

class CPolyShape : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CPolyShape)
public:
    enum
    {
        OPEN = 1,
        CLOSED = 2
    };
    enum
    {
        SEGMENT_LINE = 1,
        SEGMENT_CURVE = 4
    };

    CPolyShape();
    CPolyShape(const PointF* points, const UINT* kinds, int count, int closedMode, int mode);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    // Moves point index to (newX, newY) in target units and refits DesignRect to the points, keeping the
    // target's orientation; the points are afterwards in target units. Returns the new DesignRect.
    static RectF MoveControlPointFit(CPolyShape& shape, int index, const Gdiplus::Matrix* matrix, float x,
                                     float y, float w, float h, float newX, float newY, RectF extraRect);
    // Re-expresses the points in the target (x, y, w, h), which becomes DesignRect; returns their bounds.
    static RectF NormalizeToRect(CPolyShape& shape, const Gdiplus::Matrix* matrix, float x, float y, float w,
                                 float h);

    // The kind of the stretch ending at point i; a point beyond the kinds list is straight.
    UINT KindAt(int i) const;

    int ClosedMode = OPEN;
    // Kind of the closing stretch of a closed figure (1 or 4).
    int Mode = SEGMENT_LINE;
    CPointFArray Points;
    CUIntArray SegmentKinds;
};
