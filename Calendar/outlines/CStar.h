#pragma once
// CStar: a star of PointCount points inscribed in the design rectangle; its handle sets the ratio of the
// inner to the outer radius.

#include "Calendar/outlines/CFontElement.h"

class CStar : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CStar)
public:
    CStar();
    CStar(int points, float ratio);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    int PointCount = 5;
    // Inner radius / outer radius.
    float InnerRatio = 0.5f;

    // More points than any star of the gallery or a sensible edit; a file asking for more is damaged.
    static constexpr int MaxPointCount = 4096;
};
