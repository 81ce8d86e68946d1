#pragma once
// The colour ramp shared by the gradient brushes: either blend factors (the share of the second colour
// at each position, linear in between; also the bell-shaped and triangular blends) or interpolation
// colours at positions. Colours are interpolated channel by channel without premultiplication.

#include "platform/graphics/Color.h"

#include <vector>

namespace Gdiplus
{

class GradientRamp
{
public:
    // At most this many interpolation colours or blend entries are accepted.
    static constexpr int MaxEntries = 50;

    Status SetBlend(const REAL* factors, const REAL* positions, int count);
    Status SetBlendBellShape(REAL focus, REAL scale);
    Status SetBlendTriangularShape(REAL focus, REAL scale);
    Status SetInterpolationColors(const Color* colors, const REAL* positions, int count);

    int GetBlendCount() const { return int(m_factors.size()); }
    Status GetBlend(REAL* factors, REAL* positions, int count) const;
    int GetInterpolationColorCount() const { return int(m_colors.size()); }
    Status GetInterpolationColors(Color* colors, REAL* positions, int count) const;

    // The colour at t (0..1) between first and second.
    ARGB ColorAt(REAL t, ARGB first, ARGB second) const;
    // n colours sampled at i / (n - 1).
    std::vector<ARGB> Table(int n, ARGB first, ARGB second) const;
    // The share of the second colour at t, from the blend factors (t itself without a blend).
    REAL FactorAt(REAL t) const;

    static ARGB Lerp(ARGB a, ARGB b, REAL t);

private:
    std::vector<REAL> m_factors;
    std::vector<REAL> m_factorPositions;
    std::vector<ARGB> m_colors;
    std::vector<REAL> m_colorPositions;
};

} // namespace Gdiplus
