#include "engine/PairedChain.h"

void PairedChain::process (const ChainStep::Stages& stages, const Channel& left, const Channel* right,
                           size_t numSamples) noexcept
{
    using ChainStep::BiquadPair;

    const auto& other = right != nullptr ? *right : left;
    const auto& l = left.filters;
    const auto& r = other.filters;

    // Locals, so that nothing the loop writes can be taken for a change of a state.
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

    // A stage switched off kept its states, so writing them back changes nothing.
    const auto storeStates =
        [right] (const BiquadPair& pair, ChainStep::PlainBiquad& toLeft, ChainStep::PlainBiquad& toRight)
    {
        ChainStep::storeLeftStates (pair, toLeft);
        if (right != nullptr)
            ChainStep::storeRightStates (pair, toRight);
    };
    storeStates (lowCut, l.lowCut, r.lowCut);
    storeStates (lowBand, l.lowBand, r.lowBand);
    storeStates (midBand, l.midBand, r.midBand);
    storeStates (highBand, l.highBand, r.highBand);
    storeStates (airBand, l.airBand, r.airBand);

    left.follower = leftFollower;
    if (right != nullptr)
        right->follower = rightFollower;
}
