#pragma once
// CFontEllipse: an ellipse or elliptic arc. Until its lengths are computed it draws as a whole ellipse
// centred in the target; afterwards as the polyline of its samples, one every 1/300 of a turn.

#include "Calendar/outlines/CFontElement.h"

class CFontEllipse : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CFontEllipse)
public:
    CFontEllipse();
    // An end below the start gains 2 pi.
    CFontEllipse(float cx, float cy, double rx, double ry, double start, double end, int side);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void DrawGuides(Gdiplus::Graphics* graphics, float x, float y, float w, float h, int unused) override;
    PointF GetPointAtLength(float distance, PointF* normal) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;
    void ComputeSegmentLengths() override;

    // [0] = (start-angle, end-angle) weights, [1] = (right-edge x, bottom-edge y), [2] = (left-edge x,
    // top-edge y).
    PointF DragWeights[3];
    float CenterX = 0.0f;
    float CenterY = 0.0f;
    double RadiusX = 0.0;
    double RadiusY = 0.0;
    double StartAngle = 0.0;
    double EndAngle = 0.0;
    CPointFArray Samples;

    // Largest sweep, in turns, that is sampled (an edit produces at most two).
    static constexpr int MaxSweepTurns = 4;

private:
    // The whole ellipse drawn before samples exist, in target units.
    RectF WholeEllipseRect(float x, float y, float w, float h) const;
    CFontEllipse Dragged(float x, float y, float w, float h, float curX, float curY, float startX,
                         float startY) const;
};
