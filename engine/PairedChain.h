#pragma once

#include <cstddef>

#include "engine/ChainStep.h"
#include "engine/PeakFollower.h"

// The chain over a block of one or two channels, run on both channels side by side: each filter's
// coefficients and states are read into a two-lane biquad at the start and its states written
// back at the end, and the followers run inline on copies. The result is bit for bit that of
// ChainStep::process on each channel's samples, one after another, with the plain biquads.
namespace PairedChain
{
    struct Channel
    {
        ChainStep::Filters<ChainStep::PlainBiquad> filters;
        PeakFollower& follower;
        float* samples;
    };

    // Runs the chain over numSamples samples of the left channel and, when given, the right one,
    // each result also fed to the channel's follower. Without a right channel its lane repeats
    // the left one, which ends up holding the same result, and no right state or follower changes.
    void process (const ChainStep::Stages& stages, const Channel& left, const Channel* right,
                  size_t numSamples) noexcept;
}
