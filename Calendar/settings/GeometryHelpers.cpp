/*
 * Computes directions, rotations, bounds, aspect-ratio fits and text-line pieces as free functions
 * that keep no state between calls. Rotation goes through polar form: a point becomes a radius and
 * an angle about the centre, the turn is added to the angle, and sine and cosine give the new
 * offsets. Bounds build on one another, from a tight minimum and maximum, through a version with a
 * minimum size, to the box of a rotated rectangle. The fitting functions first make negative
 * extents positive, then scale by the smaller of the two side ratios.
 */
#include "GeometryHelpers.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265359;
constexpr double TwoPi = 6.28318530718;
constexpr float MinimumBoundsSize = 6.0f;

// Shared by both angle functions; singlePrecision rounds the quotient and the arc tangent to float.
double DirectionAngle(float x1, float y1, float x2, float y2, bool singlePrecision)
{
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    // A nearly vertical vector is settled here, before dy is divided by dx. Two coinciding points
    // also land here and, as dy is not above 0, give 3 pi/2.
    if (std::fabs(dx) < 1e-10)
        return dy > 0 ? 1.570796326795 : 4.7123889803850005;
    auto arcTangent = [&](double quotient)
    {
        if (!singlePrecision)
            return std::atan(quotient);
        return static_cast<double>(
            static_cast<float>(std::atan(static_cast<double>(static_cast<float>(quotient)))));
    };
    // The arc tangent covers only the right half plane, so a leftward vector is measured back from
    // pi. From (0, 0) to (-1, -1) the quotient is -1, its arc tangent -pi/4, and the result 5
    // pi/4.
    double a = dx > 1e-10 ? arcTangent(dy / dx) : Pi - arcTangent(dy / (static_cast<double>(x1) - x2));
    // Up and to the right, the arc tangent is negative: (1, -1) gives -pi/4, which becomes 7 pi/4.
    if (a < 1e-10)
        a += TwoPi;
    return a;
}
} // namespace

double VectorAngle(float x1, float y1, float x2, float y2)
{
    return DirectionAngle(x1, y1, x2, y2, false);
}

double VectorAngleF(float x1, float y1, float x2, float y2)
{
    return DirectionAngle(x1, y1, x2, y2, true);
}

float PointDistance(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float squares = dx * dx + dy * dy;
    return static_cast<float>(std::sqrt(squares));
}

PointF RotatePointF(float cx, float cy, double angle, PointF point)
{
    const double dx = static_cast<double>(point.X) - cx;
    const double dy = static_cast<double>(point.Y) - cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r < 1e-10)
        return point;
    const double a = VectorAngleF(cx, cy, point.X, point.Y);
    return PointF(static_cast<float>(cx + r * std::cos(a + angle)),
                  static_cast<float>(cy + r * std::sin(a + angle)));
}

PointF RotatePoint(float cx, float cy, float x, float y, double angle)
{
    const double dx = static_cast<double>(x) - cx;
    const double dy = static_cast<double>(y) - cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r < 0.00001)
        return PointF(x, y);
    const double a = VectorAngle(cx, cy, x, y);
    // Truncation applies to the offset and not to the finished coordinate, so a fractional centre
    // keeps its fraction: centre 0.5 with offset 7.9 gives 7.5. Even a turn by 0 drops the
    // fraction of the offset.
    const double offsetX = std::trunc(r * std::cos(a + angle));
    const double offsetY = std::trunc(r * std::sin(a + angle));
    return PointF(static_cast<float>(cx + offsetX), static_cast<float>(cy + offsetY));
}

PointF RectCenter(float x, float y, float w, float h)
{
    return PointF(x + w / 2, y + h / 2);
}

void NormalizeRectF(RectF& rect)
{
    if (rect.Width < 0)
    {
        // The origin must move while the width is still negative: X 10 with width -4 becomes X 6
        // with width 4.
        rect.X += rect.Width;
        rect.Width = -rect.Width;
    }
    if (rect.Height < 0)
    {
        rect.Y += rect.Height;
        rect.Height = -rect.Height;
    }
}

RectF GroupNaturalRect(const RectF& frame)
{
    RectF rect = frame;
    if (frame.Width < 0)
    {
        // Subtracting the negative width moves the origin right, where NormalizeRectF moves it
        // left: X 10 with width -4 becomes X 14 with width 4.
        rect.X = frame.X - frame.Width;
        rect.Width = -frame.Width;
    }
    if (frame.Height < 0)
    {
        rect.Y = frame.Y - frame.Height;
        rect.Height = -frame.Height;
    }
    return rect;
}

RectF TightBoundsOfPoints(const PointF* points, int count)
{
    if (!points || count < 1)
        return RectF(0, 0, 0, 0);
    // Starting from the first point rather than from zero keeps the origin out of the bounds.
    float left = points[0].X, right = points[0].X, top = points[0].Y, bottom = points[0].Y;
    for (int i = 1; i < count; ++i)
    {
        left = std::min(left, points[i].X);
        right = std::max(right, points[i].X);
        top = std::min(top, points[i].Y);
        bottom = std::max(bottom, points[i].Y);
    }
    return RectF(left, top, right - left, bottom - top);
}

RectF BoundsOfPoints(const PointF* points, int count)
{
    if (!points || count < 1)
        return RectF(0, 0, MinimumBoundsSize, MinimumBoundsSize);
    const RectF bounds = TightBoundsOfPoints(points, count);
    // Left and top stay put, so a small box grows only right and down: a single point (3, 4) gives
    // (3, 4, 6, 6).
    return RectF(bounds.X, bounds.Y, std::max(bounds.Width, MinimumBoundsSize),
                 std::max(bounds.Height, MinimumBoundsSize));
}

RectF BoundsOf4Points(PointF a, PointF b, PointF c, PointF d)
{
    const PointF points[4] = {a, b, c, d};
    return BoundsOfPoints(points, 4);
}

RectF RotatedRectBounds(float x, float y, float w, float h, double angle)
{
    const PointF centre = RectCenter(x, y, w, h);
    return BoundsOf4Points(RotatePointF(centre.X, centre.Y, angle, PointF(x, y)),
                           RotatePointF(centre.X, centre.Y, angle, PointF(x, y + h)),
                           RotatePointF(centre.X, centre.Y, angle, PointF(x + w, y + h)),
                           RotatePointF(centre.X, centre.Y, angle, PointF(x + w, y)));
}

LONG TruncateToLong(double value)
{
    constexpr double Limit = INT_MAX / 2;
    // NaN must be caught before the clamp, whose comparisons are all false for it and would let it
    // through to the cast. Infinities need no such test, as the clamp brings them to the limit.
    if (std::isnan(value))
        return 0;
    return static_cast<LONG>(std::clamp(std::trunc(value), -Limit, Limit));
}

RECT FitRectKeepAspect(RECT container, RECT content)
{
    auto normalize = [](RECT& r)
    {
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
    };
    normalize(container);
    normalize(content);
    const LONG cw = container.Width(), ch = container.Height();
    const LONG kw = content.Width(), kh = content.Height();
    if (kw == 0 || kh == 0)
        return container;
    const double s = std::min(static_cast<double>(cw) / kw, static_cast<double>(ch) / kh);
    const LONG fw = static_cast<LONG>(kw * s);
    const LONG fh = static_cast<LONG>(kh * s);
    // The sum and difference of cw and fw are both odd or both even, so halving drops the same
    // fraction from each edge and the width stays exactly fw: cw 10 and fw 5 give edges 2 and 7.
    return RECT{container.left + (cw - fw) / 2, container.top + (ch - fh) / 2, container.left + (fw + cw) / 2,
                container.top + (ch + fh) / 2};
}

RectF FitRectFKeepAspect(float x, float y, float w, float h, float, float, float contentW, float contentH)
{
    const float kw = std::fabs(contentW);
    const float kh = std::fabs(contentH);
    RectF container(x, y, w, h);
    const bool mirroredX = w < 0;
    const bool mirroredY = h < 0;
    NormalizeRectF(container);
    if (kw <= FLT_EPSILON || kh <= FLT_EPSILON)
        return container;
    const float t = std::min(container.Width / kw, container.Height / kh);
    const float fw = kw * t;
    const float fh = kh * t;
    RectF result(container.X + (container.Width - fw) / 2, container.Y + (container.Height - fh) / 2, fw, fh);
    if (mirroredX)
    {
        // The origin moves to the opposite edge and the width turns negative, so the same area is
        // covered. With x 100, w -100, h 50 and square content, the fit spans 25 to 75 and is
        // returned as X 75, width -50.
        result.X += fw;
        result.Width = -fw;
    }
    if (mirroredY)
    {
        result.Y += fh;
        result.Height = -fh;
    }
    return result;
}

void SplitTextLines(const CString& text, int, CStringArray& out)
{
    out.RemoveAll();
    int start = 0;
    for (int pos = text.Find("\r\n"); pos >= 0; pos = text.Find("\r\n", start))
    {
        out.Add(text.Mid(start, pos - start));
        start = pos + 2;
    }
    // Text without a separator, even empty text, therefore gives one piece, and "a\r\n" gives "a"
    // and an empty piece, which lets JoinTextLines restore the text.
    out.Add(text.Mid(start));
}

CString JoinTextLines(const CStringArray& lines)
{
    CString joined;
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        if (i > 0)
            joined += "\r\n";
        joined += lines[i];
    }
    return joined;
}

BOOL IsCharEnd(const CString& text, int index)
{
    // The scan starts at the first byte because a trail byte cannot be told from a single-byte
    // character by its value alone. For the bytes 41 82 A0, indexes 0 and 2 are ends and 1 is not.
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            ++i;
        if (i == index)
            return TRUE;
    }
    return FALSE;
}
