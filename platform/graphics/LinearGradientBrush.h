#pragma once
// A linear gradient brush: colours change along the line from the first point to the second and stay
// constant across it; beyond the ends the ramp repeats (wrap mode tile) or mirrors. Blend factors,
// the bell-shaped and triangular blends and interpolation colours shape the ramp; colours are
// interpolated without premultiplication.

#include "platform/graphics/Brush.h"
#include "platform/graphics/GradientRamp.h"
#include "platform/graphics/Matrix.h"

namespace Gdiplus
{

class LinearGradientBrush : public Brush
{
public:
    LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1, const Color& color2);
    LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, LinearGradientMode mode);

    std::unique_ptr<Brush> Clone() const override { return std::make_unique<LinearGradientBrush>(*this); }
    BrushType GetType() const override { return BrushTypeLinearGradient; }
    QBrush ToQBrush(const BrushContext& context) const override;
    bool Opaque() const override;

    Status SetLinearColors(const Color& color1, const Color& color2);
    Status GetLinearColors(Color* colors) const;
    Status GetRectangle(RectF* rect) const;
    Status SetBlend(const REAL* blendFactors, const REAL* blendPositions, int count);
    int GetBlendCount() const { return m_ramp.GetBlendCount(); }
    Status GetBlend(REAL* blendFactors, REAL* blendPositions, int count) const;
    Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
    Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
    Status SetInterpolationColors(const Color* presetColors, const REAL* blendPositions, int count);
    int GetInterpolationColorCount() const { return m_ramp.GetInterpolationColorCount(); }
    Status GetInterpolationColors(Color* presetColors, REAL* blendPositions, int count) const;
    WrapMode GetWrapMode() const { return m_wrapMode; }
    Status SetWrapMode(WrapMode wrapMode);
    Status SetGammaCorrection(BOOL useGammaCorrection);

    Status GetTransform(Matrix* matrix) const;
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

    // The colour at a point of the world, as the brush paints it (tests and hit probes).
    ARGB ColorAt(const PointF& point) const;

private:
    PointF m_start;
    PointF m_end;
    Color m_colors[2];
    GradientRamp m_ramp;
    WrapMode m_wrapMode = WrapModeTile;
    Matrix m_transform;
    bool m_gamma = false;
};

} // namespace Gdiplus
