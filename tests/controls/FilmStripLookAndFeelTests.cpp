/*
 * Checks that FilmStripLookAndFeel draws sliders as a frame of its film strip. The frame comes
 * from the value's plain linear place between the slider's minimum and maximum, ignoring both the
 * range's skew and the position and angles passed to the drawing calls. The frame fills the slider
 * area given by the inherited layout. Until its filmStrip member has an image it draws nothing,
 * and linearProportion is checked on its own for empty ranges.
 */
#include <gtest/gtest.h>

#include "controls/FilmStripLookAndFeel.h"
#include "controls/FilmStripTestStrips.h"

using namespace teststrips;

namespace
{
    struct SliderSetup
    {
        juce::Slider::SliderStyle style;
        int width, height;
        juce::NormalisableRange<double> range;
        double value;
    };

    // Builds a slider that uses the given look-and-feel, paints it once into an image, and
    // detaches the look-and-feel before the slider is destroyed.
    juce::Image paintSlider (FilmStripLookAndFeel& lookAndFeel, const SliderSetup& setup)
    {
        juce::Slider slider (setup.style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setNormalisableRange (setup.range);
        slider.setValue (setup.value, juce::dontSendNotification);
        slider.setSize (setup.width, setup.height);

        auto image = snapshot (slider);
        slider.setLookAndFeel (nullptr);
        return image;
    }

    constexpr auto rotary = juce::Slider::RotaryVerticalDrag;
    constexpr auto horizontal = juce::Slider::LinearHorizontal;
    constexpr auto vertical = juce::Slider::LinearVertical;
}

TEST (FilmStripLookAndFeel, ChoosesTheFrameFromTheValuesLinearPositionWhateverTheSkew)
{
    struct Case
    {
        const char* name;
        SliderSetup setup;
        int expectedFrame;
    };

    // With 60 frames the index is the linear place times 59: 125 in 50 to 200 is 0.5, giving 29.5
    // and frame 30. With skew 2, value 50 is still 0.5 of the way and gives frame 30, not the
    // frame a skewed place would give. With skew 0.3, value 25 gives 0.25 times 59, which is
    // 14.75, so frame 15.
    const Case cases[] = {
        { "rotary 50..200 at 125", { rotary, 30, 30, { 50.0, 200.0 }, 125.0 }, 30 },
        { "rotary at the range start", { rotary, 30, 30, { 50.0, 200.0 }, 50.0 }, 0 },
        { "rotary at the range end", { rotary, 30, 30, { 50.0, 200.0 }, 200.0 }, 59 },
        { "rotary, skew 2, value 50", { rotary, 30, 30, { 0.0, 100.0, 0.0, 2.0 }, 50.0 }, 30 },
        { "rotary, skew 0.3, value 25", { rotary, 30, 30, { 0.0, 100.0, 0.0, 0.3 }, 25.0 }, 15 },
        { "fader, skew 2, value 50", { horizontal, 260, 47, { 0.0, 100.0, 0.0, 2.0 }, 50.0 }, 30 },
        { "fader at its start", { horizontal, 260, 47, { 20.0, 500.0 }, 20.0 }, 0 },
        { "fader at its end", { horizontal, 260, 47, { 20.0, 500.0 }, 500.0 }, 59 },
        { "vertical, skew 2, value 50", { vertical, 47, 260, { 0.0, 100.0, 0.0, 2.0 }, 50.0 }, 30 },
    };

    FilmStripLookAndFeel lookAndFeel;
    lookAndFeel.filmStrip.setImage (makeStrip (8, 5, 60), 60);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintSlider (lookAndFeel, c.setup);
        // The frame is read at the centre pixel, which lies inside the drawn area for both knobs
        // and faders.
        EXPECT_EQ (frameAt (image, c.setup.width / 2, c.setup.height / 2), c.expectedFrame);
    }
}

TEST (FilmStripLookAndFeel, DrawsIntoTheSliderAreaOfTheInheritedLayout)
{
    struct Case
    {
        SliderSetup setup;
        juce::Rectangle<int> expectedArea;
    };

    // The inherited layout insets faders along their length, by 12 pixels at each end for the 260
    // pixel ones and by 8 for the 200 pixel one, while a rotary gets its full bounds. Frame 30
    // must fill each area, so the 240 by 47 frame is stretched to whatever size it is given.
    const Case cases[] = {
        { { horizontal, 260, 47, { 0.0, 1.0 }, 0.5 }, { 12, 0, 236, 47 } },
        { { horizontal, 200, 16, { 0.0, 1.0 }, 0.5 }, { 8, 0, 184, 16 } },
        { { vertical, 47, 260, { 0.0, 1.0 }, 0.5 }, { 0, 12, 47, 236 } },
        { { rotary, 137, 138, { 0.0, 1.0 }, 0.5 }, { 0, 0, 137, 138 } },
    };

    FilmStripLookAndFeel lookAndFeel;
    lookAndFeel.filmStrip.setImage (makeStrip (240, 47, 60), 60);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedArea.toString());
        const auto image = paintSlider (lookAndFeel, c.setup);

        EXPECT_EQ (drawnBounds (image), c.expectedArea);
        EXPECT_EQ (uniformFrameIn (image, c.expectedArea), 30);
    }
}

TEST (FilmStripLookAndFeel, ASliderPaintedBeforeTheStripIsSetShowsNothing)
{
    FilmStripLookAndFeel lookAndFeel;

    for (const auto& setup :
         { SliderSetup { rotary, 40, 40, { 0.0, 1.0 }, 0.3 }, SliderSetup { horizontal, 260, 47, { 0.0, 1.0 }, 0.3 } })
    {
        // Painting with no strip set must leave every pixel transparent, for knobs and faders
        // alike.
        EXPECT_TRUE (drawnBounds (paintSlider (lookAndFeel, setup)).isEmpty());
    }

    // Later frames are drawn once the owner gives it its strip.
    lookAndFeel.filmStrip.setImage (makeStrip (8, 5, 60), 60);
    EXPECT_EQ (frameAt (paintSlider (lookAndFeel, { rotary, 40, 40, { 0.0, 1.0 }, 1.0 }), 20, 20), 59);
}

TEST (FilmStripLookAndFeel, IgnoresThePositionAndAnglesItIsPassed)
{
    FilmStripLookAndFeel lookAndFeel;
    lookAndFeel.filmStrip.setImage (makeStrip (8, 5, 60), 60);

    juce::Slider slider (rotary, juce::Slider::NoTextBox);
    slider.setRange (0.0, 100.0);
    slider.setValue (100.0, juce::dontSendNotification);

    auto canvas = blankCanvas (40, 30);
    {
        juce::Graphics g (canvas);
        // The slider's value, 100 of 0 to 100, decides the frame. Both calls therefore draw frame
        // 59, even though the rotary call is passed position 0 and the linear one 3 of 0 to 500.
        lookAndFeel.drawRotarySlider (g, 5, 4, 20, 10, 0.0f, 0.0f, 0.1f, slider);
        lookAndFeel.drawLinearSlider (g, 5, 16, 20, 10, 3.0f, 0.0f, 500.0f, horizontal, slider);
    }

    // The two 20 by 10 rectangles span rows 4 to 25, hence a height of 22, with the blank rows 14
    // and 15 between them inside the union.
    EXPECT_EQ (drawnBounds (canvas), juce::Rectangle<int> (5, 4, 20, 22));
    EXPECT_EQ (uniformFrameIn (canvas, { 5, 4, 20, 10 }), 59);
    EXPECT_EQ (uniformFrameIn (canvas, { 5, 16, 20, 10 }), 59);
}

TEST (FilmStripLookAndFeel, LinearProportionIsZeroForAnEmptyRange)
{
    EXPECT_FLOAT_EQ (linearProportion (125.0, 50.0, 200.0), 0.5f);
    EXPECT_FLOAT_EQ (linearProportion (-12.0, -12.0, 12.0), 0.0f);
    // Both a value at an empty range and one beyond it give 0 rather than a division by zero.
    EXPECT_FLOAT_EQ (linearProportion (3.0, 3.0, 3.0), 0.0f);
    EXPECT_FLOAT_EQ (linearProportion (4.0, 3.0, 3.0), 0.0f);
}
