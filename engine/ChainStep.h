#pragma once

#include "engine/DriveCurves.h"

// One sample of one channel through the chain: the drive before or after, and between them the
// low cut, the three peak bands and the air shelf, each when switched on. This is the chain's one
// definition: the engine runs it sample by sample, and any faster path must give the same bits.
//
// Precision: the sample is single precision in the buffer and at the drive, whose curves are
// defined on floats. It is widened to double where it enters the run of filters, passes from one
// filter to the next as a double, and is rounded to float once, where it leaves the last of them.
// A sample that meets no filter comes back unchanged.
namespace ChainStep
{
    struct Stages
    {
        bool driveOn = false, driveAfter = false, curveB = false;
        float heat = 1.0f;
        bool lowCut = false, lowBand = false, midBand = false, highBand = false, airBand = false;
    };

    // One channel's filters; Filter is anything with `double processSample (double)`.
    template<typename Filter>
    struct Filters
    {
        Filter& lowCut;
        Filter& lowBand;
        Filter& midBand;
        Filter& highBand;
        Filter& airBand;
    };

    // The transposed direct form II biquad that the framework's filters compute, written out
    // plainly, with the coefficients normalised as a framework coefficient set holds them
    // (b0, b1, b2, a1, a2). With it, process() is a plain reference of the chain.
    struct PlainBiquad
    {
        PlainBiquad() = default;

        explicit PlainBiquad (const double* normalised) noexcept :
            b0 (normalised[0]),
            b1 (normalised[1]),
            b2 (normalised[2]),
            a1 (normalised[3]),
            a2 (normalised[4])
        {
        }

        double processSample (double x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, s1 = 0.0, s2 = 0.0;
    };

    inline float drive (float x, const Stages& s) noexcept
    {
        return s.curveB ? DriveCurves::curveB (x, s.heat) : DriveCurves::curveA (x, s.heat);
    }

    template<typename Filter>
    float process (float x, const Stages& s, const Filters<Filter>& f) noexcept
    {
        if (s.driveOn && ! s.driveAfter)
            x = drive (x, s);

        auto y = (double) x;
        if (s.lowCut)
            y = f.lowCut.processSample (y);
        if (s.lowBand)
            y = f.lowBand.processSample (y);
        if (s.midBand)
            y = f.midBand.processSample (y);
        if (s.highBand)
            y = f.highBand.processSample (y);
        if (s.airBand)
            y = f.airBand.processSample (y);
        x = (float) y;

        if (s.driveOn && s.driveAfter)
            x = drive (x, s);
        return x;
    }
}
