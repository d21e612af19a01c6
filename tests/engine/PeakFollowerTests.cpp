#include <gtest/gtest.h>

#include <limits>

#include "EngineTestSupport.h"
#include "engine/PeakFollower.h"

TEST (PeakFollower, ReleaseCoefficientPerRate)
{
    struct Case
    {
        float rate;
        float coefficient;
        float decay;
    };
    const Case cases[] {
        { 44100.0f, 0.00022674f, 0.9997733f },
        { 48000.0f, 0.00020832f, 0.9997917f },
        { 96000.0f, 0.00010419f, 0.9998958f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        PeakFollower follower (c.rate);
        EXPECT_NEAR (follower.getReleaseCoefficient(), c.coefficient, 0.000000005f);
        EXPECT_EQ (follower.getReleaseCoefficient(), 1.0f - std::exp (-1.0f / (c.rate * 0.1f)));

        EXPECT_EQ (follower.process (1.0f), 1.0f);
        EXPECT_NEAR (follower.process (0.0f), c.decay, 1.0e-7f);

        // prepare computes the same coefficient as the constructor.
        PeakFollower other (8000.0f);
        other.prepare (c.rate);
        EXPECT_EQ (other.getReleaseCoefficient(), follower.getReleaseCoefficient());
    }
}

TEST (PeakFollower, InstantAttackAndExponentialRelease)
{
    PeakFollower follower (44100.0f);
    EXPECT_EQ (follower.getEnvelope(), 0.0f);

    // Fed 1.0 and then zeros: 1.0, 0.9997733, 0.9995466, ...
    const float expected[] { 1.0f, 0.9997733f, 0.9995466f, 0.9993200f };
    EXPECT_EQ (follower.process (1.0f), expected[0]);
    for (size_t i = 1; i < std::size (expected); ++i)
        EXPECT_NEAR (follower.process (0.0f), expected[i], 2.0e-7f) << i;

    // 1/e after 0.1 s of calls at the prepared rate, 1 % after about 0.46 s.
    PeakFollower decaying (44100.0f);
    decaying.process (1.0f);
    for (int i = 0; i < 4410; ++i)
        decaying.process (0.0f);
    EXPECT_NEAR (decaying.getEnvelope(), std::exp (-1.0f), 1.0e-3f);
    int calls = 4410;
    while (decaying.process (0.0f) > 0.01f)
        ++calls;
    EXPECT_NEAR ((float) calls / 44100.0f, 0.46f, 0.01f);
}

TEST (PeakFollower, MagnitudeEqualValuesAndPrepare)
{
    PeakFollower follower (48000.0f);
    EXPECT_EQ (follower.process (-0.5f), 0.5f);

    // An equal sample takes the release path, which leaves the level where it is.
    EXPECT_EQ (follower.process (0.5f), 0.5f);
    EXPECT_EQ (follower.process (-0.5f), 0.5f);

    // A smaller sample pulls the level toward it by the release fraction.
    const auto c = follower.getReleaseCoefficient();
    EXPECT_EQ (follower.process (0.25f), (0.25f - 0.5f) * c + 0.5f);

    // prepare in the middle of a decay clears the level; the next sample sets it.
    follower.prepare (48000.0f);
    EXPECT_EQ (follower.getEnvelope(), 0.0f);
    EXPECT_EQ (follower.process (0.3f), 0.3f);
}

TEST (PeakFollower, NonFiniteSampleLeavesTheLevelAndResetClearsIt)
{
    PeakFollower follower (48000.0f);
    follower.process (0.5f);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
        EXPECT_EQ (follower.process (bad), 0.5f);

    // The largest finite value is still a level.
    EXPECT_EQ (follower.process (-std::numeric_limits<float>::max()), std::numeric_limits<float>::max());

    const auto coefficient = follower.getReleaseCoefficient();
    follower.reset();
    EXPECT_EQ (follower.getEnvelope(), 0.0f);
    EXPECT_EQ (follower.getReleaseCoefficient(), coefficient);
    EXPECT_EQ (follower.process (0.25f), 0.25f);
}

TEST (PeakFollower, PublishedLevelReleasesFasterWhenOversampled)
{
    // The followers are prepared for the host rate but fed every oversampled sample, so
    // the release time shrinks by the factor.
    const double rate = 48000.0;
    for (int os = 0; os < 4; ++os)
    {
        SCOPED_TRACE (os);
        TestHost host (rate);
        EngineTest::switchStagesOffPastTheFadeIn (host, rate, os);

        EngineTest::render (host, EngineTest::makeBuffer (2, 2048, [] (int, int) { return 0.5f; }), 512);
        const auto peak = host.processor().outputMeterLeft[1].load();
        // The oversampler's filters may overshoot a step a little.
        EXPECT_GE (peak, 0.5f);
        EXPECT_LT (peak, 0.6f);

        juce::AudioBuffer<float> silence (2, 64);
        int samples = 0;
        while (host.processor().outputMeterLeft[1].load() > peak / std::exp (1.0f) && samples < 20000)
        {
            silence.clear();
            host.process (silence);
            samples += silence.getNumSamples();
        }

        const auto expected = 0.1 * rate / (double) (1 << os);
        EXPECT_NEAR ((double) samples, expected, expected * 0.05 + 64.0);
        EXPECT_EQ (host.processor().outputMeterRight[1].load(), host.processor().outputMeterLeft[1].load());
    }
}
