#include <gtest/gtest.h>

#include "controls/CustomLookAndFeelKn.h"
#include "controls/CustomLookAndFeelREV.h"
#include "controls/FilmStripTestStrips.h"
#include "controls/KnobFrameRules.h"

using namespace teststrips;

// The plain and the reversed knob share their frame rule and differ only in their strip.
template<typename LookAndFeel>
class PlainKnobLookAndFeel : public testing::Test
{
protected:
    LookAndFeel lookAndFeel;
};

using PlainKnobLookAndFeels = testing::Types<CustomLookAndFeelKn, CustomLookAndFeelREV>;
TYPED_TEST_SUITE (PlainKnobLookAndFeel, PlainKnobLookAndFeels);

TYPED_TEST (PlainKnobLookAndFeel, ShowsTheCeilingOf58StepsOfTheLinearPosition)
{
    struct Case
    {
        double value;
        int expectedFrame;
    };

    const Case cases[] = {
        { 0.0, 0 },                                // only the range start shows frame 0
        { 0.1, 1 },   { 1.8, 2 },                  // 1.044 steps: taken up, not to the nearest
        { 50.0, 29 }, { 99.9, 58 }, { 100.0, 58 }, // frame 59 is never reached
    };

    this->lookAndFeel.knobStrip = makeStrip (8, 8, plainKnobFrameCount);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (plainKnobFrame (c.value, 0.0, 100.0), c.expectedFrame);

        const auto image = paintKnob (this->lookAndFeel, { 0.0, 100.0 }, c.value, 59);
        EXPECT_EQ (drawnBounds (image), juce::Rectangle<int> (0, 0, 59, 59));
        EXPECT_EQ (uniformFrameIn (image, { 0, 0, 59, 59 }), c.expectedFrame);
    }

    // The skew of the range plays no part: the middle of the travel of a skewed range is
    // value 25 here, which is a quarter of the way along.
    juce::NormalisableRange<double> skewed (0.0, 100.0, 0.0, 0.5);
    EXPECT_EQ (frameAt (paintKnob (this->lookAndFeel, skewed, skewed.convertFrom0to1 (0.5), 40), 20, 20), 15);
}

TYPED_TEST (PlainKnobLookAndFeel, DrawsFromTheSliderOriginAndNothingWithoutAStrip)
{
    this->lookAndFeel.knobStrip = makeStrip (8, 8, plainKnobFrameCount);

    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 100.0);
    knob.setValue (50.0, juce::dontSendNotification);

    auto canvas = blankCanvas (50, 50);
    {
        juce::Graphics g (canvas);
        this->lookAndFeel.drawRotarySlider (g, 9, 11, 30, 25, 0.9f, 1.0f, 2.0f, knob);
    }
    EXPECT_EQ (drawnBounds (canvas), juce::Rectangle<int> (0, 0, 30, 25));
    EXPECT_EQ (uniformFrameIn (canvas, { 0, 0, 30, 25 }), 29);

    this->lookAndFeel.knobStrip = {};
    EXPECT_TRUE (drawnBounds (paintKnob (this->lookAndFeel, { 0.0, 100.0 }, 50.0, 40)).isEmpty());
}

TYPED_TEST (PlainKnobLookAndFeel, LoadsA60FrameKnobStrip)
{
    ASSERT_TRUE (this->lookAndFeel.knobStrip.isValid());
    EXPECT_EQ (this->lookAndFeel.knobStrip.getWidth(), 64);
    EXPECT_EQ (this->lookAndFeel.knobStrip.getHeight(), 3840);
    EXPECT_EQ (knobFrameArea (64, 3840, plainKnobFrameCount, 58), juce::Rectangle<int> (0, 3712, 64, 64));
}

TEST (KnobFrameRules, AnEmptyRangeCountsAsItsStart)
{
    EXPECT_EQ (plainKnobFrame (3.0, 3.0, 3.0), 0);
    EXPECT_EQ (bidirectionalKnobFrame (3.0, 3.0, 3.0), 64);
}

TEST (CustomLookAndFeelKn, PlainAndReversedKnobsLoadDifferentStrips)
{
    CustomLookAndFeelKn plain;
    CustomLookAndFeelREV reversed;

    // Frame 0 of the plain strip has nothing lit and frame 0 of the reversed one the whole
    // sweep, so their first frames differ.
    const auto firstFrame = [] (const juce::Image& strip) { return strip.getClippedImage ({ 0, 0, 64, 64 }); };
    const auto a = firstFrame (plain.knobStrip), b = firstFrame (reversed.knobStrip);

    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 0);
}
