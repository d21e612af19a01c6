#include <gtest/gtest.h>

#include "controls/ControlPixelProbes.h"
#include "controls/CustomLookAndFeelBI.h"
#include "controls/FilmStripTestStrips.h"
#include "controls/KnobFrameRules.h"

using namespace teststrips;

TEST (CustomLookAndFeelBI, ShowsTheCeilingFrameOfEachHalfOfTheSweep)
{
    struct Case
    {
        double value;
        int expectedFrame;
    };

    const Case cases[] = {
        { -12.0, 64 },                             // whole left half lit
        { -0.2, 1 },   { -0.1, 0 }, { 0.0, 0 },    // middle of the range: nothing lit
        { 0.1, 65 },                               // the right half's first frame, still nothing lit
        { 0.2, 66 },   { 4.3, 87 }, { 12.0, 128 }, // frame 129 is never reached
        { 20.0, 128 },                             // beyond the range: held at its end
        { -20.0, 64 },
    };

    CustomLookAndFeelBI lookAndFeel;
    lookAndFeel.knobStrip = makeStrip (8, 8, bidirectionalKnobFrameCount);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (bidirectionalKnobFrame (c.value, -12.0, 12.0), c.expectedFrame);

        if (c.value < -12.0 || c.value > 12.0)
            continue; // a slider never holds a value outside its range

        const auto image = paintKnob (lookAndFeel, { -12.0, 12.0 }, c.value, 59);
        EXPECT_EQ (drawnBounds (image), juce::Rectangle<int> (0, 0, 59, 59));
        EXPECT_EQ (uniformFrameIn (image, { 0, 0, 59, 59 }), c.expectedFrame);
    }
}

TEST (CustomLookAndFeelBI, ASkewedRangeStillUsesTheLinearPosition)
{
    CustomLookAndFeelBI lookAndFeel;
    lookAndFeel.knobStrip = makeStrip (8, 8, bidirectionalKnobFrameCount);

    // The gain knobs' range: 0.1 dB steps, skew 1.8.
    juce::NormalisableRange<double> skewed (-12.0, 12.0, 0.1, 1.8);
    const auto middleOfTravel = skewed.snapToLegalValue (skewed.convertFrom0to1 (0.5));
    ASSERT_NEAR (middleOfTravel, 4.3, 1.0e-9);

    // 22 steps right, not the frame of half the right sweep (97).

    EXPECT_EQ (frameAt (paintKnob (lookAndFeel, skewed, middleOfTravel, 40), 20, 20), 87);
    EXPECT_EQ (frameAt (paintKnob (lookAndFeel, skewed, 0.0, 40), 20, 20), 0);
}

TEST (CustomLookAndFeelBI, DrawsFromTheSliderOriginWhateverAreaItIsPassed)
{
    CustomLookAndFeelBI lookAndFeel;
    lookAndFeel.knobStrip = makeStrip (8, 8, bidirectionalKnobFrameCount);

    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (-12.0, 12.0);
    knob.setValue (12.0, juce::dontSendNotification);

    auto canvas = blankCanvas (50, 50);
    {
        juce::Graphics g (canvas);
        lookAndFeel.drawRotarySlider (g, 10, 7, 20, 24, 0.0f, 1.0f, 2.0f, knob);
    }

    EXPECT_EQ (drawnBounds (canvas), juce::Rectangle<int> (0, 0, 20, 24));
    EXPECT_EQ (uniformFrameIn (canvas, { 0, 0, 20, 24 }), 128);
}

TEST (CustomLookAndFeelBI, ANullStripDrawsNothing)
{
    CustomLookAndFeelBI lookAndFeel;
    lookAndFeel.knobStrip = {};

    EXPECT_TRUE (drawnBounds (paintKnob (lookAndFeel, { -12.0, 12.0 }, 3.0, 40)).isEmpty());
}

// Drawn at the strip's own size, the knob shows exactly the frame of "knob_bidirectional.png".
TEST (CustomLookAndFeelBI, DrawsTheFramesOfTheBidirectionalStrip)
{
    struct Case
    {
        double value;
        juce::Rectangle<int> source; // in the 64 x 8320 strip
    };

    const Case cases[] = {
        { -12.0, { 0, 4096, 64, 64 } }, // frame 64
        { 0.0, { 0, 0, 64, 64 } },
        { 0.1, { 0, 4160, 64, 64 } },  // frame 65
        { 12.0, { 0, 8192, 64, 64 } }, // frame 128
    };

    CustomLookAndFeelBI lookAndFeel;
    const auto strip = probes::decodedResource ("knob_bidirectional_png");
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 64, 8320));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto drawn = paintKnob (lookAndFeel, { -12.0, 12.0 }, c.value, 64);
        EXPECT_TRUE (probes::samePixels (drawn, strip.getClippedImage (c.source)));
    }
}
