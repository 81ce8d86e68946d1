#pragma once
// CExplosionTwo: the fixed 28-point burst. Every drawing resets DesignRect to the table's frame.

#include "Calendar/outlines/CFontElement.h"

class CExplosionTwo : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CExplosionTwo)
public:
    CExplosionTwo();

    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
};
