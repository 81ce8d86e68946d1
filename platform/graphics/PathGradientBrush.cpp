/*
 * Paints a polygon whose colour runs from its boundary to a centre point, by computing the pixels
 * here and handing Qt a finished image. The constructors store the polygon, one white surround
 * colour and a default centre, and the setters change only this stored state. Nothing is cached:
 * ToQBrush joins the brush and world transforms and calls Rasterise, which reads the current state
 * afresh. Rasterise maps the polygon to device pixels, prepares colour tables and triangle
 * equations, and then fills rows, on several threads if the area is large.
 */
#include "platform/graphics/PathGradientBrush.h"

#include "platform/graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Gdiplus
{

PathGradientBrush::PathGradientBrush(const PointF* points, int count, WrapMode wrapMode)
    : m_wrapMode(wrapMode)
{
    // A refused polygon leaves both m_points and m_surround empty, a state that Rasterise and
    // GetRectangle check for before indexing.
    if (!points || count < 2)
    {
        Result(OutOfMemory);
        return;
    }
    m_points.assign(points, points + count);
    m_surround.assign(1, Color::White);
    SetDefaultCenter();
}

PathGradientBrush::PathGradientBrush(const GraphicsPath* path)
{
    if (!path || path->GetPointCount() < 2)
    {
        Result(OutOfMemory);
        return;
    }
    // Flatten changes the path it works on, so it runs on a copy and the caller's path keeps its
    // curves.
    GraphicsPath flat(*path);
    flat.Flatten();
    m_points = flat.Points();
    // A closed polygon need not repeat its first point.
    if (m_points.size() > 2 && m_points.front() == m_points.back())
        m_points.pop_back();
    m_surround.assign(1, Color::White);
    SetDefaultCenter();
}

// The centre of gravity of the polygon's area (the mean of the vertices for a polygon without area).
void PathGradientBrush::SetDefaultCenter()
{
    double area = 0, cx = 0, cy = 0;
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const PointF& a = m_points[i];
        const PointF& b = m_points[(i + 1) % n];
        // The cross products add up to twice the signed area, which is why the division below is
        // by 3 * area and not 6. For the square (0,0), (2,0), (2,2), (0,2), area is 8 and cx is
        // 24, so the centre's x is 24 / 24 = 1. With the opposite winding both sums change sign
        // and the quotient stays the same.
        const double cross = double(a.X) * b.Y - double(b.X) * a.Y;
        area += cross;
        cx += (double(a.X) + b.X) * cross;
        cy += (double(a.Y) + b.Y) * cross;
    }
    // Points on one line, or just two points, give an area of about zero, and dividing by it would
    // throw the centre far away.
    if (std::fabs(area) > 1e-9)
    {
        m_center = PointF(REAL(cx / (3 * area)), REAL(cy / (3 * area)));
        return;
    }
    double sx = 0, sy = 0;
    for (const PointF& p : m_points)
    {
        sx += p.X;
        sy += p.Y;
    }
    m_center = n ? PointF(REAL(sx / double(n)), REAL(sy / double(n))) : PointF();
}

namespace
{

// One colour in float, so that mixing loses nothing until Join rounds it.
struct Channels
{
    float a, r, g, b;
};

Channels Split(ARGB c)
{
    return {float(c >> 24), float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF)};
}

// Channels here are always mixes of values within 0..255 by shares within 0..1.
inline __attribute__((always_inline)) ARGB Channel(float v)
{
    // Adding a half and truncating rounds to the nearest value for non-negative v: 127.5 becomes
    // 128, while 255 stays 255.
    return ARGB(int(v + 0.5f));
}

inline __attribute__((always_inline)) ARGB Join(float a, float r, float g, float b)
{
    // Nothing is masked here, so a channel above 255 would spill into its neighbour; callers must
    // keep their mixes in range.
    return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

} // namespace

// Each pixel centre p inside the fan of triangles (centre, vertex i, vertex i + 1) is written as
// centre + a (v_i - centre) + b (v_i+1 - centre): s = a + b runs from 0 at the centre to 1 on the
// boundary and b / s is the place along the edge. Rows are walked span by span: a and b are linear
// along a row, so each triangle covers one run of pixels that is found by solving a >= 0, b >= 0,
// a + b <= 1 for x.
QImage PathGradientBrush::Rasterise(const QRect& area, const QTransform& toDevice, bool premultiplied) const
{
    QImage image(area.size(), premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    // An empty area or a failed allocation gives a null image, which has no rows to write to.
    if (image.isNull())
        return image;
    const size_t n = m_points.size();
    // This test must come before m_surround is used: a refused polygon has no surround colours,
    // and size() - 1 would wrap round.
    if (n < 2)
    {
        image.fill(0);
        return image;
    }

    // An affine mapping keeps the shares a and b of a point, so it is enough to map the vertices
    // and the centre once. No inverse is needed, and a transform that flattens the polygon merely
    // yields triangles without area.
    std::vector<QPointF> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = toDevice.map(QPointF(m_points[i].X, m_points[i].Y));
    const QPointF c = toDevice.map(QPointF(m_center.X, m_center.Y));

    // Colour ramp from the boundary (index 0) to the centre (last index).
    constexpr int steps = 1024;
    // Interpolation colours take precedence: when there are some, neither the blend factors nor
    // the centre and surround colours affect the result.
    const bool preset = m_ramp.GetInterpolationColorCount() > 0;
    // There is one entry more than steps because both ends are looked up, index 0 and index 1024.
    // The factors are clamped because Join and the vector code rely on shares within 0..1.
    std::vector<float> factor(steps + 1);
    std::vector<ARGB> presetColors;
    if (preset)
        presetColors = m_ramp.Table(steps + 1, 0, 0);
    else
        for (int i = 0; i <= steps; ++i)
            factor[size_t(i)] = std::clamp(m_ramp.FactorAt(float(i) / steps), 0.0f, 1.0f);
    const Channels centre = Split(m_centerColor.GetValue());
    // Vertices beyond the last given colour repeat it: with 5 vertices and 2 colours, vertex 0
    // gets the first and vertices 1 to 4 the second.
    std::vector<Channels> surround(n);
    for (size_t i = 0; i < n; ++i)
        surround[i] = Split(m_surround[std::min(i, m_surround.size() - 1)]);

    // One triangle of the fan, stored as two linear functions of the pixel's column and row,
    // counted from the corner of area.
    struct Triangle
    {
        double a0, ax, ay, b0, bx, by; // a = a0 + ax x + ay y, b likewise, at pixel centres
        size_t i, j;
        bool valid;
    };
    std::vector<Triangle> fan(n);
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        const double e1x = v[i].x() - c.x(), e1y = v[i].y() - c.y();
        const double e2x = v[j].x() - c.x(), e2y = v[j].y() - c.y();
        // This is twice the triangle's signed area. It is zero when the centre lies in line with
        // the edge; such a triangle covers nothing and could not be divided by.
        const double det = e1x * e2y - e1y * e2x;
        Triangle& t = fan[i];
        t.i = i;
        t.j = j;
        t.valid = std::fabs(det) > 1e-12;
        if (!t.valid)
            continue;
        // Solve (px - cx, py - cy) = a e1 + b e2 with px = x + 0.5 + area.x.
        const double ox = area.x() + 0.5 - c.x(), oy = area.y() + 0.5 - c.y();
        // Cramer's rule; det's sign cancels, so either winding works. With the centre at (0,0), e1
        // = (4,0), e2 = (0,4) and area at the origin, det is 16, ax and by are 0.25, and a0 and b0
        // are 0.125. The first pixel thus has a + b = 0.25, a quarter of the way to the edge.
        t.ax = e2y / det;
        t.ay = -e2x / det;
        t.bx = -e1y / det;
        t.by = e1x / det;
        t.a0 = ox * t.ax + oy * t.ay;
        t.b0 = ox * t.bx + oy * t.by;
    }

    const bool linear = !preset && m_ramp.GetBlendCount() == 0;
    // With one surround colour the colour depends on the distance to the centre only.
    bool uniform = true;
    // Colours are compared after the last one has been repeated, so a list of equal colours also
    // takes the quick path.
    for (size_t i = 1; i < n; ++i)
        uniform = uniform && m_surround[std::min(i, m_surround.size() - 1)] == m_surround[0];
    // Finished colours by distance, read only for uniform or preset brushes, where surround[0] can
    // stand for the whole boundary. A factor of 0.25 between a surround red of 200 and a centre
    // red of 100 gives 175. Premultiplying here costs one step per entry instead of one per pixel.
    std::vector<ARGB> ramp(steps + 1);
    for (int k = 0; k <= steps; ++k)
    {
        const Channels& e = surround[0];
        const float f = factor[size_t(k)];
        ramp[size_t(k)] = preset ? presetColors[size_t(k)]
                                 : Join(e.a + (centre.a - e.a) * f, e.r + (centre.r - e.r) * f,
                                        e.g + (centre.g - e.g) * f, e.b + (centre.b - e.b) * f);
        if (premultiplied)
            ramp[size_t(k)] = qPremultiply(ramp[size_t(k)]);
    }

    const int width = area.width();
    // The pointer is fetched once, before any thread starts, because the non-const bits() may
    // detach the image. The stride counts bytes, hence the uchar pointer.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Fills the rows from firstRow up to but not including endRow. It only reads the shared tables
    // and writes only its own rows, so bands that do not overlap can run at the same time without
    // locks.
    auto rasteriseRows = [&](int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride);
            // Cleared row by row inside the band, while the row is in the cache anyway.
            std::memset(line, 0, size_t(width) * sizeof(QRgb));
            // Where triangles share an edge, or overlap because the centre lies outside the
            // polygon, the later one in the fan overwrites the earlier.
            for (const Triangle& t : fan)
            {
                if (!t.valid)
                    continue;
                const double a0 = t.a0 + t.ay * y, b0 = t.b0 + t.by * y;
                // x range with a >= 0, b >= 0 and a + b <= 1.
                double lo = 0, hi = width - 1;
                // Narrows lo..hi by one inequality. Dividing by a negative kx turns the inequality
                // round, so the sign of kx and the kind of bound together decide which end moves.
                // In the example of det 16, row 0 has a + b = 0.25 + 0.25 x, and the limit of 1
                // sets hi to 0.75 / 0.25 = 3.
                auto limit = [&](double k0, double kx, bool atLeastZero)
                {
                    // atLeastZero: k0 + kx x >= 0; otherwise k0 + kx x <= 1.
                    const double bound = atLeastZero ? -k0 : 1.0 - k0;
                    // The tolerance keeps pixels whose centre lies exactly on an edge, which
                    // rounding could otherwise drop from both neighbouring triangles.
                    const double eps = 1e-9;
                    // The value hardly changes along the row, so the condition holds for all of it
                    // or none. Setting hi to -1 empties the run for good, since lo starts at 0 and
                    // only grows while hi only shrinks.
                    if (std::fabs(kx) < 1e-15)
                    {
                        const bool ok = atLeastZero ? k0 >= -eps : k0 <= 1.0 + eps;
                        if (!ok)
                            hi = -1;
                        return;
                    }
                    const double x = bound / kx;
                    if ((kx > 0) == atLeastZero)
                        lo = std::max(lo, std::ceil(x - eps));
                    else
                        hi = std::min(hi, std::floor(x + eps));
                };
                limit(a0, t.ax, true);
                limit(b0, t.bx, true);
                limit(a0 + b0, t.ax + t.bx, false);
                if (lo > hi)
                    continue;
                // The conversion waits until after the test: with a tiny slope lo can exceed the
                // range of int, but here both ends lie within 0..width - 1.
                const int x0 = int(lo), x1 = int(hi);
                // The start is computed in double, and each pixel then adds its distance from x0
                // times the slope, so float errors do not build up along the row.
                const float fa0 = float(a0 + t.ax * x0), fb0 = float(b0 + t.bx * x0);
                const float fax = float(t.ax), fbx = float(t.bx);
                if (uniform || preset)
                {
                    for (int x = x0; x <= x1; ++x)
                    {
                        const float d = float(x - x0);
                        // The edge tolerance and float rounding can push the sum slightly outside
                        // 0..1; the clamp keeps the table index within 0..1024. A sum of 0.25
                        // reads entry 768.
                        const float sum = std::clamp(fa0 + fax * d + fb0 + fbx * d, 0.0f, 1.0f);
                        line[x] = ramp[unsigned(int((1.0f - sum) * steps + 0.5f))];
                    }
                    continue;
                }
                // The four channels are mixed side by side (a, r, g, b in one vector).
                using Vector = float __attribute__((vector_size(16)));
                using Integers = int __attribute__((vector_size(16)));
                const Vector ci = {surround[t.i].a, surround[t.i].r, surround[t.i].g, surround[t.i].b};
                const Vector dj =
                    Vector{surround[t.j].a, surround[t.j].r, surround[t.j].g, surround[t.j].b} - ci;
                // Within this block c is the centre colour and hides the device point of the same
                // name.
                const Vector c = {centre.a, centre.r, centre.g, centre.b};
                const Vector half = {0.5f, 0.5f, 0.5f, 0.5f};
                if (linear)
                {
                    // Without a blend the colour is a (vertex i) + b (vertex j) + (1 - a - b) centre,
                    // which is linear along the row.
                    const Vector toI = ci - c, toJ = ci + dj - c;
                    const Vector start = c + toI * fa0 + toJ * fb0, step = toI * fax + toJ * fbx;
                    for (int x = x0; x <= x1; ++x)
                    {
                        Vector mixed = start + step * float(x - x0);
                        if (premultiplied)
                        {
                            // The product of alpha and colour is not linear along the row, so it
                            // is formed for each pixel and not stepped.
                            const float alpha = mixed[0] * (1.0f / 255.0f);
                            mixed *= Vector{1.0f, alpha, alpha, alpha};
                        }
                        // Truncating after adding a half rounds, and also absorbs small float
                        // errors at the ends: 255.2 still gives 255 and -0.2 gives 0.
                        const Integers q = __builtin_convertvector(mixed + half, Integers);
                        line[x] = (ARGB(q[0]) << 24) | (ARGB(q[1]) << 16) | (ARGB(q[2]) << 8) | ARGB(q[3]);
                    }
                    continue;
                }
                for (int x = x0; x <= x1; ++x)
                {
                    const float d = float(x - x0);
                    float a = fa0 + fax * d, b = fb0 + fbx * d;
                    a = a > 0.0f ? a : 0.0f;
                    b = b > 0.0f ? b : 0.0f;
                    float sum = a + b;
                    // At the centre itself a and b are both 0; the lower bound avoids 0 / 0 and
                    // makes u 0. With a = b = 0.25, u is 0.5 and the sum is 0.5, so the colour
                    // midway along the edge is mixed with the centre by factor[512].
                    const float u = b / (sum > 1e-12f ? sum : 1e-12f);
                    sum = sum < 1.0f ? sum : 1.0f;
                    const float f = factor[unsigned(int((1.0f - sum) * steps + 0.5f))];
                    const Vector e = ci + dj * u;
                    Vector mixed = e + (c - e) * f;
                    if (premultiplied)
                    {
                        const float alpha = mixed[0] * (1.0f / 255.0f);
                        mixed *= Vector{1.0f, alpha, alpha, alpha};
                    }
                    const Integers q = __builtin_convertvector(mixed + half, Integers);
                    line[x] = (ARGB(q[0]) << 24) | (ARGB(q[1]) << 16) | (ARGB(q[2]) << 8) | ARGB(q[3]);
                }
            }
        }
    };
    // Large areas are shared out in bands of rows among the processor's threads.
    const int rows = area.height();
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
    if (threads == 1 || qint64(rows) * width < 65536)
        rasteriseRows(0, rows);
    else
    {
        std::vector<std::thread> workers;
        // Rounded up so that the bands cover all rows: 100 rows on 8 threads make bands of 13, the
        // last one holding 9. The calling thread does the first band itself.
        const int band = (rows + threads - 1) / threads;
        for (int first = band; first < rows; first += band)
            workers.emplace_back(rasteriseRows, first, std::min(rows, first + band));
        rasteriseRows(0, std::min(rows, band));
        // The workers hold references to locals of this function, so they must finish before it
        // returns.
        for (std::thread& w : workers)
            w.join();
    }
    return image;
}

QBrush PathGradientBrush::ToQBrush(const BrushContext& context) const
{
    // The image covers everything the drawing call can touch, so that it never repeats; outside the
    // polygon it is transparent.
    const QTransform toDevice = m_transform.ToQTransform() * context.World;
    const QRect area = context.DeviceArea;
    if (area.isEmpty())
        return QBrush(QColor(0, 0, 0, 0));
    // The brush's own transform acts before the world transform in toDevice, since Qt's product
    // applies its left factor first.
    QBrush brush(Rasterise(area, toDevice, true));
    // The image lies on device pixels from area's corner.
    brush.setTransform(QTransform::fromTranslate(area.x(), area.y()));
    return brush;
}

Status PathGradientBrush::GetCenterColor(Color* color) const
{
    if (!color)
        return Result(InvalidParameter);
    *color = m_centerColor;
    return Result(Ok);
}

Status PathGradientBrush::SetCenterColor(const Color& color)
{
    m_centerColor = color;
    return Result(Ok);
}

Status PathGradientBrush::GetCenterPoint(PointF* point) const
{
    if (!point)
        return Result(InvalidParameter);
    *point = m_center;
    return Result(Ok);
}

// The point is in the polygon's own coordinates, before the brush transform, and may lie outside
// the polygon.
Status PathGradientBrush::SetCenterPoint(const PointF& point)
{
    m_center = point;
    return Result(Ok);
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, int* count)
{
    // Between one colour and one per vertex is accepted; a refused call leaves the old colours in
    // place.
    if (!colors || !count || *count <= 0 || *count > int(m_points.size()))
        return Result(InvalidParameter);
    m_surround.clear();
    for (int i = 0; i < *count; ++i)
        m_surround.push_back(colors[i].GetValue());
    return Result(Ok);
}

Status PathGradientBrush::GetSurroundColors(Color* colors, int* count) const
{
    // On entry count is the room in colors, on success the number written; too little room writes
    // nothing.
    if (!colors || !count || *count < int(m_surround.size()))
        return Result(InvalidParameter);
    for (size_t i = 0; i < m_surround.size(); ++i)
        colors[i] = Color(m_surround[i]);
    *count = int(m_surround.size());
    return Result(Ok);
}

Status PathGradientBrush::SetBlend(const REAL* blendFactors, const REAL* blendPositions, int count)
{
    return Result(m_ramp.SetBlend(blendFactors, blendPositions, count));
}

Status PathGradientBrush::SetBlendBellShape(REAL focus, REAL scale)
{
    return Result(m_ramp.SetBlendBellShape(focus, scale));
}

Status PathGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale)
{
    return Result(m_ramp.SetBlendTriangularShape(focus, scale));
}

// While the ramp reports interpolation colours, Rasterise uses them instead of a blend.
Status PathGradientBrush::SetInterpolationColors(const Color* presetColors, const REAL* blendPositions,
                                                 int count)
{
    return Result(m_ramp.SetInterpolationColors(presetColors, blendPositions, count));
}

Status PathGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    m_wrapMode = wrapMode;
    return Result(Ok);
}

// The bounds of the untransformed polygon; the brush transform is not applied.
Status PathGradientBrush::GetRectangle(RectF* rect) const
{
    if (!rect || m_points.empty())
        return Result(InvalidParameter);
    REAL x0 = m_points[0].X, y0 = m_points[0].Y, x1 = x0, y1 = y0;
    for (const PointF& p : m_points)
    {
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    *rect = RectF(x0, y0, x1 - x0, y1 - y0);
    return Result(Ok);
}

Status PathGradientBrush::GetTransform(Matrix* matrix) const
{
    if (!matrix)
        return Result(InvalidParameter);
    *matrix = m_transform;
    return Result(Ok);
}

Status PathGradientBrush::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return Result(InvalidParameter);
    m_transform = *matrix;
    return Result(Ok);
}

Status PathGradientBrush::ResetTransform()
{
    return Result(m_transform.Reset());
}

// With the default prepend order the new matrix acts on the polygon before the existing transform
// does.
Status PathGradientBrush::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    return Result(m_transform.Multiply(matrix, order));
}

Status PathGradientBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return Result(m_transform.Translate(dx, dy, order));
}

Status PathGradientBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return Result(m_transform.Scale(sx, sy, order));
}

Status PathGradientBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    return Result(m_transform.Rotate(angle, order));
}

} // namespace Gdiplus
