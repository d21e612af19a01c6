/*
 * Checks the two drive curves against a table of values, shows that heat leaves curveA within two
 * ulps of its value at heat 1, and checks that curveB keeps a small-signal slope of 4/pi, stays
 * under a ceiling of 2/heat² and is odd. ulpsBetween is the measure the heat test uses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <juce_core/juce_core.h>

#include "engine/DriveCurves.h"

namespace
{
    // Distance in units in the last place between two floats of the same sign.
    std::int64_t ulpsBetween (float a, float b)
    {
        std::int32_t ia, ib;
        std::memcpy (&ia, &a, sizeof a);
        std::memcpy (&ib, &b, sizeof b);
        // Negative floats are stored as sign and magnitude, so INT_MIN - bits turns them into
        // integers that order like the floats; -0.0f has bits INT_MIN and maps to 0, so -0 and +0
        // are 0 ulps apart.
        if (ia < 0)
            ia = std::numeric_limits<std::int32_t>::min() - ia;
        if (ib < 0)
            ib = std::numeric_limits<std::int32_t>::min() - ib;
        // Both values are widened to 64 bits before subtracting, because the difference of two
        // 32-bit values can overflow 32 bits.
        return std::llabs ((std::int64_t) ia - (std::int64_t) ib);
    }
}

TEST (DriveCurves, MatchTheTabulatedValues)
{
    struct Case
    {
        char curve;
        float x;
        float heat;
        float expected;
    };
    const Case cases[] {
        { 'A', 1.0f, 1.0f, 0.833333f }, { 'A', 1.0f, 1.5f, 0.833333f },   { 'A', 1.0f, 2.0f, 0.833333f },
        { 'A', 0.5f, 1.0f, 0.491945f }, { 'A', 0.5f, 2.0f, 0.491945f },   { 'A', 4.0f, 1.0f, 1.406736f },
        { 'A', 4.0f, 2.0f, 1.406736f }, { 'A', -1.0f, 1.3f, -0.833333f }, { 'A', 0.0f, 1.7f, 0.0f },
        { 'B', 1.0f, 1.0f, 1.0f },      { 'B', 1.0f, 1.5f, 0.652222f },   { 'B', 1.0f, 2.0f, 0.422021f },
        { 'B', 0.5f, 1.0f, 0.590334f }, { 'B', 0.5f, 2.0f, 0.352416f },   { 'B', 4.0f, 1.0f, 1.688083f },
        { 'B', 4.0f, 2.0f, 0.480131f }, { 'B', -0.5f, 2.0f, -0.352416f }, { 'B', 0.0f, 1.2f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "curve " << c.curve << " x " << c.x << " heat " << c.heat);
        // Any curve letter other than 'A' runs curveB.
        const auto y = c.curve == 'A' ? DriveCurves::curveA (c.x, c.heat) : DriveCurves::curveB (c.x, c.heat);
        // The values above have six decimals: half a unit of the last digit plus an ulp.
        EXPECT_NEAR (y, c.expected, 6.0e-7f);
    }
}

TEST (DriveCurves, HeatBarelyChangesCurveA)
{
    for (int xi = -300; xi <= 300; ++xi)
    {
        // x runs from -9.3 to 9.3 in steps of 0.031: 601 points.
        const float x = 0.031f * (float) xi;
        const auto atHeatOne = DriveCurves::curveA (x, 1.0f);

        // About (2 / 1.2) * (2 / pi) * atan (x).
        EXPECT_NEAR (atHeatOne, (2.0 / 1.2) * (2.0 / juce::MathConstants<double>::pi) * std::atan ((double) x), 1.0e-6);

        for (int hi = 1; hi <= 100; ++hi)
        {
            // heat runs from 1.01 to 2.00; atHeatOne serves as the reference for every heat.
            const float heat = 1.0f + 0.01f * (float) hi;
            ASSERT_LE (ulpsBetween (DriveCurves::curveA (x, heat), atHeatOne), 2) << "x " << x << " heat " << heat;
        }
    }
}

TEST (DriveCurves, CurveBKeepsItsSmallSignalGainAndCeiling)
{
    for (const float heat : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (heat);
        const float tiny = 1.0e-4f;
        // Near zero the slope is 4/pi (about 1.2732) at every heat; heat changes only the ceiling.
        EXPECT_NEAR (DriveCurves::curveB (tiny, heat) / tiny, 4.0 / juce::MathConstants<double>::pi, 1.0e-4);

        // For heat 2 the ceiling is 0.5; the table's 0.480131 at x = 4 sits below it, and at x =
        // 1e6 the curve must be within 1e-5 of it without passing it.
        const auto ceiling = 2.0f / (heat * heat);
        EXPECT_LE (DriveCurves::curveB (1.0e6f, heat), ceiling);
        EXPECT_NEAR (DriveCurves::curveB (1.0e6f, heat), ceiling, 1.0e-5f);
        // Exact equality: the curve must be odd with no rounding difference between x and -x.
        EXPECT_EQ (DriveCurves::curveB (-0.3f, heat), -DriveCurves::curveB (0.3f, heat));
    }
}
