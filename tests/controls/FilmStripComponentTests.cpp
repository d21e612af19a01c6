/*
 * Checks that a FilmStripComponent reads its level through the pointer it was built with, whether
 * a plain float or an atomic one. It maps that level to a frame of its strip and paints the frame
 * over its whole bounds at the opacity it was given. It also checks that its repaint timer runs
 * only once a strip is set, and that each tick invalidates the whole component.
 */
#include <gtest/gtest.h>

#include <limits>

#include "controls/ControlPixelProbes.h"
#include "controls/FilmStripComponent.h"
#include "controls/FilmStripTestStrips.h"
#include "support/MessageLoop.h"

using namespace teststrips;

TEST (FilmStripComponent, ShowsTheFrameOfItsLevelAtItsOpacity)
{
    struct Case
    {
        float level;
        int expectedFrame;
    };

    // With 60 frames the index is the level times 59, rounded half to even and clamped: 0.5 gives
    // 29.5 and so frame 30, while 1.2, 1.0e20, -0.3 and NaN are held to the end frames, NaN at
    // frame 0.
    const Case cases[] = {
        { 0.0f, 0 },
        { 0.5f, 30 },
        { 1.0f, 59 },
        { 1.2f, 59 },
        { -0.3f, 0 },
        { 1.0e20f, 59 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    float plainLevel = 0.0f;
    std::atomic<float> atomicLevel { 0.0f };

    // The editor's strips read a plain float of the engine; a meter's read its atomic pairs.
    FilmStripComponent fromPlain (&plainLevel, 0.5f);
    FilmStripComponent fromAtomic (&atomicLevel, 1.0f);

    // Both strips stretch a 6 by 4 frame to 12 by 10, so one uniform frame over the whole snapshot
    // shows the frame fills the component.
    for (auto* strip : { &fromPlain, &fromAtomic })
    {
        strip->setFilmStrip (makeStrip (6, 4, 60), 60);
        strip->setSize (12, 10);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        // The components hold pointers to these two variables, so writing them here is enough to
        // change what the next snapshot shows.
        plainLevel = c.level;
        atomicLevel = c.level;

        const auto half = snapshot (fromPlain);
        EXPECT_EQ (uniformFrameIn (half, half.getBounds()), c.expectedFrame);
        EXPECT_NEAR (half.getPixelAt (6, 5).getAlpha(), 128, 2);

        const auto full = snapshot (fromAtomic);
        EXPECT_EQ (uniformFrameIn (full, full.getBounds()), c.expectedFrame);
        EXPECT_EQ (full.getPixelAt (6, 5).getAlpha(), 255);
    }
}

TEST (FilmStripComponent, IdleWithoutAStripAndRepaintingAt30HzWithOne)
{
    float level = 0.8f;
    FilmStripComponent strip (&level, 1.0f);
    strip.setSize (12, 10);

    // Without a strip there is nothing to animate, so no timer runs and nothing is drawn.
    EXPECT_FALSE (strip.isTimerRunning());
    EXPECT_TRUE (drawnBounds (snapshot (strip)).isEmpty());

    strip.setFilmStrip (makeStrip (6, 4, 5), 5);
    EXPECT_TRUE (strip.isTimerRunning());
    EXPECT_EQ (strip.getTimerInterval(), 33);
    // Level 0.8 over 5 frames gives 3.2, so frame 3; over the 60 frames below it gives 47.2, so
    // frame 47.
    EXPECT_EQ (uniformFrameIn (snapshot (strip), { 0, 0, 12, 10 }), 3);

    // A new strip replaces the old one.
    strip.setFilmStrip (makeStrip (6, 4, 60), 60);
    EXPECT_TRUE (strip.isTimerRunning());
    EXPECT_EQ (strip.getTimerInterval(), 33);
    EXPECT_EQ (uniformFrameIn (snapshot (strip), { 0, 0, 12, 10 }), 47);
}

// The timer's period is checked above; here the test fires it itself, so the outcome does not
// hang on when the framework's timer thread gets to run.
TEST (FilmStripComponent, EachTickOfItsTimerRepaintsTheWholeStrip)
{
    float level = 0.2f;
    FilmStripComponent strip (&level, 1.0f);
    strip.setSize (12, 10);
    // The framework drops repaint requests from an invisible component, so the strip is made
    // visible for its requests to reach the counter.
    strip.setVisible (true);
    strip.setFilmStrip (makeStrip (6, 4, 5), 5);

    struct WholeRepaints : probes::RepaintCounter
    {
        bool invalidate (const juce::Rectangle<int>&) override
        {
            ++partial;
            return true;
        }

        int partial = 0;
    };

    auto* repaints = new WholeRepaints();
    // The component takes ownership of the counter, and handing it nullptr at the end deletes it.
    strip.setCachedComponentImage (repaints);
    // Counting starts from zero here so that only the ticks below are tallied.
    repaints->count = 0;

    for (int tick = 1; tick <= 3; ++tick)
    {
        MessageLoop::fireTimer (strip);
        EXPECT_EQ (repaints->count, tick);
    }

    // No tick may go through the rectangle form of invalidate: each one must invalidate the whole
    // component.
    EXPECT_EQ (repaints->partial, 0);
    strip.setCachedComponentImage (nullptr);
}
