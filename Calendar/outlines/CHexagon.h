#pragma once
// CHexagon: a hexagon with pointed left and right ends; its handle sets how far the top and bottom
// edges are inset.

#include "Calendar/outlines/CFontElement.h"

class CHexagon : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CHexagon)
public:
    CHexagon();
    explicit CHexagon(float inset);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    // Design x-units.
    float Inset = 0.0f;
};
