#pragma once
// CRoundRectangle: a rectangle with quarter-ellipse corners; its handle sets the corner radius, which
// drawing lowers to half the smaller side of the target.

#include "Calendar/outlines/CFontElement.h"

class CRoundRectangle : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CRoundRectangle)
public:
    CRoundRectangle();
    explicit CRoundRectangle(float radius);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    // Corner radius in design x-units.
    float CornerRadius = 0.0f;
};
