/*
 * Checks the FilmStrip helpers. filmStripFrameIndex picks the frame for a proportion,
 * filmStripFrameArea finds that frame's rectangle in the strip image, and drawAtProportion
 * stretches the frame over the target area at the context's opacity. The frame height is the image
 * height divided by the frame count and truncated, so spare rows at the bottom are never used. A
 * strip with no image or no usable frames draws nothing.
 */
#include <gtest/gtest.h>

#include <limits>

#include "controls/FilmStrip.h"
#include "controls/FilmStripTestStrips.h"

using namespace teststrips;

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // A strip drawn at its natural frame size: every pixel of the canvas must be the frame.
    int frameDrawnAtNaturalSize (const FilmStrip& strip, float proportion)
    {
        // Uses the same truncated division as filmStripFrameArea, so the canvas is exactly one
        // frame in size.
        const auto frameHeight = strip.image.getHeight() / strip.getNumFrames();
        auto canvas = blankCanvas (strip.image.getWidth(), frameHeight);
        {
            juce::Graphics g (canvas);
            strip.drawAtProportion (proportion, g, canvas.getBounds());
        }
        return uniformFrameIn (canvas, canvas.getBounds());
    }
}

TEST (FilmStrip, ChoosesTheNearestFrameWithHalvesToEvenAndClamps)
{
    struct Case
    {
        int numFrames;
        float proportion;
        int expectedFrame;
    };

    // The index is the proportion times one less than the frame count, rounded half to even and
    // clamped. With 5 frames, 0.625 gives 2.5 and so frame 2, and 1.0e12 must clamp rather than
    // overflow an int. A single frame is shown whatever the proportion.
    const Case cases[] = {
        { 60, 0.0f, 0 },      { 60, 0.5f, 30 }, // 29.5 goes to the even neighbour
        { 60, 1.0f, 59 },     { 5, 0.125f, 0 }, // 0.5
        { 5, 0.375f, 2 },                       // 1.5
        { 5, 0.625f, 2 },                       // 2.5
        { 5, 0.875f, 4 },                       // 3.5
        { 5, 0.3f, 1 },                         // 1.2 is not taken up to the next frame
        { 5, 0.45f, 2 },                        // 1.8 is not truncated
        { 60, -0.2f, 0 },     { 60, 1.3f, 59 },    { 60, notANumber, 0 }, { 60, -infinity, 0 },
        { 60, infinity, 59 }, { 60, 1.0e12f, 59 }, // far beyond the int range
        { 60, -1.0e12f, 0 },  { 1, 0.0f, 0 },      { 1, 0.7f, 0 },        { 1, 5.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numFrames) + " frames, proportion " + juce::String (c.proportion));
        EXPECT_EQ (filmStripFrameIndex (c.proportion, c.numFrames), c.expectedFrame);

        FilmStrip strip;
        strip.setImage (makeStrip (6, 4, c.numFrames), c.numFrames);
        EXPECT_EQ (frameDrawnAtNaturalSize (strip, c.proportion), c.expectedFrame);
    }
}

TEST (FilmStrip, FrameRectangleFollowsTheTruncatedFrameHeight)
{
    // 8280 rows over 60 frames gives 138 rows each, so frame 30 starts at row 4140. 23 rows over 5
    // frames gives 4 rows each, so frame 4 starts at row 16 and rows 20 to 22 are left over.
    EXPECT_EQ (filmStripFrameArea (137, 8280, 60, 30), juce::Rectangle<int> (0, 4140, 137, 138));
    EXPECT_EQ (filmStripFrameArea (137, 8280, 60, 0), juce::Rectangle<int> (0, 0, 137, 138));
    EXPECT_EQ (filmStripFrameArea (10, 23, 5, 4), juce::Rectangle<int> (0, 16, 10, 4));
}

TEST (FilmStrip, RowsLeftOverAtTheBottomAreNeverShown)
{
    FilmStrip strip;
    strip.setImage (makeStrip (6, 4, 5, 3), 5); // 23 rows high, frames 4 rows each

    // Proportion 1 shows frame 4, never the white rows below it.
    EXPECT_EQ (frameDrawnAtNaturalSize (strip, 1.0f), 4);
    EXPECT_EQ (frameDrawnAtNaturalSize (strip, 0.0f), 0);
}

TEST (FilmStrip, ScalesTheFrameToFillTheAreaExactly)
{
    FilmStrip strip;
    strip.setImage (makeStrip (6, 4, 5), 5);

    auto canvas = blankCanvas (40, 30);
    {
        juce::Graphics g (canvas);
        // Proportion 0.5 over 5 frames is 2.0, so frame 2, and the 6 by 4 frame is stretched to 25
        // by 7.
        strip.drawAtProportion (0.5f, g, { 3, 2, 25, 7 }); // neither the aspect nor the size kept
    }

    EXPECT_EQ (drawnBounds (canvas), juce::Rectangle<int> (3, 2, 25, 7));
    EXPECT_EQ (uniformFrameIn (canvas, { 3, 2, 25, 7 }), 2);
}

TEST (FilmStrip, DrawsAtTheContextsOpacity)
{
    FilmStrip strip;
    strip.setImage (makeStrip (6, 4, 5), 5);

    auto canvas = blankCanvas (6, 4);
    {
        juce::Graphics g (canvas);
        g.setOpacity (0.5f);
        strip.drawAtProportion (1.0f, g, canvas.getBounds());
    }

    // Half opacity leaves the alpha near 128, and the colour steps of the test strip still read
    // back as frame 4.
    EXPECT_NEAR (canvas.getPixelAt (3, 2).getAlpha(), 128, 2);
    EXPECT_EQ (frameAt (canvas, 3, 2), 4);
}

TEST (FilmStrip, DrawsNothingWithoutAStrip)
{
    struct Case
    {
        const char* name;
        juce::Image image;
        int numFrames;
    };

    // With 3 rows and 5 frames the truncated frame height is 0, so no frame can be drawn.
    const Case cases[] = {
        { "never set", {}, 0 },
        { "no frames", makeStrip (6, 4, 5), 0 },
        { "null image", {}, 60 },
        { "more frames than rows", makeStrip (6, 1, 3), 5 },
        { "negative frame count", makeStrip (6, 4, 5), -3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FilmStrip strip;

        // The never-set case skips setImage so the default state is tested; the other cases pass
        // their image and count unchanged.
        if (c.image.isValid() || c.numFrames != 0)
            strip.setImage (c.image, c.numFrames);

        // getNumFrames reports the count as given, even a negative one or one with no room for its
        // frames, while drawing still shows nothing.
        EXPECT_EQ (strip.getNumFrames(), c.numFrames);

        for (const auto proportion : { 0.0f, 0.5f, 1.0f })
        {
            auto canvas = blankCanvas (20, 20);
            {
                juce::Graphics g (canvas);
                strip.drawAtProportion (proportion, g, canvas.getBounds());
            }
            EXPECT_TRUE (drawnBounds (canvas).isEmpty());
        }
    }
}

TEST (FilmStrip, ALaterImageReplacesStripAndCount)
{
    FilmStrip strip;
    strip.setImage (makeStrip (6, 4, 60), 60);
    strip.setImage (makeStrip (6, 4, 5), 5);

    EXPECT_EQ (strip.getNumFrames(), 5);
    // Proportion 1 picks the last of the 5 new frames, not frame 59 of the old count.
    EXPECT_EQ (frameDrawnAtNaturalSize (strip, 1.0f), 4);
}
