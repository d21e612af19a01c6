// While the host bypasses the plug-in the audio keeps the latency the plug-in reports, the report
// follows the oversampling choice, and processing resumes without what the chain held before, as
// it does when the power switch comes back on.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "ScopedAllocationCount.h"

namespace
{
    constexpr double rate = 48000.0;

    int latencyOf (int oversamplingIndex)
    {
        return oversamplingIndex == 0
                   ? 0
                   : (int) EngineTest::makeOversampler (2, oversamplingIndex, 1024)->getLatencyInSamples();
    }

    juce::AudioBuffer<float> blockOf (const juce::AudioBuffer<float>& stream, int start, int length)
    {
        juce::AudioBuffer<float> b (stream.getNumChannels(), length);
        for (int ch = 0; ch < stream.getNumChannels(); ++ch)
            b.copyFrom (ch, 0, stream, ch, start, length);
        return b;
    }

    // Each sample of the block equals the stream's sample `delay` earlier (0 before the stream).
    void expectDelayed (const juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& stream, int start,
                        int delay)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto source = start + i - delay;
                ASSERT_EQ (block.getSample (ch, i), source < 0 ? 0.0f : stream.getSample (ch, source))
                    << "channel " << ch << ", sample " << start + i;
            }
    }
}

TEST (Bypass, DelaysTheAudioByTheReportedLatencyContinuingFromProcessing)
{
    const auto stream = EngineTest::noise (2, 12 * 512, 0.5f);

    for (int os = 0; os < 4; ++os)
    {
        SCOPED_TRACE (os);
        TestHost host (rate);
        host.setParameter ("knob5", 10.0f);
        host.setParameter ("dswitcH power", 1.0f);
        host.setParameter ("os", (float) os);
        host.prepare();
        const auto latency = host.processor().getLatencySamples();
        EXPECT_EQ (latency, latencyOf (os));

        // Processed, bypassed, processed and bypassed again: every bypassed sample is the input
        // from the reported latency before, the first ones taken from the processed blocks' input.
        for (int b = 0; b < 12; ++b)
        {
            const bool bypassed = (b >= 3 && b < 6) || b >= 9;
            host.setBypassed (bypassed);
            auto block = blockOf (stream, b * 512, 512);

            ScopedAllocationCount allocations;
            host.process (block);
            if (ScopedAllocationCount::isAvailable())
            {
                EXPECT_EQ (allocations.count(), 0);
            }

            if (bypassed)
                expectDelayed (block, stream, b * 512, latency);
        }
        EXPECT_EQ (host.processor().getLatencySamples(), latency);
    }
}

TEST (Bypass, ChoiceMadeWhileBypassedIsReportedAndDelaysTheAudio)
{
    const auto stream = EngineTest::noise (2, 8 * 300, 0.5f);
    TestHost host (rate);
    host.setBypassed (true);

    const int choices[] { 0, 3, 3, 1, 2, 2, 0, 3 };
    for (int b = 0; b < 8; ++b)
    {
        SCOPED_TRACE (b);
        const auto notificationsBefore = host.numLatencyNotifications();
        host.setParameter ("os", (float) choices[b]);

        auto block = blockOf (stream, b * 300, 300);
        host.process (block);

        EXPECT_EQ (host.processor().getLatencySamples(), latencyOf (choices[b]));
        EXPECT_EQ (host.numLatencyNotifications() - notificationsBefore,
                   b > 0 && choices[b] != choices[b - 1] && latencyOf (choices[b]) != latencyOf (choices[b - 1]) ? 1
                                                                                                                 : 0);
        expectDelayed (block, stream, b * 300, latencyOf (choices[b]));
    }
}

TEST (Bypass, ProcessingResumesWithoutWhatTheChainHeldBefore)
{
    // Loud through a boosted band, a pause (host bypass, or the power switch off), then silence:
    // nothing of the loud part is left, at any factor.
    const struct
    {
        const char* what;
        void (*pause) (TestHost&, bool paused);
    } pauses[] {
        { "host bypass", [] (TestHost& host, bool paused) { host.setBypassed (paused); } },
        { "power switch",
          [] (TestHost& host, bool paused) { host.setParameter ("poweR power", paused ? 0.0f : 1.0f); } },
    };

    for (const auto& pause : pauses)
    {
        for (int os = 0; os < 4; ++os)
        {
            SCOPED_TRACE (testing::Message() << pause.what << ", os " << os);
            TestHost host (rate);
            host.setParameter ("knob5", 10.0f);
            host.setParameter ("knob9", 0.3f);
            host.setParameter ("lcutswitcH power", 1.0f);
            host.setParameter ("knob15", 50.0f);
            host.setParameter ("os", (float) os);
            EngineTest::passFadeIn (host, 2, rate);
            EngineTest::render (host, EngineTest::noise (2, 4096, 1.0f), 512);

            pause.pause (host, true);
            EngineTest::render (host, EngineTest::noise (2, 2048, 0.2f, 7), 512);

            pause.pause (host, false);
            juce::AudioBuffer<float> silence (2, 1024);
            silence.clear();
            EXPECT_EQ (EngineTest::render (host, silence, 512).getMagnitude (0, 1024), 0.0f);
        }
    }
}
