#pragma once
// CPentagon: a regular pentagon standing on its base, inscribed in the design rectangle; no handle.

#include "Calendar/outlines/CFontElement.h"

class CPentagon : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CPentagon)
public:
    CPentagon();

    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
};
