/*
 * Tests MeterComponent, which takes two arrays of two atomic floats, left and right, and on each
 * timer tick shows one clip indicator per array when either of its values is strictly above 1.
 * Also checks the four film strips it hands out, which it neither parents nor draws, and that it
 * can watch the engine's meter arrays through a TestHost. Ticks are fired directly with
 * MessageLoop::fireTimer, so no real time passes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "controls/FilmStripTestStrips.h"
#include "controls/MeterComponent.h"
#include "engine/GuipluginAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestHost.h"

using namespace teststrips;

namespace
{
    // NaN compares false with anything, so it never clips by itself, while the other value of the
    // pair still can: (NaN, 2) clips.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
}

TEST (MeterComponent, ClipsOnlyStrictlyAboveFullScale)
{
    struct Case
    {
        float first, second;
        bool clipping;
    };

    // Exactly 1 does not clip, 1.0001 and infinity do, and negative values never reach the
    // threshold.
    const Case cases[] = {
        { 0.0f, 1.0f, false },       { 0.0f, 1.0001f, true },
        { 1.5f, 0.0f, true },        { notANumber, 0.0f, false },
        { 0.0f, notANumber, false }, { notANumber, 2.0f, true },
        { -3.0f, -1.0f, false },     { std::numeric_limits<float>::infinity(), 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + ", " + juce::String (c.second));
        EXPECT_EQ (levelPairIsClipping (c.first, c.second), c.clipping);
    }
}

TEST (MeterComponent, ItsTimerShowsAndHidesEachPairsIndicator)
{
    struct Step
    {
        float left0, left1, right0, right1;
        bool leftVisible, rightVisible;
    };

    // Each step flips at least one indicator, so a missed tick or a swapped pair shows.
    const Step steps[] = {
        { 0.0f, 1.0001f, 0.0f, 0.0f, true, false },     { 0.0f, 1.0f, 0.0f, 1.0001f, false, true },
        { 1.5f, 0.0f, 0.0f, 1.0f, true, false },        { notANumber, 0.0f, 1.5f, 0.0f, false, true },
        { 0.0f, 0.0f, notANumber, 0.0f, false, false },
    };

    std::atomic<float> left[2] { 0.0f, 0.0f };
    std::atomic<float> right[2] { 0.0f, 0.0f };
    // The meter reads these arrays on each tick, so assigning to them between ticks is how each
    // step feeds it new levels.
    MeterComponent meter (left, right);

    // Ticking 30 times a second from construction on.
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 33);

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.left0) + ", " + juce::String (s.left1) + " / " + juce::String (s.right0) + ", "
                      + juce::String (s.right1));
        left[0] = s.left0;
        left[1] = s.left1;
        right[0] = s.right0;
        right[1] = s.right1;

        // One tick re-evaluates both pairs from their current values, so the second step hides the
        // left indicator shown by the first.
        MessageLoop::fireTimer (meter);

        EXPECT_EQ (meter.getLeftClip().isVisible(), s.leftVisible);
        EXPECT_EQ (meter.getRightClip().isVisible(), s.rightVisible);
    }
}

TEST (MeterComponent, HoldsFourLevelStripsOnItsPairsAndShowsNothingItself)
{
    std::atomic<float> left[2] { 0.0f, 0.25f };
    std::atomic<float> right[2] { 0.5f, 0.75f };
    MeterComponent meter (left, right);
    meter.setSize (40, 20);

    // The strips are not children, have empty bounds and run no timer, and the meter paints
    // nothing itself.
    EXPECT_EQ (meter.getNumChildComponents(), 0);
    EXPECT_TRUE (drawnBounds (snapshot (meter)).isEmpty());

    struct Expected
    {
        int frame;
        int alpha;
    };

    // In order: left[0] and right[0] at half opacity, then left[1] and right[1] opaque.
    const Expected expected[] = { { 0, 128 }, { 2, 128 }, { 1, 255 }, { 3, 255 } };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        auto& strip = meter.getStrip (i);
        EXPECT_EQ (strip.getParentComponent(), nullptr);
        EXPECT_TRUE (strip.getBounds().isEmpty());
        EXPECT_FALSE (strip.isTimerRunning());

        strip.setFilmStrip (makeStrip (6, 4, 5), 5);
        strip.setSize (6, 4);
        const auto image = snapshot (strip);
        EXPECT_EQ (uniformFrameIn (image, image.getBounds()), expected[i].frame);
        // The alpha tolerance of 2 covers rounding of the half opacity around 128.
        EXPECT_NEAR (image.getPixelAt (3, 2).getAlpha(), expected[i].alpha, 2);
    }
}

TEST (MeterComponent, WatchesTheEnginesOutputLevelsAsTheEditorGivesThem)
{
    TestHost host;
    auto& engine = host.processor();

    MeterComponent outputMeter (engine.outputMeterLeft, engine.outputMeterRight);
    MeterComponent inputMeter (engine.inputMeterLeft, engine.inputMeterRight);
    // A strip given a level pointer and 1.0f starts with no timer of its own, unlike the meter.
    FilmStripComponent levelStrip (&engine.displayLevel, 1.0f);

    // Only the output's right[1] goes over full scale, so just that indicator shows, and the input
    // meter, reading separate arrays, stays clear.
    engine.outputMeterRight[1] = 1.25f;
    MessageLoop::fireTimer (outputMeter);
    MessageLoop::fireTimer (inputMeter);

    EXPECT_FALSE (outputMeter.getLeftClip().isVisible());
    EXPECT_TRUE (outputMeter.getRightClip().isVisible());
    EXPECT_FALSE (inputMeter.getLeftClip().isVisible());
    EXPECT_FALSE (inputMeter.getRightClip().isVisible());
    EXPECT_FALSE (levelStrip.isTimerRunning());

    engine.outputMeterRight[1] = 0.5f;
    MessageLoop::fireTimer (outputMeter);
    EXPECT_FALSE (outputMeter.getRightClip().isVisible());
}
