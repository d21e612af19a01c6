// The processor under the calls a plug-in wrapper makes: the first preparation at the host's
// rate and at least 1024, a re-preparation on the processing thread for a larger block, a release
// and re-preparation from the main thread, bypass, state chunks and the throw-away scan instance.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <thread>

#include "EngineTestSupport.h"
#include "support/MessageLoop.h"

namespace
{
    constexpr double rate = 48000.0;

    // The input through the host in blocks of the given sizes, one after another.
    juce::AudioBuffer<float> renderInBlocks (TestHost& host, const juce::AudioBuffer<float>& input,
                                             std::initializer_list<int> sizes)
    {
        juce::AudioBuffer<float> output (input);
        int start = 0;
        for (const auto n : sizes)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            host.process (block);
            start += n;
        }
        jassert (start == input.getNumSamples());
        return output;
    }

    // What the chain gives with every stage off at an oversampling choice: the input itself, or
    // the input through fresh up and down filters of that factor.
    juce::AudioBuffer<float> passedThrough (const juce::AudioBuffer<float>& input, int os, int blockSize)
    {
        return os == 0 ? input : EngineTest::upAndDown (input, os, blockSize);
    }

    int expectedLatency (int os)
    {
        return os == 0 ? 0 : (int) EngineTest::makeOversampler (2, os, 1024)->getLatencyInSamples();
    }

    // Every stage off but the low band, boosted by 10 dB with a narrow Q so that it rings long;
    // the fade-in passed.
    void keepOnlyABoostedLowBand (TestHost& host)
    {
        EngineTest::switchStagesOff (host);
        host.setParameter ("lswitcH power", 1.0f);
        host.setParameter ("knob5", 10.0f);
        host.setParameter ("knob9", 0.3f);
        EngineTest::passFadeIn (host, 2, rate);
    }

    // How far channel 0 of the output is from the input through a low band of the host's
    // settings at the given rate that starts from a cleared state.
    float distanceFromAFreshLowBand (TestHost& host, double sampleRate, const juce::AudioBuffer<float>& input,
                                     const juce::AudioBuffer<float>& output)
    {
        juce::dsp::IIR::Filter<double> fresh (juce::dsp::IIR::Coefficients<double>::makePeakFilter (
            sampleRate, host.getParameter ("knob1"), host.getParameter ("knob9"),
            juce::Decibels::decibelsToGain ((double) host.getParameter ("knob5"))));

        float worst = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto expected = (float) fresh.processSample ((double) input.getSample (0, i));
            worst = juce::jmax (worst, std::abs (output.getSample (0, i) - expected));
        }
        return worst;
    }

    juce::AudioBuffer<float> ones (int numSamples)
    {
        return EngineTest::makeBuffer (2, numSamples, [] (int, int) { return 1.0f; });
    }
} // namespace

TEST (Wrapper, FirstPreparationServesEveryBlockUpTo1024AtEveryFactorAfterOneFadeIn)
{
    for (int os = 0; os < 4; ++os)
    {
        SCOPED_TRACE (os);

        // The choice is made before the host prepares the instance (at 48 kHz and 1024).
        auto processor = std::make_unique<GuipluginAudioProcessor>();
        auto& choice = *processor->getValueTreeState().getParameter ("os");
        choice.setValueNotifyingHost (choice.convertTo0to1 ((float) os));
        TestHost host (std::move (processor), rate);
        EngineTest::switchStagesOff (host);

        // The preparation alone reports the latency of that choice, telling the host once when
        // it is not 0.
        EXPECT_EQ (host.processor().getLatencySamples(), expectedLatency (os));
        EXPECT_EQ (host.numLatencyNotifications(), os == 0 ? 0 : 1);

        // The first block processed starts from silence: the input, wet and output gains ramp up
        // from 0 over 20 ms, so a full-scale step stays far below full scale for a while.
        auto step = ones (256);
        host.process (step);
        EXPECT_LT (step.getMagnitude (0, 256), 0.05f);

        // Then blocks of any size up to the prepared one pass through the chain of that factor,
        // with no second fade.
        EngineTest::passFadeIn (host, 2, rate, 1024);
        const auto input = EngineTest::noise (2, 256 + 1024 + 1 + 700 + 1024, 0.5f, 7);
        const auto output = renderInBlocks (host, input, { 256, 1024, 1, 700, 1024 });
        EXPECT_TRUE (EngineTest::bitIdentical (output, passedThrough (input, os, 1024)));
        EXPECT_EQ (host.processor().getLatencySamples(), expectedLatency (os));
    }
}

TEST (Wrapper, ALargerBlockPreparesAgainOnTheProcessingThreadAndProcessingCarriesOnWithoutAFade)
{
    for (int os = 0; os < 4; ++os)
    {
        SCOPED_TRACE (os);
        TestHost host (rate);
        EngineTest::switchStagesOffPastTheFadeIn (host, rate, os);
        const auto notificationsBefore = host.numLatencyNotifications();

        // 3000 samples, more than any block before: the host prepares again for 3000 on the
        // processing thread, inside the block. The new oversamplers start from silence and the
        // gains keep where they stood, so the block and the smaller ones after it come out as
        // if the chain had started with them.
        const auto input = EngineTest::noise (2, 3000 + 2000 + 3000, 0.5f, 11);
        juce::AudioBuffer<float> output;
        std::thread processing ([&] { output = renderInBlocks (host, input, { 3000, 2000, 3000 }); });
        processing.join();

        EXPECT_EQ (host.preparedBlockSize(), 3000);
        EXPECT_TRUE (EngineTest::bitIdentical (output, passedThrough (input, os, 3000)));

        // The same choice, so the same latency and nothing new for the host.
        EXPECT_EQ (host.processor().getLatencySamples(), expectedLatency (os));
        EXPECT_EQ (host.numLatencyNotifications(), notificationsBefore);
    }

    // The filters start again from silence too: a low band left ringing by the blocks before
    // gives the larger block its own response alone.
    TestHost host (rate);
    keepOnlyABoostedLowBand (host);
    EngineTest::render (host, EngineTest::noise (2, 1024, 0.8f, 12), 1024);

    const auto input = EngineTest::noise (2, 3000, 0.5f, 13);
    const auto output = EngineTest::render (host, input, 3000);
    EXPECT_EQ (host.preparedBlockSize(), 3000);
    EXPECT_LE (distanceFromAFreshLowBand (host, rate, input, output), 1.0e-6f);
}

TEST (Wrapper, MainThreadRepreparationClearsTheFiltersAndTakesTheNewRateWithoutAFade)
{
    TestHost host (rate);
    host.setParameter ("os", 3.0f);
    keepOnlyABoostedLowBand (host);

    // A block of 2048 leaves the low band ringing; the host now prepares for 2048.
    EngineTest::render (host, EngineTest::noise (2, 2048, 0.8f), 2048);
    ASSERT_EQ (host.preparedBlockSize(), 2048);

    // The host moves to 96 kHz: it releases the instance and prepares it again from the main
    // thread, still for 2048.
    host.setSampleRate (96000.0);
    EXPECT_EQ (host.processor().getLatencySamples(), expectedLatency (3));
    host.setParameter ("os", 0.0f);

    // From cleared states, at the new rate and with the gains where they stood, an impulse
    // comes out as the band's own impulse response.
    const auto impulse = EngineTest::makeBuffer (2, 2048, [] (int, int i) { return i == 0 ? 0.001f : 0.0f; });
    const auto response = EngineTest::render (host, impulse, 2048);
    EXPECT_LE (distanceFromAFreshLowBand (host, 96000.0, impulse, response), 1.0e-6f);

    // A new target ramps over 20 ms of the new rate: 1920 samples.
    host.setParameter ("lswitcH power", 0.0f);
    host.setParameter ("knob14", -6.0f);
    const auto target = juce::Decibels::decibelsToGain (host.getParameter ("knob14"));
    const auto ramp = EngineTest::render (host, ones (2048), 2048);
    EXPECT_GT (ramp.getSample (0, 1918), target);
    EXPECT_EQ (ramp.getSample (0, 1919), target);
}

TEST (Wrapper, BypassPassesTheAudioAndProcessingResumesWithTheGainsAsTheyWereAndClearedFilters)
{
    // Settings that change every sample when the chain runs; "off", so there is no latency.
    const auto configure = [] (TestHost& host)
    {
        host.setParameter ("knob5", 10.0f);
        host.setParameter ("knob13", 6.0f);
        host.setParameter ("dswitcH power", 1.0f);
        host.setParameter ("os", 0.0f);
    };

    const auto first = EngineTest::noise (2, 500, 0.5f, 3);
    const auto bypassed = EngineTest::noise (2, 700, 0.5f, 4);
    const auto after = EngineTest::noise (2, 1024, 0.5f, 5);

    // One instance is bypassed for a block halfway through its fade-in, the other never sees
    // that block.
    TestHost host (rate);
    configure (host);
    EngineTest::render (host, first, 500);
    const auto levelBefore = host.processor().outputMeterLeft[1].load();

    host.setBypassed (true);
    EXPECT_TRUE (EngineTest::bitIdentical (EngineTest::render (host, bypassed, 700), bypassed));
    EXPECT_EQ (host.processor().outputMeterLeft[1].load(), levelBefore);
    host.setBypassed (false);
    const auto output = EngineTest::render (host, after, 1024);

    TestHost reference (rate);
    configure (reference);
    EngineTest::render (reference, first, 500);
    reference.processor().releaseResources(); // clears the filters and nothing else
    const auto expected = EngineTest::render (reference, after, 1024);

    // The gain ramps pick up where they stopped; the filters start from silence, so nothing
    // they held from before the bypass plays.
    EXPECT_TRUE (EngineTest::bitIdentical (output, expected));
    EXPECT_GT (EngineTest::maxAbsDifference (output, after), 0.01f);
}

TEST (Wrapper, RestoredChunkRendersWhatTheSavedInstanceRenders)
{
    struct Setting
    {
        const char* id;
        float value;
    };
    const Setting settings[] {
        { "knob5", 7.5f },         { "knob9", 0.8f },         { "knob3", 3200.0f }, { "knob7", -6.0f },
        { "dswitcH power", 1.0f }, { "prePost power", 0.0f }, { "knob16", 1.7f },   { "lcutswitcH power", 1.0f },
        { "knob12", 70.0f },       { "knob15", 60.0f },       { "os", 2.0f },
    };

    TestHost source;
    for (const auto& s : settings)
        source.setParameter (s.id, s.value);

    // The framework copies the values into the tree on its timer.
    auto& sourceTree = source.processor().getValueTreeState().state;
    ASSERT_TRUE (MessageLoop::runUntil (
        [&] { return sourceTree.getChildWithProperty ("id", "os").getProperty ("value").equals (2.0f); }));

    const auto chunk = source.saveState();
    ASSERT_GT (chunk.getSize(), 0u);

    TestHost restored;
    restored.restoreState (chunk);

    for (const auto& s : settings)
        EXPECT_NEAR (restored.getParameter (s.id), source.getParameter (s.id), 1.0e-5f) << s.id;

    // Both instances, fresh from their first preparation, render the same blocks identically.
    const auto input = EngineTest::noise (2, 4096, 0.5f, 9);
    auto a = input;
    auto b = input;
    for (int start = 0; start < input.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> blockA (a.getArrayOfWritePointers(), 2, start, 512);
        juce::AudioBuffer<float> blockB (b.getArrayOfWritePointers(), 2, start, 512);
        source.process (blockA);
        restored.process (blockB);
    }

    EXPECT_EQ (EngineTest::maxAbsDifference (a, b), 0.0f);
    EXPECT_GT (EngineTest::maxAbsDifference (a, input), 0.01f);
    EXPECT_EQ (restored.processor().getLatencySamples(), source.processor().getLatencySamples());
    EXPECT_GT (restored.processor().getLatencySamples(), 0);

    // The restored instance saves what it was given.
    EXPECT_EQ (restored.saveState(), chunk);
}

TEST (Wrapper, ScanInstanceIsMadeAndDroppedThroughTheFactory)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Harrowgate/Presets/Rovurod3");
    folder.deleteRecursively();
    ASSERT_FALSE (folder.exists());

    TestHost::scanPlugin();

    // The throw-away instance ran the whole constructor: its preset folder and Default preset stay.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Default.rcp").existsAsFile());
    EXPECT_GT (folder.getChildFile ("Default.rcp").getSize(), 0);

    // A scan before the real instance does not disturb it.
    TestHost host (48000.0, juce::AudioChannelSet::stereo(), true);
    EXPECT_EQ (host.numPreparations(), 1);
    EXPECT_EQ (host.processor().getName(), "Rovurod3");
}
