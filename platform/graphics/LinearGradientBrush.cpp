/*
 * Keeps a gradient as a line between two points, two end colours, a ramp, a wrap mode and a
 * transform, and turns them into colour in two ways. ToQBrush samples the ramp into a Qt gradient
 * for painting, while ColorAt works out a single point directly, so a change to wrapping or
 * transform in one has to be matched in the other. The points stay in the brush's own coordinates
 * and m_transform carries them to the world. Setters change stored state alone, so a QBrush made
 * earlier does not follow them.
 */
#include "platform/graphics/LinearGradientBrush.h"

#include <QLinearGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Gdiplus
{

// Coinciding points give no direction for the ramp. A constructor cannot return a status, so the
// failure goes to Result; the members are set all the same.
LinearGradientBrush::LinearGradientBrush(const PointF& point1, const PointF& point2, const Color& color1,
                                         const Color& color2)
    : m_start(point1), m_end(point2), m_colors{color1, color2}
{
    if (point1 == point2)
        Result(OutOfMemory);
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2,
                                         LinearGradientMode mode)
    : m_colors{color1, color2}
{
    switch (mode)
    {
    case LinearGradientModeVertical:
        m_start = PointF(rect.X, rect.Y);
        m_end = PointF(rect.X, rect.Y + rect.Height);
        break;
    case LinearGradientModeForwardDiagonal:
        m_start = PointF(rect.X, rect.Y);
        m_end = PointF(rect.X + rect.Width, rect.Y + rect.Height);
        break;
    // From the top right corner to the bottom left, so m_end.X lies left of m_start.X for a
    // positive width.
    case LinearGradientModeBackwardDiagonal:
        m_start = PointF(rect.X + rect.Width, rect.Y);
        m_end = PointF(rect.X, rect.Y + rect.Height);
        break;
    // The horizontal mode, and the fallback for a mode value not listed above.
    default:
        m_start = PointF(rect.X, rect.Y);
        m_end = PointF(rect.X + rect.Width, rect.Y);
        break;
    }
    // Either side being zero is reported, even the one the chosen mode does not run along: a
    // vertical gradient in a rectangle of no width fails too.
    if (rect.Width == 0.0f || rect.Height == 0.0f)
        Result(OutOfMemory);
}

QBrush LinearGradientBrush::ToQBrush(const BrushContext&) const
{
    QLinearGradient gradient(QPointF(m_start.X, m_start.Y), QPointF(m_end.X, m_end.Y));
    // Dense stops computed here carry the blend and the interpolation without premultiplication;
    // between two neighbouring stops Qt's own interpolation changes nothing visible.
    constexpr int stops = 256;
    // The end colours are handed over on each call, so the table reflects the latest
    // SetLinearColors.
    const std::vector<ARGB> table = m_ramp.Table(stops, m_colors[0].GetValue(), m_colors[1].GetValue());
    QGradientStops list;
    list.reserve(stops);
    // Dividing by stops - 1 puts the first stop at 0 and the last at exactly 1; stop 51 lies at 51
    // / 255 = 0.2. fromRgba keeps the alpha, which QColor's plain QRgb constructor would drop.
    for (int i = 0; i < stops; ++i)
        list.append({double(i) / (stops - 1), QColor::fromRgba(table[size_t(i)])});
    gradient.setStops(list);
    switch (m_wrapMode)
    {
    case WrapModeTile:
        gradient.setSpread(QGradient::RepeatSpread);
        break;
    case WrapModeClamp:
        gradient.setSpread(QGradient::PadSpread);
        break;
    // The remaining wrap modes all mirror: along a line only the flip between neighbouring repeats
    // can be told apart. ColorAt makes the same choice.
    default:
        gradient.setSpread(QGradient::ReflectSpread);
        break;
    }
    QBrush brush(gradient);
    // The gradient was built from untransformed points, so the transform is applied here, once, on
    // the brush.
    brush.setTransform(m_transform.ToQTransform());
    return brush;
}

// Goes the opposite way to ToQBrush: the world point is taken back through the inverse transform
// into the brush's coordinates, and its place along the line then picks the colour.
ARGB LinearGradientBrush::ColorAt(const PointF& point) const
{
    // A copy, since Invert works in place. A transform that cannot be inverted has no way back to
    // the line, and the first colour stands in.
    Matrix inverse = m_transform;
    if (inverse.Invert() != Ok)
        return m_colors[0].GetValue();
    const PointF p = inverse.Map(point);
    const double dx = m_end.X - m_start.X, dy = m_end.Y - m_start.Y;
    const double len2 = dx * dx + dy * dy;
    // A line of no length would divide by zero below.
    if (len2 <= 0.0)
        return m_colors[0].GetValue();
    // The projection on the line, 0 at the start and 1 at the end. For a line from (0, 0) to (100,
    // 0) the point (25, 40) gives 2500 / 10000 = 0.25; its distance from the line drops out.
    double t = ((p.X - m_start.X) * dx + (p.Y - m_start.Y) * dy) / len2;
    switch (m_wrapMode)
    {
    case WrapModeTile:
        // The floor, unlike truncation, also brings negative places into range: 1.25 becomes 0.25
        // and -0.25 becomes 0.75.
        t -= std::floor(t);
        break;
    case WrapModeClamp:
        t = std::clamp(t, 0.0, 1.0);
        break;
    default:
        // A triangle wave of period 2: the nearest even number is subtracted and the sign dropped.
        // 1.25 gives |1.25 - 2| = 0.75, running back from the end, and -0.25 gives 0.25.
        t = std::fabs(t - 2.0 * std::floor(t / 2.0 + 0.5));
        break;
    }
    return m_ramp.ColorAt(REAL(t), m_colors[0].GetValue(), m_colors[1].GetValue());
}

Status LinearGradientBrush::SetLinearColors(const Color& color1, const Color& color2)
{
    m_colors[0] = color1;
    m_colors[1] = color2;
    return Result(Ok);
}

// Judges by the alpha of the colours that feed the ramp. Interpolation colours, once set, decide
// alone, and the two end colours are not looked at.
bool LinearGradientBrush::Opaque() const
{
    const int count = m_ramp.GetInterpolationColorCount();
    if (count > 0)
    {
        std::vector<Color> colors(static_cast<size_t>(count));
        // The positions play no part in the answer; the getter fills both arrays together.
        std::vector<REAL> positions(static_cast<size_t>(count));
        m_ramp.GetInterpolationColors(colors.data(), positions.data(), count);
        return std::all_of(colors.begin(), colors.end(), [](const Color& c) { return c.GetA() == 255; });
    }
    return m_colors[0].GetA() == 255 && m_colors[1].GetA() == 255;
}

// The caller's array must have room for two colours.
Status LinearGradientBrush::GetLinearColors(Color* colors) const
{
    if (!colors)
        return Result(InvalidParameter);
    colors[0] = m_colors[0];
    colors[1] = m_colors[1];
    return Result(Ok);
}

// The box spanned by the two points before m_transform. The minimum and the absolute difference
// keep it normalised when the end lies left of or above the start.
Status LinearGradientBrush::GetRectangle(RectF* rect) const
{
    if (!rect)
        return Result(InvalidParameter);
    const REAL x = std::min(m_start.X, m_end.X), y = std::min(m_start.Y, m_end.Y);
    *rect = RectF(x, y, std::fabs(m_end.X - m_start.X), std::fabs(m_end.Y - m_start.Y));
    return Result(Ok);
}

Status LinearGradientBrush::SetBlend(const REAL* blendFactors, const REAL* blendPositions, int count)
{
    return Result(m_ramp.SetBlend(blendFactors, blendPositions, count));
}

Status LinearGradientBrush::GetBlend(REAL* blendFactors, REAL* blendPositions, int count) const
{
    return Result(m_ramp.GetBlend(blendFactors, blendPositions, count));
}

Status LinearGradientBrush::SetBlendBellShape(REAL focus, REAL scale)
{
    return Result(m_ramp.SetBlendBellShape(focus, scale));
}

Status LinearGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale)
{
    return Result(m_ramp.SetBlendTriangularShape(focus, scale));
}

Status LinearGradientBrush::SetInterpolationColors(const Color* presetColors, const REAL* blendPositions,
                                                   int count)
{
    return Result(m_ramp.SetInterpolationColors(presetColors, blendPositions, count));
}

Status LinearGradientBrush::GetInterpolationColors(Color* presetColors, REAL* blendPositions, int count) const
{
    return Result(m_ramp.GetInterpolationColors(presetColors, blendPositions, count));
}

Status LinearGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    m_wrapMode = wrapMode;
    return Result(Ok);
}

Status LinearGradientBrush::SetGammaCorrection(BOOL useGammaCorrection)
{
    m_gamma = useGammaCorrection != FALSE;
    return Result(Ok);
}

Status LinearGradientBrush::GetTransform(Matrix* matrix) const
{
    if (!matrix)
        return Result(InvalidParameter);
    *matrix = m_transform;
    return Result(Ok);
}

// A matrix that cannot be inverted is accepted here; ColorAt then falls back to the first colour.
Status LinearGradientBrush::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return Result(InvalidParameter);
    m_transform = *matrix;
    return Result(Ok);
}

Status LinearGradientBrush::ResetTransform()
{
    return Result(m_transform.Reset());
}

// A null matrix is refused by Matrix::Multiply, which leaves the transform as it was.
Status LinearGradientBrush::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    return Result(m_transform.Multiply(matrix, order));
}

// The order matters once a transform is set: after a scale by 2, a prepended shift of 10 moves the
// gradient by 20 in the world, an appended one by 10.
Status LinearGradientBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return Result(m_transform.Translate(dx, dy, order));
}

Status LinearGradientBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return Result(m_transform.Scale(sx, sy, order));
}

Status LinearGradientBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    return Result(m_transform.Rotate(angle, order));
}

} // namespace Gdiplus
