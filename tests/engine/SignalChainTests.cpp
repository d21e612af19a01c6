/*
 * Compares the engine's output bit for bit with a sample-by-sample reference chain built from the
 * same parameter values: optional drive before or after a low cut, three peak bands and an air
 * shelf, each stage with its own switch. Each test makes a TestHost at 48 kHz, applies settings,
 * passes the fade-in and renders in 512-sample blocks, then compares with the reference, with the
 * input itself, or with upAndDown when oversampling is on. Other tests cover the dry path's
 * position and alignment, power off, the mono layout, the meter levels, and the state the
 * oversamplers and a switched-off band keep.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/ChainStep.h"
#include "engine/DriveCurves.h"
#include "engine/PeakFollower.h"

namespace
{
    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    using Setting = std::pair<const char*, float>;
    // Both the hosts and the reference filters use this rate, so the reference matches the engine
    // only when no oversampling is chosen; the chain cases never set "os".
    constexpr double rate = 48000.0;

    // The chain as described, written out on its own: optional drive, low cut, three peaks, air
    // shelf, optional drive, per sample, designed at the host rate (no oversampling). The filters
    // work in double precision; the sample is a float at the drives and where it leaves the filters.
    struct ReferenceChain
    {
        // Reads the raw stored values (dB, Hz, Q, heat) from the value tree state after the
        // settings are applied, so the reference always reflects the host's current parameters;
        // any non-zero switch value counts as on.
        explicit ReferenceChain (TestHost& host)
        {
            auto v = [&] (const char* id)
            { return host.processor().getValueTreeState().getRawParameterValue (id)->load(); };
            auto on = [&] (const char* id) { return v (id) != 0.0f; };
            // Decibels to linear gain, for example 10 dB gives about 3.162.
            auto gain = [&] (const char* id) { return juce::Decibels::decibelsToGain ((double) v (id)); };

            driveOn = on ("dswitcH power");
            driveAfter = on ("prePost power");
            curveB = on ("driveType power");
            heat = v ("knob16");
            enabled = { on ("lcutswitcH power"), on ("lswitcH power"), on ("mswitcH power"), on ("hswitcH power"),
                        on ("aswitcH power") };

            // The order of this list must match the order of enabled: low cut, low, mid, high,
            // air; the low cut uses Q 0.5 and the shelf Q 0.2, and each stage's coefficients go
            // into its own PlainBiquad with its own state.
            for (const auto& c : { Coefficients::makeHighPass (rate, v ("knob12"), 0.5),
                                   Coefficients::makePeakFilter (rate, v ("knob1"), v ("knob9"), gain ("knob5")),
                                   Coefficients::makePeakFilter (rate, v ("knob2"), v ("knob10"), gain ("knob6")),
                                   Coefficients::makePeakFilter (rate, v ("knob3"), v ("knob11"), gain ("knob7")),
                                   Coefficients::makeHighShelf (rate, v ("knob4"), 0.2, gain ("knob8")) })
                filters.emplace_back (c->getRawCoefficients());
        }

        // Heat is the same knob16 value for both curves; driveType chooses between them.
        float drive (float x) const { return curveB ? DriveCurves::curveB (x, heat) : DriveCurves::curveA (x, heat); }

        // A switched-off filter is skipped entirely, so its state stays frozen until it is
        // switched on again; the float casts around the double filter run reproduce the engine's
        // rounding points.
        float process (float x)
        {
            if (driveOn && ! driveAfter)
                x = drive (x);
            auto y = (double) x;
            for (size_t i = 0; i < filters.size(); ++i)
                if (enabled[i])
                    y = filters[i].processSample (y);
            x = (float) y;
            if (driveOn && driveAfter)
                x = drive (x);
            return x;
        }

        bool driveOn, driveAfter, curveB;
        float heat;
        std::array<bool, 5> enabled;
        // The filters hold running state, so each channel needs its own ReferenceChain.
        std::vector<ChainStep::PlainBiquad> filters;
    };

    // Settings are applied in order, so a later entry for the same id overrides an earlier one.
    void apply (TestHost& host, const std::vector<Setting>& settings)
    {
        for (const auto& [id, value] : settings)
            host.setParameter (id, value);
    }

    struct ChainCase
    {
        const char* name;
        std::vector<Setting> settings;
    };

    // A 100 Hz peak at Q 0.5 lifted by 10 dB, enough to raise a signal past what a drive curve
    // leaves.
    const std::vector<Setting> boostedLowBand { { "knob1", 100.0f }, { "knob9", 0.5f }, { "knob5", 10.0f } };

    std::vector<ChainCase> chainCases()
    {
        // Takes a by value and appends b, so b's settings are applied after a's.
        auto with = [] (std::vector<Setting> a, const std::vector<Setting>& b)
        {
            a.insert (a.end(), b.begin(), b.end());
            return a;
        };

        // Six cases: defaults, curve A before and after the boosted band, curve B before and after
        // a chain with the low cut on and every band changed, and two bands switched off.
        return {
            { "defaults", {} },
            { "curve A after a boosted low band",
              with (boostedLowBand, { { "dswitcH power", 1.0f }, { "prePost power", 1.0f }, { "knob16", 1.5f } }) },
            { "curve A before a boosted low band",
              with (boostedLowBand, { { "dswitcH power", 1.0f }, { "prePost power", 0.0f }, { "knob16", 1.5f } }) },
            { "curve B before every filter",
              { { "dswitcH power", 1.0f },
                { "prePost power", 0.0f },
                { "driveType power", 1.0f },
                { "knob16", 2.0f },
                { "lcutswitcH power", 1.0f },
                { "knob12", 80.0f },
                { "knob5", 8.0f },
                { "knob2", 300.0f },
                { "knob10", 1.5f },
                { "knob6", -7.0f },
                { "knob3", 3000.0f },
                { "knob7", 5.0f },
                { "knob11", 0.9f },
                { "knob4", 9000.0f },
                { "knob8", 6.0f } } },
            { "curve B after every filter",
              { { "dswitcH power", 1.0f },
                { "prePost power", 1.0f },
                { "driveType power", 1.0f },
                { "knob16", 1.25f },
                { "lcutswitcH power", 1.0f },
                { "knob12", 55.0f },
                { "knob5", -8.0f },
                { "knob6", 9.0f },
                { "knob7", -3.0f },
                { "knob8", 10.0f } } },
            { "some bands off",
              { { "lswitcH power", 0.0f },
                { "hswitcH power", 0.0f },
                { "knob6", 6.0f },
                { "knob10", 0.3f },
                { "knob8", -6.0f } } },
        };
    }

    // The largest absolute sample over all channels and the whole buffer.
    float peakOf (const juce::AudioBuffer<float>& b)
    {
        return b.getMagnitude (0, b.getNumSamples());
    }
}

// Each case gets a fresh host, so no filter or ramp state carries over from the previous case.
TEST (SignalChain, RunsTheStagesInOrderOnEachChannel)
{
    for (const auto& c : chainCases())
    {
        SCOPED_TRACE (c.name);
        TestHost host (rate);
        apply (host, c.settings);
        EngineTest::passFadeIn (host, 2, rate);

        const auto input = EngineTest::noise (2, 4096, 0.8f);
        const auto output = EngineTest::render (host, input, 512);

        // Built after the render, from the same parameter values, with fresh filter state matching
        // the engine's state at the start of the rendered input.
        ReferenceChain left (host), right (host);
        auto expected = input;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            expected.setSample (0, i, left.process (input.getSample (0, i)));
            expected.setSample (1, i, right.process (input.getSample (1, i)));
        }

        // Bit identity requires the engine to perform the same operations in the same order and
        // precision as the reference.
        EXPECT_TRUE (EngineTest::bitIdentical (output, expected));

        // The published levels are the followers' results after the chain, before the mix.
        PeakFollower followers[] { PeakFollower ((float) rate), PeakFollower ((float) rate) };
        // The followers are fed the expected signal, which equals the output once the comparison
        // above holds; index 1 of each meter holds this post-chain level, and index 0 stays zero
        // in these cases.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                followers[ch].process (expected.getSample (ch, i));
        EXPECT_EQ (host.processor().outputMeterLeft[1].load(), followers[0].getEnvelope());
        EXPECT_EQ (host.processor().outputMeterRight[1].load(), followers[1].getEnvelope());
        EXPECT_EQ (host.processor().outputMeterLeft[0].load(), 0.0f);
        EXPECT_EQ (host.processor().outputMeterRight[0].load(), 0.0f);
    }
}

// Renders 9600 samples of a 0.9 sine at 100 Hz, the boosted band's centre, through curve B at heat
// 2; driving after the boost keeps the peak under 0.5, while driving before it lets the +10 dB
// band lift the result above 0.8.
TEST (SignalChain, DrivePositionDecidesWhetherABoostIsDriven)
{
    // Curve B at Heat 2 never exceeds 0.5; a boosted band after it lifts it above that.
    auto peakWith = [] (float prePost)
    {
        TestHost host (rate);
        apply (host, boostedLowBand);
        apply (host, { { "dswitcH power", 1.0f },
                       { "driveType power", 1.0f },
                       { "knob16", 2.0f },
                       { "prePost power", prePost } });
        EngineTest::passFadeIn (host, 2, rate);
        const auto input = EngineTest::makeBuffer (
            2, 9600,
            [] (int, int i)
            { return 0.9f * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / rate); });
        return peakOf (EngineTest::render (host, input, 512));
    };

    EXPECT_LT (peakWith (1.0f), 0.5f);
    EXPECT_GT (peakWith (0.0f), 0.8f);
}

// With the mix at 0 only the dry path is heard; the 12 dB input gain and the drive would change
// the wet path, so an output equal to the input shows the dry copy is taken before them.
TEST (SignalChain, DryCopyIsTakenBeforeTheInputGain)
{
    for (int os = 0; os < 4; ++os)
    {
        SCOPED_TRACE (os);
        TestHost host (rate);
        apply (host, boostedLowBand);
        apply (host, { { "knob15", 0.0f }, { "knob13", 12.0f }, { "dswitcH power", 1.0f }, { "os", (float) os } });
        EngineTest::passFadeIn (host, 2, rate);

        const auto input = EngineTest::noise (2, 4096, 0.5f);
        const auto output = EngineTest::render (host, input, 512);

        // Fully dry: the input itself, delayed like the wet path when oversampled.
        const auto expected = os == 0 ? input : EngineTest::upAndDown (input, os, 512);
        EXPECT_TRUE (EngineTest::bitIdentical (output, expected));
    }
}

// Every stage is off, so the wet path is only the oversampler's up and down filtering; each mix
// uses a fresh host with the same seeded input.
TEST (SignalChain, DryPathIsAlignedWithTheWetPath)
{
    const auto input = EngineTest::noise (2, 8192, 0.5f, 99);

    for (int os = 1; os < 4; ++os)
    {
        SCOPED_TRACE (os);
        auto renderAtMix = [&] (float mix)
        {
            TestHost host (rate);
            EngineTest::switchStagesOff (host);
            apply (host, { { "knob15", mix }, { "os", (float) os } });
            EngineTest::passFadeIn (host, 2, rate);
            return EngineTest::render (host, input, 512);
        };

        const auto wetOnly = renderAtMix (100.0f);
        const auto dryOnly = renderAtMix (0.0f);
        const auto half = renderAtMix (50.0f);

        // Both paths are the input through the same up and down filters, so any mix of them
        // is that same signal: a dry path off by even one sample would show here.
        const auto delayed = EngineTest::upAndDown (input, os, 512);
        EXPECT_TRUE (EngineTest::bitIdentical (dryOnly, delayed));
        EXPECT_TRUE (EngineTest::bitIdentical (wetOnly, delayed));
        EXPECT_TRUE (EngineTest::bitIdentical (half, wetOnly));
        // Makes sure the delay is visible, so that the equalities above cannot hold merely because
        // the signal passes unchanged.
        EXPECT_GT (EngineTest::maxAbsDifference (delayed, input), 0.1f);
    }
}

TEST (SignalChain, UnityWhenEveryStageIsOff)
{
    TestHost host (rate);
    EngineTest::switchStagesOff (host);
    EngineTest::passFadeIn (host, 2, rate);
    const auto input = EngineTest::noise (2, 3000, 0.9f);
    EXPECT_TRUE (EngineTest::bitIdentical (EngineTest::render (host, input, 512), input));
}

// With the power off the block must come out unchanged and the reported latency must stay that of
// the 2x choice chosen while on.
TEST (SignalChain, PowerOffPassesTheBlockUntouchedAndKeepsTheLatency)
{
    TestHost host (rate);
    apply (host, boostedLowBand);
    apply (host, { { "dswitcH power", 1.0f }, { "knob13", 6.0f }, { "os", 1.0f } });
    EngineTest::passFadeIn (host, 2, rate);

    const auto reportedOn = host.processor().getLatencySamples();
    EXPECT_GT (reportedOn, 0);

    host.setParameter ("poweR power", 0.0f);
    // Meter values set by hand, so that unchanged values after rendering show the followers did
    // not run while off.
    host.processor().outputMeterLeft[1] = 0.25f;
    host.processor().outputMeterRight[1] = 0.75f;

    const auto input = EngineTest::noise (2, 2048, 0.7f);
    EXPECT_TRUE (EngineTest::bitIdentical (EngineTest::render (host, input, 512), input));
    EXPECT_EQ (host.processor().getLatencySamples(), reportedOn);
    EXPECT_EQ (host.processor().outputMeterLeft[1].load(), 0.25f);
    EXPECT_EQ (host.processor().outputMeterRight[1].load(), 0.75f);

    // A change of choice while off is still reported.
    host.setParameter ("os", 3.0f);
    EngineTest::render (host, input, 512);
    EXPECT_EQ (host.processor().getLatencySamples(),
               (int) EngineTest::makeOversampler (2, 3, 1024)->getLatencyInSamples());
}

// With a mono layout only the left chain and follower run; the hand-set right meter value must
// stay as it was.
TEST (SignalChain, MonoLayoutRunsOneChannelAndLeavesTheRightLevel)
{
    TestHost host (rate, juce::AudioChannelSet::mono());
    apply (host, boostedLowBand);
    apply (host, { { "dswitcH power", 1.0f }, { "prePost power", 1.0f } });
    EngineTest::passFadeIn (host, 1, rate);
    host.processor().outputMeterRight[1] = 0.625f;

    const auto input = EngineTest::noise (1, 4096, 0.8f);
    const auto output = EngineTest::render (host, input, 512);

    ReferenceChain chain (host);
    PeakFollower follower ((float) rate);
    auto expected = input;
    for (int i = 0; i < input.getNumSamples(); ++i)
        expected.setSample (0, i, chain.process (input.getSample (0, i)));
    for (int i = 0; i < input.getNumSamples(); ++i)
        follower.process (expected.getSample (0, i));

    EXPECT_TRUE (EngineTest::bitIdentical (output, expected));
    EXPECT_EQ (host.processor().outputMeterLeft[1].load(), follower.getEnvelope());
    EXPECT_EQ (host.processor().outputMeterRight[1].load(), 0.625f);
}

// Equality with upAndDown applied to the last input alone shows the 2x filters start from cleared
// state and keep nothing from the first blocks.
TEST (SignalChain, NewlyChosenFactorStartsFromClearedState)
{
    // 2x, then 8x, then 2x again: the 2x pair starts afresh, as if the first 2x blocks had never
    // happened.
    const auto first = EngineTest::noise (2, 2048, 0.5f, 1);
    const auto middle = EngineTest::noise (2, 1024, 0.5f, 2);
    const auto last = EngineTest::noise (2, 2048, 0.5f, 3);

    TestHost host (rate);
    EngineTest::switchStagesOffPastTheFadeIn (host, rate, 1);

    EngineTest::render (host, first, 512);
    host.setParameter ("os", 3.0f);
    EngineTest::render (host, middle, 512);
    host.setParameter ("os", 1.0f);
    EXPECT_TRUE (EngineTest::bitIdentical (EngineTest::render (host, last, 512), EngineTest::upAndDown (last, 1, 512)));
}

// Six runs: off, 2x or 4x between the two 8x stretches, each with the power on or off; mix 50
// exercises the wet and dry paths together.
TEST (SignalChain, ReturnToAFactorOnSilencePlaysNothingOfItsPast)
{
    // Loud at 8x, a while at another choice (processed, or with the power off), then back to 8x
    // on silence: nothing of the loud part comes out, wet or dry.
    for (const int between : { 0, 1, 2 })
    {
        for (const bool powerOffBetween : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "choice between " << between << ", power off " << powerOffBetween);
            TestHost host (rate);
            EngineTest::switchStagesOff (host);
            host.setParameter ("knob15", 50.0f);
            host.setParameter ("os", 3.0f);
            EngineTest::passFadeIn (host, 2, rate);

            EngineTest::render (host, EngineTest::noise (2, 4096, 1.0f), 512);
            host.setParameter ("os", (float) between);
            host.setParameter ("poweR power", powerOffBetween ? 0.0f : 1.0f);
            EngineTest::render (host, EngineTest::noise (2, 2048, 0.3f, 8), 512);

            host.setParameter ("os", 3.0f);
            host.setParameter ("poweR power", 1.0f);
            juce::AudioBuffer<float> silence (2, 512);
            silence.clear();
            // Exactly zero: any sample remaining in the 8x filters or the dry delay would show.
            EXPECT_EQ (peakOf (EngineTest::render (host, silence, 512)), 0.0f);
        }
    }
}

// The reference sees only block a on the left channel and is not fed b, just as a frozen band
// would be; matching on c shows the engine's band resumed where it stopped after a.
TEST (SignalChain, SwitchedOffBandResumesItsState)
{
    // The band keeps the state it had when switched off; a reset would differ at once.
    const auto a = EngineTest::noise (2, 1536, 0.5f, 4);
    const auto b = EngineTest::noise (2, 1024, 0.5f, 5);
    const auto c = EngineTest::noise (2, 1536, 0.5f, 6);

    TestHost host (rate);
    EngineTest::switchStagesOff (host);
    apply (host, boostedLowBand);
    host.setParameter ("lswitcH power", 1.0f);
    EngineTest::passFadeIn (host, 2, rate);

    ReferenceChain reference (host);
    EngineTest::render (host, a, 512);
    for (int i = 0; i < a.getNumSamples(); ++i)
        reference.process (a.getSample (0, i));

    host.setParameter ("lswitcH power", 0.0f);
    // With the band off and every other stage off, b passes unchanged.
    EXPECT_TRUE (EngineTest::bitIdentical (EngineTest::render (host, b, 512), b));

    host.setParameter ("lswitcH power", 1.0f);
    const auto output = EngineTest::render (host, c, 512);
    for (int i = 0; i < c.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), reference.process (c.getSample (0, i))) << i;
}
