// Hosts that do what the framework's own wrappers never do: blocks larger than the prepared
// size, blocks before any preparation, preparations without a block size or rate, blocks with
// fewer channels than the layout or no samples. All driven straight through the processor, since
// the test host would prepare again first.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "ScopedAllocationCount.h"

namespace
{
    // Every stage on, the drive before the filters, a partly wet mix.
    void switchEverythingOn (EngineTest::DirectProcessor& p, int oversampling)
    {
        for (auto* id : EngineTest::stageSwitches)
            p.set (id, 1.0f);
        p.set ("prePost power", 0.0f);
        p.set ("knob5", 8.0f);
        p.set ("knob9", 0.5f);
        p.set ("knob8", 6.0f);
        p.set ("knob12", 60.0f);
        p.set ("knob13", 4.0f);
        p.set ("knob15", 70.0f);
        p.set ("os", (float) oversampling);
    }
}

TEST (OddHost, BlocksLargerThanPreparedComeOutAsInPreparedBlocks)
{
    struct Case
    {
        int prepared;
        int block;
    };
    // 4096 after 256 at 2x aborted a host through the LV2 bundle; 2048 after 512 already wrote out
    // of bounds. A block that is no multiple of the prepared size ends with a shorter piece.
    const Case cases[] { { 256, 4096 }, { 512, 2048 }, { 256, 1000 }, { 1, 37 } };

    for (int os = 0; os < 4; ++os)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "choice " << os << ", " << c.block << " after " << c.prepared);
            EngineTest::DirectProcessor large, prepared;
            for (auto* p : { &large, &prepared })
            {
                switchEverythingOn (*p, os);
                p->prepare (48000.0, c.prepared);
            }

            const auto input = EngineTest::noise (2, 3 * c.block, 0.5f);
            const auto expected = prepared.render (input, c.prepared);

            auto output = input;
            {
                ScopedAllocationCount allocations;
                large.renderInPlace (output, c.block);
                if (ScopedAllocationCount::isAvailable())
                {
                    EXPECT_EQ (allocations.count(), 0);
                }
            }

            EXPECT_TRUE (EngineTest::bitIdentical (output, expected));
            EXPECT_EQ (large.instance->outputMeterLeft[1].load(), prepared.instance->outputMeterLeft[1].load());
        }
    }
}

TEST (OddHost, BlockBeforeAnyPreparationPassesUnchanged)
{
    EngineTest::DirectProcessor p;
    switchEverythingOn (p, 2);

    const auto input = EngineTest::noise (2, 512, 0.5f);
    for (const bool bypassed : { false, true })
    {
        auto block = input;
        p.process (block, bypassed);
        EXPECT_TRUE (EngineTest::bitIdentical (block, input)) << "bypassed " << bypassed;
    }
    p.instance->releaseResources();
    EXPECT_EQ (p.instance->outputMeterLeft[1].load(), 0.0f);
    EXPECT_EQ (p.instance->getLatencySamples(), 0);

    // Prepared, the same processor processes.
    p.prepare (48000.0, 512);
    auto block = input;
    p.process (block);
    EXPECT_FALSE (EngineTest::bitIdentical (block, input));
    EXPECT_TRUE (EngineTest::allFinite (block));
}

TEST (OddHost, PreparationWithoutBlockSizeOrRate)
{
    const auto input = EngineTest::noise (2, 2048, 0.5f);

    // No block size: the blocks still come out as in blocks of any other size.
    for (const int blockSize : { 0, -5 })
    {
        SCOPED_TRACE (blockSize);
        EngineTest::DirectProcessor odd, usual;
        switchEverythingOn (odd, 1);
        switchEverythingOn (usual, 1);
        odd.prepare (48000.0, blockSize);
        usual.prepare (48000.0, 512);
        EXPECT_TRUE (EngineTest::bitIdentical (odd.render (input, 300), usual.render (input, 512)));
    }

    // No usable rate: nothing can be designed, so the blocks pass unchanged and undelayed, and no
    // latency is reported; also after a usable preparation, which reported the 2x latency. (NaN,
    // infinity and 1e12 used to overflow the gain ramps' step counts.) The next usable
    // preparation reports the latency again.
    const auto highest = GuipluginAudioProcessor::highestSampleRate;
    const auto inf = std::numeric_limits<double>::infinity();
    for (const double rate : { 0.0, -48000.0, std::nan (""), inf, -inf, 1.0e12, std::nextafter (highest, inf) })
    {
        for (const bool preparedBefore : { false, true })
        {
            SCOPED_TRACE (testing::Message() << rate << (preparedBefore ? " after 48 kHz" : ""));
            EngineTest::DirectProcessor p;
            switchEverythingOn (p, 1);
            if (preparedBefore)
            {
                p.prepare (48000.0, 512);
                ASSERT_GT (p.instance->getLatencySamples(), 0);
            }
            p.prepare (rate, 512);
            EXPECT_TRUE (EngineTest::bitIdentical (p.render (input, 512), input));
            EXPECT_EQ (p.instance->getLatencySamples(), 0);

            auto bypassed = input;
            p.process (bypassed, true);
            EXPECT_TRUE (EngineTest::bitIdentical (bypassed, input));
            EXPECT_EQ (p.instance->getLatencySamples(), 0);

            p.prepare (48000.0, 512);
            EngineTest::DirectProcessor fresh;
            switchEverythingOn (fresh, 1);
            fresh.prepare (48000.0, 512);
            EXPECT_EQ (p.instance->getLatencySamples(), fresh.instance->getLatencySamples());
            EXPECT_TRUE (EngineTest::bitIdentical (p.render (input, 512), fresh.render (input, 512)));
        }
    }

    // The highest usable rate is processed.
    EngineTest::DirectProcessor p;
    switchEverythingOn (p, 1);
    p.prepare (highest, 512);
    const auto output = p.render (input, 512);
    EXPECT_FALSE (EngineTest::bitIdentical (output, input));
    EXPECT_TRUE (EngineTest::allFinite (output));
}

TEST (OddHost, BlockWithFewerChannelsThanTheLayoutProcessesTheChannelsItHas)
{
    for (int os = 0; os < 4; ++os)
    {
        SCOPED_TRACE (os);
        EngineTest::DirectProcessor stereo, oneChannel;
        for (auto* p : { &stereo, &oneChannel })
        {
            switchEverythingOn (*p, os);
            p->prepare (48000.0, 512);
        }

        // Each channel runs through its own filters and oversamplers: the left channel of a stereo
        // block comes out the same when it comes alone.
        const auto input = EngineTest::noise (2, 2048, 0.5f);
        const auto both = stereo.render (input, 512);
        juce::AudioBuffer<float> leftIn (1, input.getNumSamples());
        leftIn.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
        const auto left = oneChannel.render (leftIn, 512);

        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (left.getSample (0, i), both.getSample (0, i)) << i;
        EXPECT_EQ (oneChannel.instance->outputMeterRight[1].load(), 0.0f);

        // A block without channels changes nothing.
        juce::AudioBuffer<float> none (0, 512);
        oneChannel.process (none);
    }
}

TEST (OddHost, EmptyBlockChangesNothing)
{
    EngineTest::DirectProcessor withEmpty, without;
    for (auto* p : { &withEmpty, &without })
    {
        switchEverythingOn (*p, 3);
        p->prepare (48000.0, 512);
    }

    const auto first = EngineTest::noise (2, 1024, 0.5f, 1);
    const auto second = EngineTest::noise (2, 1024, 0.5f, 2);
    withEmpty.render (first, 512);
    without.render (first, 512);

    juce::AudioBuffer<float> empty (2, 0);
    withEmpty.process (empty);
    withEmpty.process (empty, true);

    EXPECT_TRUE (EngineTest::bitIdentical (withEmpty.render (second, 512), without.render (second, 512)));
}
