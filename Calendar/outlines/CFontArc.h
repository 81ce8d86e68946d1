#pragma once
// CFontArc: a circular arc from StartAngle clockwise on the screen to EndAngle (an end below the start
// wraps once round the circle). CFont3parc and CFont3pCircle build on it and are stored as arcs.

#include "Calendar/outlines/CFontElement.h"

class CFontArc : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CFontArc)
public:
    CFontArc();
    CFontArc(int side, float cx, float cy, double radius, double start, double end);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    PointF GetPointAtLength(float distance, PointF* normal) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;
    void ComputeSegmentLengths() override;

    // EndAngle, or EndAngle + 2 pi when it lies below StartAngle: the sweep is never negative.
    double EffectiveEnd() const;

    // [0].x start-angle weight, [1].x end-angle weight, [2].x radius weight (for the three-point circle:
    // the weight pair of each defining point).
    PointF DragWeights[3];
    float CenterX = 0.0f;
    float CenterY = 0.0f;
    double Radius = 0.0;
    double StartAngle = 0.0;
    double EndAngle = 0.0;

protected:
    explicit CFontArc(int typeId);
    // Copies the arc fields and the base fields a clone carries.
    void CopyArcFieldsTo(CFontArc& copy) const;

private:
    struct ArcValues
    {
        double Radius;
        double Start;
        double End;
    };
    ArcValues DraggedValues(float x, float y, float w, float h, float curX, float curY, float startX,
                            float startY) const;
};

// The three-point arc: an arc with its defining points, which are not stored.
class CFont3parc : public CFontArc
{
public:
    CFont3parc();

    PointF Points[3];
};

// The circle through three points, fitted whenever it is built, copied or committed after a drag.
class CFont3pCircle : public CFontArc
{
public:
    CFont3pCircle();
    // Fits the circle through the points; collinear points show "无法构造三点圆！" and leave it unfitted.
    CFont3pCircle(int side, float x1, float y1, float x2, float y2, float x3, float y3, double start);

    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    // The three points, which the record does not hold.
    void WriteRuntimeState(CArchive& ar) const override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    // Fits centre, radius and angles through Points, keeping StartAngle. Returns false for collinear
    // points, which leave the circle as it was; reportFailure then shows the message.
    bool FitCircle(bool reportFailure);

    PointF Points[3];

private:
    struct Silent
    {
    };
    // Builds without a message: copies and drag previews must not open a box on every repaint.
    CFont3pCircle(Silent, int side, const PointF* points, double start);
    void MovedPoints(PointF* out, float x, float y, float w, float h, float curX, float curY, float startX,
                     float startY) const;
};
