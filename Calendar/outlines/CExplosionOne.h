#pragma once
// CExplosionOne: the fixed 24-point burst. Every drawing resets DesignRect to the table's frame.

#include "Calendar/outlines/CFontElement.h"

class CExplosionOne : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CExplosionOne)
public:
    CExplosionOne();

    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
};
