#pragma once
// CDrumShape: a cushion through eight points (four corners and four side middles) joined by a closed
// chain of quadratic pieces; three handles set the corner inset and how far the sides are pulled in.

#include "Calendar/outlines/CFontElement.h"

class CDrumShape : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CDrumShape)
public:
    CDrumShape();
    CDrumShape(float cornerInset, float sideBulge, float topBulge);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    // Fills Points from DesignRect and the three insets.
    void ComputePoints();

    float CornerInset = 30.0f;
    float SideBulge = 0.0f;
    float TopBulge = 0.0f;
    // Corners 0, 2, 4, 6 and side middles 1, 3, 5, 7, clockwise from the top left; never stored.
    PointF Points[8];
};
