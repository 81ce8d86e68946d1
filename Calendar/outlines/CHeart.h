#pragma once
// CHeart: a heart of two B-spline halves meeting at the bottom tip and the top dip, no handle.

#include "Calendar/outlines/CFontElement.h"

class CHeart : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CHeart)
public:
    CHeart();

    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;

    // The through points of the two halves, in the units of a 300 x 300 frame.
    static const PointF LeftHalf[8];
    static const PointF RightHalf[8];
};
