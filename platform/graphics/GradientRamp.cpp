/*
 * Stores a gradient as either blend factors or colours at positions, and samples it. Each
 * successful setter fills one pair of parallel vectors and empties the other, so the two kinds
 * never coexist. ColorAt looks at the colours first and otherwise mixes the caller's two colours
 * by FactorAt. Both find their segment through Locate, which needs at least two ascending
 * positions from 0 to 1; the setters guarantee that.
 */
#include "platform/graphics/GradientRamp.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus
{

// Reads both ends, so count must be at least 1; callers test for 2 first. Equal neighbours pass
// and make a hard step.
static bool PositionsValid(const REAL* positions, int count)
{
    if (positions[0] != 0.0f || positions[count - 1] != 1.0f)
        return false;
    // Written as a negated >= so that a NaN position is turned down too.
    for (int i = 1; i < count; ++i)
        if (!(positions[i] >= positions[i - 1]))
            return false;
    return true;
}

Status GradientRamp::SetBlend(const REAL* factors, const REAL* positions, int count)
{
    if (!factors || !positions || count < 2 || count > MaxEntries || !PositionsValid(positions, count))
        return InvalidParameter;
    m_factors.assign(factors, factors + count);
    m_factorPositions.assign(positions, positions + count);
    // Leftover colours would take precedence over the new factors in ColorAt.
    m_colors.clear();
    m_colorPositions.clear();
    return Ok;
}

// The bell-shaped blend: 0 at both ends rising to scale at the focus along the normal distribution's
// curve, sampled densely enough that linear interpolation between samples is smooth.
Status GradientRamp::SetBlendBellShape(REAL focus, REAL scale)
{
    if (!(focus >= 0.0f && focus <= 1.0f) || !(scale >= 0.0f && scale <= 1.0f))
        return InvalidParameter;
    // Gives 24 + 1 + 24 = 49 entries at most, within MaxEntries; a focus of 0 or 1 drops one side
    // and leaves 25.
    constexpr int half = 24;
    // Normal cumulative distribution over [-2 sigma, +2 sigma], stretched to run from 0 to 1.
    auto rise = [](double u)
    {
        const double lo = std::erf(-2.0 / std::sqrt(2.0)), hi = std::erf(2.0 / std::sqrt(2.0));
        return (std::erf((4.0 * u - 2.0) / std::sqrt(2.0)) - lo) / (hi - lo);
    };
    m_factors.clear();
    m_factorPositions.clear();
    if (focus > 0.0f)
        for (int i = 0; i < half; ++i)
        {
            // With focus 0.5, i = 12 gives u = 0.5, so position 0.25 gets half of scale.
            const double u = double(i) / half;
            m_factorPositions.push_back(REAL(u * focus));
            m_factors.push_back(REAL(rise(u) * scale));
        }
    m_factorPositions.push_back(focus);
    m_factors.push_back(scale);
    if (focus < 1.0f)
        for (int i = 1; i <= half; ++i)
        {
            const double u = double(i) / half;
            m_factorPositions.push_back(REAL(focus + u * (1.0 - focus)));
            m_factors.push_back(REAL(rise(1.0 - u) * scale));
        }
    // Pins the ends to exact values, whatever rounding the arithmetic above left.
    m_factorPositions.front() = 0.0f;
    m_factorPositions.back() = 1.0f;
    m_colors.clear();
    m_colorPositions.clear();
    return Ok;
}

Status GradientRamp::SetBlendTriangularShape(REAL focus, REAL scale)
{
    if (!(focus >= 0.0f && focus <= 1.0f) || !(scale >= 0.0f && scale <= 1.0f))
        return InvalidParameter;
    m_factors.clear();
    m_factorPositions.clear();
    // Focus 0.25 and scale 0.8 give 0, 0.8, 0 at 0, 0.25, 1. At focus 0 this side is skipped and
    // the ramp falls from scale at 0.
    if (focus > 0.0f)
    {
        m_factorPositions.push_back(0.0f);
        m_factors.push_back(0.0f);
    }
    m_factorPositions.push_back(focus);
    m_factors.push_back(scale);
    if (focus < 1.0f)
    {
        m_factorPositions.push_back(1.0f);
        m_factors.push_back(0.0f);
    }
    m_colors.clear();
    m_colorPositions.clear();
    return Ok;
}

Status GradientRamp::SetInterpolationColors(const Color* colors, const REAL* positions, int count)
{
    if (!colors || !positions || count < 2 || count > MaxEntries || !PositionsValid(positions, count))
        return InvalidParameter;
    m_colors.clear();
    for (int i = 0; i < count; ++i)
        m_colors.push_back(colors[i].GetValue());
    m_colorPositions.assign(positions, positions + count);
    m_factors.clear();
    m_factorPositions.clear();
    return Ok;
}

Status GradientRamp::GetBlend(REAL* factors, REAL* positions, int count) const
{
    // A larger count is fine: just the stored entries are written. Without a blend the call
    // succeeds and writes nothing.
    if (!factors || !positions || count < int(m_factors.size()))
        return InvalidParameter;
    std::copy(m_factors.begin(), m_factors.end(), factors);
    std::copy(m_factorPositions.begin(), m_factorPositions.end(), positions);
    return Ok;
}

Status GradientRamp::GetInterpolationColors(Color* colors, REAL* positions, int count) const
{
    if (!colors || !positions || count < int(m_colors.size()))
        return InvalidParameter;
    for (size_t i = 0; i < m_colors.size(); ++i)
    {
        colors[i] = Color(m_colors[i]);
        positions[i] = m_colorPositions[i];
    }
    return Ok;
}

ARGB GradientRamp::Lerp(ARGB a, ARGB b, REAL t)
{
    auto channel = [t](ARGB x, ARGB y, int shift)
    {
        const REAL cx = REAL((x >> shift) & 0xFF), cy = REAL((y >> shift) & 0xFF);
        // Clamping keeps a t outside 0..1 from spilling into the neighbouring channel. From 0 to
        // 255 at t = 0.5, 127.5 rounds to 128.
        return ARGB(std::lround(std::clamp(cx + (cy - cx) * t, 0.0f, 255.0f))) << shift;
    };
    return channel(a, b, 24) | channel(a, b, 16) | channel(a, b, 8) | channel(a, b, 0);
}

// Index of the segment [positions[i], positions[i + 1]] holding t, and the fraction within it.
static REAL Locate(const std::vector<REAL>& positions, REAL t, size_t& i)
{
    // Among equal positions the last one starts the segment: in 0, 0.5, 0.5, 1 a t of 0.5 gives i
    // = 2 and fraction 0, the colour after the step.
    const auto it = std::upper_bound(positions.begin(), positions.end(), t);
    i = it == positions.begin() ? 0 : size_t(it - positions.begin()) - 1;
    // At t = 1 no position is greater, so the end of the last segment is returned and i + 1 stays
    // a valid index for the caller.
    if (i + 1 >= positions.size())
    {
        i = positions.size() - 2;
        return 1.0f;
    }
    const REAL span = positions[i + 1] - positions[i];
    return span > 0.0f ? (t - positions[i]) / span : 1.0f;
}

REAL GradientRamp::FactorAt(REAL t) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    if (m_factors.empty())
        return t;
    size_t i = 0;
    const REAL f = Locate(m_factorPositions, t, i);
    return m_factors[i] + (m_factors[i + 1] - m_factors[i]) * f;
}

ARGB GradientRamp::ColorAt(REAL t, ARGB first, ARGB second) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    if (!m_colors.empty())
    {
        size_t i = 0;
        const REAL f = Locate(m_colorPositions, t, i);
        return Lerp(m_colors[i], m_colors[i + 1], f);
    }
    return Lerp(first, second, FactorAt(t));
}

std::vector<ARGB> GradientRamp::Table(int n, ARGB first, ARGB second) const
{
    // At least two entries, which also keeps the divisor below from being 0.
    std::vector<ARGB> table(size_t(std::max(n, 2)));
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = ColorAt(REAL(i) / REAL(table.size() - 1), first, second);
    return table;
}

} // namespace Gdiplus
