#pragma once

#include <cmath>

// The two "Heat" saturation curves. The mixed single/double precision steps are deliberate:
// they fix the exact output values that stored sessions were mixed with. (Inlined twice side by
// side, GCC 12's SLP vectoriser folds the rounding steps away, a compiler fault: see
// ChainStep::drive.)
namespace DriveCurves
{
    // Curve A: about 1.0610 * atan (x); Heat cancels out to within two ulps.
    inline float curveA (float x, float heat) noexcept
    {
        constexpr double twoOverPiFloat = (double) 0.63661975f;
        const float a = std::atan (x);
        const float t = (float) (((double) a * (2.0 * (double) heat)) * twoOverPiFloat);
        return (float) ((double) t / (1.2 * (double) heat));
    }

    // Curve B: (4 / pi) * atan (h^2 x) / h^2, small-signal gain 4/pi, ceiling 2 / h^2.
    inline float curveB (float x, float heat) noexcept
    {
        const float hh = heat * heat;
        const float a = std::atan (x * hh);
        const float b = a * 0.63661975f;
        return (float) ((double) b / (0.5 * (double) hh));
    }
}
