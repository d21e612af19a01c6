#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace
{
    // What the engine must report for each choice: the whole samples of the matching
    // oversampler's latency, the fraction dropped.
    int expectedLatency (int oversamplingIndex)
    {
        if (oversamplingIndex == 0)
            return 0;
        return (int) EngineTest::makeOversampler (2, oversamplingIndex, 1024)->getLatencyInSamples();
    }

    juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
    {
        return EngineTest::makeBuffer (numChannels, numSamples, [value] (int, int) { return value; });
    }

    int firstIndexReaching (const juce::AudioBuffer<float>& b, float value)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (0, i) == value)
                return i;
        return -1;
    }
}

TEST (Latency, PreparationReportsTheTruncatedLatencyOfTheChoice)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int os = 0; os < 4; ++os)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, choice " << os);
            TestHost host (rate);
            host.setParameter ("os", (float) os);
            host.prepare();
            EXPECT_EQ (host.processor().getLatencySamples(), expectedLatency (os));
        }
    }

    // The oversamplers report fractional latencies, so truncating and rounding differ for
    // at least one factor; the report must be the truncated one.
    bool anyRoundsUp = false;
    for (int os = 1; os < 4; ++os)
    {
        const auto exact = EngineTest::makeOversampler (2, os, 1024)->getLatencyInSamples();
        anyRoundsUp = anyRoundsUp || juce::roundToInt (exact) != (int) exact;
    }
    EXPECT_TRUE (anyRoundsUp);
}

TEST (Latency, FollowsTheChoiceAtTheStartOfABlockWithOneNotificationPerChange)
{
    TestHost host (48000.0);
    auto& p = host.processor();
    const auto block = EngineTest::noise (2, 512, 0.3f);

    ASSERT_NE (expectedLatency (1), expectedLatency (3));
    EXPECT_EQ (host.numLatencyNotifications(), 0);

    struct Step
    {
        const char* what;
        int os;
        int notificationsAfter;
    };
    const Step steps[] {
        { "unchanged off", 0, 0 }, { "off to 2x", 1, 1 },     { "stays 2x", 1, 1 },  { "2x to 8x", 3, 2 },
        { "stays 8x", 3, 2 },      { "8x back to 2x", 1, 3 }, { "2x to off", 0, 4 }, { "off to 4x", 2, 5 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        const auto notificationsBefore = host.numLatencyNotifications();
        host.setParameter ("os", (float) s.os);

        // Nothing is reported before a block arrives.
        EXPECT_EQ (host.numLatencyNotifications(), notificationsBefore);

        auto b = block;
        host.process (b);
        host.process (b);
        EXPECT_EQ (p.getLatencySamples(), expectedLatency (s.os));
        EXPECT_EQ (host.numLatencyNotifications(), s.notificationsAfter);
    }

    // Re-preparing with the same choice (from the main thread, and for a larger block on the
    // processing thread) reports the same latency and tells the host nothing new.
    const auto before = host.numLatencyNotifications();
    host.prepare();
    auto large = EngineTest::noise (2, 4096, 0.3f);
    host.process (large);
    EXPECT_EQ (host.numPreparations(), 3);
    EXPECT_EQ (p.getLatencySamples(), expectedLatency (2));
    EXPECT_EQ (host.numLatencyNotifications(), before);
}

TEST (GainRamps, FirstBlocksFadeInOverTwentyMilliseconds)
{
    struct Case
    {
        double rate;
        int samples;
    };
    const Case cases[] { { 44100.0, 882 }, { 48000.0, 960 }, { 96000.0, 1920 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        ASSERT_EQ (EngineTest::rampLength (c.rate), c.samples);

        TestHost host (c.rate);
        EngineTest::switchStagesOff (host);
        const auto output = EngineTest::render (host, constant (2, 4096, 1.0f), 1024);

        // Input, wet and output gains each rise from 0 to 1 over the same samples.
        EXPECT_EQ (firstIndexReaching (output, 1.0f), c.samples - 1);
        EXPECT_LT (output.getSample (0, c.samples - 2), 1.0f);
        EXPECT_NEAR (output.getSample (0, 0), std::pow (1.0f / (float) c.samples, 3.0f), 1.0e-9f);
        EXPECT_NEAR (output.getSample (0, c.samples / 2 - 1), 0.125f, 1.0e-4f);
        for (int i = 1; i < c.samples; ++i)
            ASSERT_GT (output.getSample (0, i), output.getSample (0, i - 1)) << i;
        for (int i = c.samples; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (1, i), 1.0f) << i;
    }
}

TEST (GainRamps, LaterPreparationsDoNotFadeAgain)
{
    TestHost host (48000.0);
    EngineTest::switchStagesOff (host);
    EngineTest::passFadeIn (host, 2, 48000.0);

    // A block larger than any before: re-prepared on the processing thread.
    const auto large = EngineTest::noise (2, 3000, 0.5f);
    auto b = large;
    host.process (b);
    EXPECT_EQ (host.preparedBlockSize(), 3000);
    EXPECT_TRUE (EngineTest::bitIdentical (b, large));

    // A re-preparation from the main thread.
    host.prepare();
    b = large;
    host.process (b);
    EXPECT_TRUE (EngineTest::bitIdentical (b, large));
}

TEST (GainRamps, ChangedTargetRampsLinearlyAndOnlyWhileProcessing)
{
    const double rate = 48000.0;
    const int n = EngineTest::rampLength (rate);

    TestHost host (rate);
    EngineTest::switchStagesOff (host);
    EngineTest::passFadeIn (host, 2, rate);

    host.setParameter ("knob14", -6.0f);
    const auto target = juce::Decibels::decibelsToGain (host.getParameter ("knob14"));

    // While the power is off the block passes and the ramp stands still.
    host.setParameter ("poweR power", 0.0f);
    auto off = constant (2, 4 * n, 1.0f);
    EXPECT_TRUE (EngineTest::bitIdentical (EngineTest::render (host, off, 512), off));

    host.setParameter ("poweR power", 1.0f);
    const auto output = EngineTest::render (host, constant (2, 2 * n, 1.0f), 512);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (output.getSample (0, i), 1.0f + (target - 1.0f) * (float) (i + 1) / (float) n, 5.0e-5f) << i;
    EXPECT_EQ (output.getSample (0, n - 1), target);
    EXPECT_EQ (output.getSample (0, 2 * n - 1), target);
}

TEST (GainRamps, PowerOffBeforeTheFirstBlockHoldsTheFadeIn)
{
    TestHost host (48000.0);
    EngineTest::switchStagesOff (host);
    host.setParameter ("poweR power", 0.0f);
    EngineTest::render (host, constant (2, 4096, 1.0f), 512);

    host.setParameter ("poweR power", 1.0f);
    const auto output = EngineTest::render (host, constant (2, 512, 1.0f), 512);
    EXPECT_LT (output.getSample (0, 0), 1.0e-6f);
    EXPECT_LT (output.getSample (0, 511), 1.0f);
}

TEST (Preparation, ReleaseClearsOnlyTheFilterStates)
{
    const double rate = 48000.0;
    TestHost host (rate);
    EngineTest::switchStagesOff (host);
    host.setParameter ("knob5", 10.0f);
    host.setParameter ("knob9", 0.3f);
    host.setParameter ("lswitcH power", 1.0f);
    EngineTest::passFadeIn (host, 2, rate);

    // Leave the low band ringing, then release without a new preparation.
    EngineTest::render (host, EngineTest::noise (2, 2048, 0.8f), 512);
    const auto levelBefore = host.processor().outputMeterLeft[1].load();
    host.releaseResources();

    // A small impulse, so that a cleared follower would show a level far below the old one.
    const auto impulse = EngineTest::makeBuffer (2, 512, [] (int, int i) { return i == 0 ? 0.001f : 0.0f; });
    const auto output = EngineTest::render (host, impulse, 512);

    // From a cleared state the output is the band's impulse response, and the gains did not
    // fade in again.
    juce::dsp::IIR::Filter<double> fresh (juce::dsp::IIR::Coefficients<double>::makePeakFilter (
        rate, host.getParameter ("knob1"), host.getParameter ("knob9"),
        juce::Decibels::decibelsToGain ((double) host.getParameter ("knob5"))));
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), (float) fresh.processSample (impulse.getSample (0, i))) << i;

    // The follower was not cleared: 512 samples of release take off about a tenth.
    EXPECT_GT (levelBefore, 0.1f);
    EXPECT_GT (host.processor().outputMeterLeft[1].load(), levelBefore * 0.85f);
}
