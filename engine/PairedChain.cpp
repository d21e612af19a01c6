#include "engine/PairedChain.h"

void PairedChain::process (const ChainStep::Stages& stages, const Channel& left, const Channel* right,
                           size_t numSamples) noexcept
{
    using ChainStep::BiquadPair;

    const auto& other = right != nullptr ? *right : left;
    const auto& l = left.filters;
    const auto& r = other.filters;

    // In locals for the whole run: a state reached through a reference would have to be read
    // again after every store to the samples, which might have changed it for all the compiler knows.
    BiquadPair lowCut = ChainStep::pairOf (l.lowCut, r.lowCut);
    BiquadPair lowBand = ChainStep::pairOf (l.lowBand, r.lowBand);
    BiquadPair midBand = ChainStep::pairOf (l.midBand, r.midBand);
    BiquadPair highBand = ChainStep::pairOf (l.highBand, r.highBand);
    BiquadPair airBand = ChainStep::pairOf (l.airBand, r.airBand);
    const ChainStep::Filters<BiquadPair> pairs { lowCut, lowBand, midBand, highBand, airBand };

    auto leftFollower = left.follower;
    auto rightFollower = other.follower;
    auto* leftSamples = left.samples;
    auto* rightSamples = other.samples;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto y = ChainStep::process (ChainStep::SamplePair { leftSamples[i], rightSamples[i] }, stages, pairs);
        leftSamples[i] = y.left;
        rightSamples[i] = y.right;
        leftFollower.process (y.left);
        rightFollower.process (y.right);
    }

    // Only the stages that ran; one switched off keeps its states untouched.
    const auto storeStates =
        [right] (bool ran, const BiquadPair& pair, ChainStep::PlainBiquad& toLeft, ChainStep::PlainBiquad& toRight)
    {
        if (! ran)
            return;
        ChainStep::storeLeftStates (pair, toLeft);
        if (right != nullptr)
            ChainStep::storeRightStates (pair, toRight);
    };
    storeStates (stages.lowCut, lowCut, l.lowCut, r.lowCut);
    storeStates (stages.lowBand, lowBand, l.lowBand, r.lowBand);
    storeStates (stages.midBand, midBand, l.midBand, r.midBand);
    storeStates (stages.highBand, highBand, l.highBand, r.highBand);
    storeStates (stages.airBand, airBand, l.airBand, r.airBand);

    left.follower = leftFollower;
    if (right != nullptr)
        right->follower = rightFollower;
}
