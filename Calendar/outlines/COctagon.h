#pragma once
// COctagon: the octagon family (octagon, cross with square notches, rectangle with concave corners);
// its handle sets the corner inset, which drawing lowers to half the smaller side of the target.

#include "Calendar/outlines/CFontElement.h"

class COctagon : public CFontElement
{
    DECLARE_RUNTIME_CLASS(COctagon)
public:
    enum
    {
        OCTAGON = 1,
        CROSS = 2,
        CONCAVE_CORNERS = 3
    };

    COctagon();
    // The creator sets Variant.
    explicit COctagon(float inset);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    int Variant = OCTAGON;
    // Design x-units.
    float Inset = 0.0f;
};
