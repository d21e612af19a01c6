#pragma once

#include "engine/DoublePair.h"
#include "engine/DriveCurves.h"

#include <array>

// One sample through the chain: the drive before or after, and between them the low cut, the
// three peak bands and the air shelf, each when switched on. This is the chain's one definition:
// the engine runs it on two channels side by side, each lane exactly as one channel's sample, and
// on a single float with plain biquads it is the reference that the engine's bits must equal.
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

    // One channel's filters, or a pair's; Filter is anything with `processSample`.
    template<typename Filter>
    struct Filters
    {
        Filter& lowCut;
        Filter& lowBand;
        Filter& midBand;
        Filter& highBand;
        Filter& airBand;
    };

    // The transposed direct form II biquad that the framework's filters compute, in the
    // framework's order of operations, with the coefficients normalised as a framework coefficient
    // set holds them (b0, b1, b2, a1, a2). Value is a double, or a DoublePair for two channels' biquads
    // side by side, each lane computed exactly as a double on its own.
    template<typename Value>
    struct Biquad
    {
        Value processSample (Value x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        Value b0, b1, b2, a1, a2;
        Value s1, s2;
    };

    // One channel's biquad: the engine's filters, and with them process() is also a plain
    // reference of the chain.
    struct PlainBiquad : Biquad<double>
    {
        PlainBiquad() noexcept : Biquad<double> { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 } {}

        explicit PlainBiquad (const double* normalised) noexcept :
            Biquad<double> { normalised[0], normalised[1], normalised[2], normalised[3], normalised[4], 0.0, 0.0 }
        {
        }

        // Takes b0, b1, b2, a0, a1, a2 as the coefficient makers give them and normalises them as
        // the framework's coefficient set does (each times 1 / a0, all zero for a0 = 0). The
        // states are kept.
        void setCoefficients (const std::array<double, 6>& raw) noexcept
        {
            const auto a0Inverse = raw[3] != 0.0 ? 1.0 / raw[3] : 0.0;
            b0 = raw[0] * a0Inverse;
            b1 = raw[1] * a0Inverse;
            b2 = raw[2] * a0Inverse;
            a1 = raw[4] * a0Inverse;
            a2 = raw[5] * a0Inverse;
        }

        void reset() noexcept { s1 = s2 = 0.0; }
    };

    // A left and a right biquad side by side, and back.
    using BiquadPair = Biquad<DoublePair>;

    inline BiquadPair pairOf (const PlainBiquad& left, const PlainBiquad& right) noexcept
    {
        return { { left.b0, right.b0 }, { left.b1, right.b1 }, { left.b2, right.b2 }, { left.a1, right.a1 },
                 { left.a2, right.a2 }, { left.s1, right.s1 }, { left.s2, right.s2 } };
    }

    inline void storeLeftStates (const BiquadPair& pair, PlainBiquad& left) noexcept
    {
        left.s1 = pair.s1.left();
        left.s2 = pair.s2.left();
    }

    inline void storeRightStates (const BiquadPair& pair, PlainBiquad& right) noexcept
    {
        right.s1 = pair.s1.right();
        right.s2 = pair.s2.right();
    }

    // Two channels' samples side by side; each lane goes through the chain exactly as a single
    // sample does.
    struct SamplePair
    {
        float left, right;
    };

    // Out of line on purpose: a workaround for a wrong-code fault in GCC 12's SLP vectoriser, not a
    // matter of style. Inlined for two channels side by side, both curves land in one two-lane
    // vector, and the vectoriser folds a float rounding between two double operations away (it
    // takes the vector's double to float to double conversion for no conversion at all), which
    // changes the output. A call per channel keeps each curve scalar, as it is defined; the
    // engine's bit-for-bit tests against the plain chain fail if it is inlined.
    [[gnu::noinline]] inline float drive (float x, const Stages& s) noexcept
    {
        return s.curveB ? DriveCurves::curveB (x, s.heat) : DriveCurves::curveA (x, s.heat);
    }

    inline SamplePair drive (SamplePair x, const Stages& s) noexcept
    {
        return { drive (x.left, s), drive (x.right, s) };
    }

    // Where a sample enters the run of filters and where it leaves it.
    inline double widen (float x) noexcept
    {
        return x;
    }

    inline DoublePair widen (SamplePair x) noexcept
    {
        return { x.left, x.right };
    }

    inline float narrow (double y) noexcept
    {
        return (float) y;
    }

    inline SamplePair narrow (DoublePair y) noexcept
    {
        return { (float) y.left(), (float) y.right() };
    }

    // Sample is a float with filters on doubles, or a SamplePair with filters on DoublePairs.
    template<typename Sample, typename Filter>
    Sample process (Sample x, const Stages& s, const Filters<Filter>& f) noexcept
    {
        if (s.driveOn && ! s.driveAfter)
            x = drive (x, s);

        auto y = widen (x);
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
        x = narrow (y);

        if (s.driveOn && s.driveAfter)
            x = drive (x, s);
        return x;
    }
}
