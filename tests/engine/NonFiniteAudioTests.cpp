// NaN and infinity in the input, or arising in the chain, poison no channel for good: the first
// block whose input is finite again comes out finite, and the published levels never hold a
// non-finite value.

#include <gtest/gtest.h>

#include <limits>

#include "EngineTestSupport.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    void switchEverythingOn (EngineTest::DirectProcessor& p, int oversampling, bool driveFirst)
    {
        for (auto* id : EngineTest::stageSwitches)
            p.set (id, 1.0f);
        p.set ("prePost power", driveFirst ? 0.0f : 1.0f);
        p.set ("knob5", 8.0f);
        p.set ("knob9", 0.5f);
        p.set ("knob12", 60.0f);
        p.set ("knob15", 60.0f);
        p.set ("os", (float) oversampling);
    }

    void passFadeIn (EngineTest::DirectProcessor& p)
    {
        juce::AudioBuffer<float> silence (2, EngineTest::rampLength (rate) + blockSize);
        silence.clear();
        p.renderInPlace (silence, blockSize);
    }

    bool levelsFinite (const GuipluginAudioProcessor& p)
    {
        return std::isfinite (p.outputMeterLeft[1].load()) && std::isfinite (p.outputMeterRight[1].load());
    }
}

TEST (NonFiniteAudio, FirstFiniteBlockAfterwardsComesOutAsFromClearedState)
{
    struct Bad
    {
        const char* name;
        float value;
        float inputGainDb;
    };
    const Bad bads[] {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "infinity", std::numeric_limits<float>::infinity(), 0.0f },
        { "minus infinity", -std::numeric_limits<float>::infinity(), 0.0f },
        // Finite, but infinite once the input gain has raised it.
        { "overflow", 3.0e38f, 12.0f },
    };

    const auto before = EngineTest::noise (2, blockSize, 0.5f, 1);
    const auto after = EngineTest::noise (2, 4 * blockSize, 0.5f, 2);

    for (int os = 0; os < 4; ++os)
    {
        for (const bool driveFirst : { false, true })
        {
            for (const auto& bad : bads)
            {
                // The last sample of a block is the hardest case: it is still inside the
                // oversamplers when the block ends.
                for (const int position : { 0, blockSize - 1 })
                {
                    SCOPED_TRACE (testing::Message() << bad.name << " at " << position << ", choice " << os
                                                     << (driveFirst ? ", drive first" : ", drive last"));
                    EngineTest::DirectProcessor poisoned, fresh;
                    for (auto* p : { &poisoned, &fresh })
                    {
                        switchEverythingOn (*p, os, driveFirst);
                        p->set ("knob13", bad.inputGainDb);
                        p->prepare (rate, blockSize);
                        passFadeIn (*p);
                    }

                    poisoned.render (before, blockSize);
                    auto badBlock = EngineTest::noise (2, blockSize, 0.5f, 3);
                    badBlock.setSample (0, position, bad.value);
                    poisoned.process (badBlock);
                    EXPECT_TRUE (levelsFinite (*poisoned.instance));

                    // Filters, oversamplers and followers were cleared; the gains stand at their
                    // targets as in a processor that has only seen silence.
                    const auto output = poisoned.render (after, blockSize);
                    EXPECT_TRUE (EngineTest::allFinite (output));
                    EXPECT_TRUE (EngineTest::bitIdentical (output, fresh.render (after, blockSize)));
                    EXPECT_EQ (poisoned.instance->outputMeterLeft[1].load(), fresh.instance->outputMeterLeft[1].load());
                    EXPECT_EQ (poisoned.instance->outputMeterRight[1].load(),
                               fresh.instance->outputMeterRight[1].load());
                }
            }
        }
    }
}

TEST (NonFiniteAudio, ReleaseAfterInfinityAt4xIsNoLongerNeeded)
{
    // Infinity at 4x used to leave every later block NaN, even after a release.
    EngineTest::DirectProcessor p;
    switchEverythingOn (p, 2, false);
    p.prepare (rate, blockSize);
    passFadeIn (p);

    auto block = EngineTest::noise (2, 3 * blockSize, 0.5f);
    block.setSample (1, 700, std::numeric_limits<float>::infinity());
    p.renderInPlace (block, blockSize);
    p.instance->releaseResources();

    for (int i = 0; i < 4; ++i)
    {
        const auto output = p.render (EngineTest::noise (2, blockSize, 0.5f, 10 + i), blockSize);
        EXPECT_TRUE (EngineTest::allFinite (output)) << i;
        EXPECT_TRUE (levelsFinite (*p.instance));
    }
    EXPECT_GT (p.instance->outputMeterRight[1].load(), 0.01f);
}
