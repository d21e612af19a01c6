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
