#pragma once
// CParallelQuad: the parallelogram family (parallelogram, trapezoids with a narrow top or bottom,
// diamond); its handle sets the inset.

#include "Calendar/outlines/CFontElement.h"

class CParallelQuad : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CParallelQuad)
public:
    enum
    {
        PARALLELOGRAM = 1,
        TRAPEZOID_NARROW_TOP = 2,
        TRAPEZOID_NARROW_BOTTOM = 3,
        DIAMOND = 4
    };

    CParallelQuad();
    // The creator sets Variant.
    explicit CParallelQuad(float inset);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    int Variant = PARALLELOGRAM;
    // Design x-units; y-units for the diamond.
    float Inset = 0.0f;
};
