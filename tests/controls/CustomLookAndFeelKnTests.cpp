#include <gtest/gtest.h>

#include "controls/CustomLookAndFeelKn.h"
#include "controls/CustomLookAndFeelREV.h"
#include "controls/ControlPixelProbes.h"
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

TEST (KnobFrameRules, AnEmptyRangeCountsAsItsStart)
{
    EXPECT_EQ (plainKnobFrame (3.0, 3.0, 3.0), 0);
    EXPECT_EQ (bidirectionalKnobFrame (3.0, 3.0, 3.0), 64);
}

// Drawn at the strip's own size, a knob shows exactly the frame of its own strip: the plain knob
// the frames of "knob.png", the reversed one those of "knob_reverse.png".
TEST (CustomLookAndFeelKn, PlainAndReversedKnobsDrawTheFramesOfTheirOwnStrips)
{
    struct Case
    {
        double value;
        juce::Rectangle<int> source; // in the 64 x 3840 strip
    };

    const Case cases[] = {
        { 0.0, { 0, 0, 64, 64 } },
        { 50.0, { 0, 1856, 64, 64 } },  // frame 29
        { 100.0, { 0, 3712, 64, 64 } }, // frame 58
    };

    CustomLookAndFeelKn plain;
    CustomLookAndFeelREV reversed;
    const std::pair<juce::LookAndFeel*, const char*> knobs[] = { { &plain, "knob_png" },
                                                                 { &reversed, "knob_reverse_png" } };

    for (const auto& [lookAndFeel, resourceName] : knobs)
    {
        const auto strip = probes::decodedResource (resourceName);
        ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 64, 3840));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << resourceName << " at " << c.value);
            const auto drawn = paintKnob (*lookAndFeel, { 0.0, 100.0 }, c.value, 64);
            EXPECT_TRUE (probes::samePixels (drawn, strip.getClippedImage (c.source)));
        }
    }
}
