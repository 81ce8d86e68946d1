#pragma once
// A path gradient brush: the colour runs from the surround colours on the boundary polygon (one per
// vertex, interpolated along each edge) to the centre colour at the centre point. Blend factors and
// interpolation colours run from the boundary (0) to the centre (1). Nothing is painted outside the
// polygon. The brush is rasterised by our own code into an image that QPainter then uses as a texture.

#include "platform/graphics/Brush.h"
#include "platform/graphics/GradientRamp.h"
#include "platform/graphics/Matrix.h"

#include <QImage>
#include <vector>

namespace Gdiplus
{

class GraphicsPath;

class PathGradientBrush : public Brush
{
public:
    PathGradientBrush(const PointF* points, int count, WrapMode wrapMode = WrapModeClamp);
    // The boundary is the path flattened into one polygon.
    explicit PathGradientBrush(const GraphicsPath* path);

    std::unique_ptr<Brush> Clone() const override { return std::make_unique<PathGradientBrush>(*this); }
    BrushType GetType() const override { return BrushTypePathGradient; }
    QBrush ToQBrush(const BrushContext& context) const override;
    bool DeviceAnchored() const override { return true; }

    Status GetCenterColor(Color* color) const;
    Status SetCenterColor(const Color& color);
    Status GetCenterPoint(PointF* point) const;
    Status SetCenterPoint(const PointF& point);
    int GetPointCount() const { return int(m_points.size()); }
    int GetSurroundColorCount() const { return int(m_surround.size()); }
    // Colours for the vertices in order; fewer than the vertices repeat the last one. count is set to
    // the number taken.
    Status SetSurroundColors(const Color* colors, int* count);
    Status GetSurroundColors(Color* colors, int* count) const;
    Status SetBlend(const REAL* blendFactors, const REAL* blendPositions, int count);
    int GetBlendCount() const { return m_ramp.GetBlendCount(); }
    Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
    Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
    Status SetInterpolationColors(const Color* presetColors, const REAL* blendPositions, int count);
    int GetInterpolationColorCount() const { return m_ramp.GetInterpolationColorCount(); }
    WrapMode GetWrapMode() const { return m_wrapMode; }
    Status SetWrapMode(WrapMode wrapMode);
    Status GetRectangle(RectF* rect) const;

    Status GetTransform(Matrix* matrix) const;
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

    // The brush rasterised over the device pixels of area, the brush mapped to the device by toDevice;
    // pixels outside the polygon are transparent (0). Premultiplied output is what QPainter draws
    // fastest.
    QImage Rasterise(const QRect& area, const QTransform& toDevice, bool premultiplied = false) const;

private:
    void SetDefaultCenter();

    std::vector<PointF> m_points;
    std::vector<ARGB> m_surround;
    Color m_centerColor = Color(Color::White);
    PointF m_center;
    GradientRamp m_ramp;
    WrapMode m_wrapMode = WrapModeClamp;
    Matrix m_transform;
};

} // namespace Gdiplus
