/*
 * Checks that a FilmStripDisplay turns its value into a proportion through its normalisable range
 * and skew, then paints the matching frame of its strip over its whole bounds. Once its value
 * refers to a slider's value object, it follows the slider, is notified through the message loop,
 * and repaints once for each real change. The free function filmStripDisplayProportion is checked
 * on its own for the clamping and NaN cases.
 */
#include <gtest/gtest.h>

#include <limits>

#include "controls/ControlPixelProbes.h"
#include "controls/FilmStripDisplay.h"
#include "controls/FilmStripTestStrips.h"
#include "support/MessageLoop.h"

using namespace teststrips;

namespace
{
    // Reads the frame back from a fresh snapshot; -2 would mean that the frame does not fill the
    // display evenly.
    int shownFrame (FilmStripDisplay& display)
    {
        const auto image = snapshot (display);
        return uniformFrameIn (image, image.getBounds());
    }

    // Counts the notifications that reach the display, which repaints on each.
    struct CountingDisplay : public FilmStripDisplay
    {
        using FilmStripDisplay::FilmStripDisplay;

        // Calls the base afterwards, so counting does not keep the display from repainting.
        void valueChanged (juce::Value& v) override
        {
            ++notifications;
            FilmStripDisplay::valueChanged (v);
        }

        int notifications = 0;
    };
}

TEST (FilmStripDisplay, ShowsTheFrameOfItsValueThroughItsRange)
{
    struct Case
    {
        juce::var value;
        int expectedFrame;
    };

    // Over 20 frames the index is the proportion times 19. For example, 1.26 gives 0.26, then
    // 4.94, so frame 5. Values outside 1 to 2 and NaN clamp to the end frames.
    const Case cases[] = {
        { 1.0, 0 },
        { 1.5, 10 }, // 9.5 goes to the even frame
        { 2.0, 19 },
        { 1.26, 5 },
        { 0.5, 0 },  // below the range
        { 3.0, 19 }, // above it
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { juce::var(), 0 }, // holding nothing reads as 0, below the range
    };

    FilmStripDisplay display (makeStrip (6, 4, 20), 20);
    display.setSize (30, 20);
    display.range = { 1.0f, 2.0f };

    for (const auto& c : cases)
    {
        // Not the value's own text: the framework converts a NaN to an int on the way.
        SCOPED_TRACE (testing::Message() << (double) c.value << (c.value.isVoid() ? " (nothing)" : ""));
        display.value = c.value;
        // The drawn area must equal the local bounds, so each case also proves that the frame is
        // stretched over the whole 30 by 20 display.
        EXPECT_EQ (drawnBounds (snapshot (display)), display.getLocalBounds());
        EXPECT_EQ (shownFrame (display), c.expectedFrame);
    }
}

TEST (FilmStripDisplay, HonoursTheSkewOfItsRange)
{
    FilmStripDisplay display (makeStrip (6, 4, 20), 20);
    display.setSize (12, 8);
    display.range = { 0.0f, 100.0f, 0.0f, 0.5f };
    display.value = 25.0;

    // The skew is applied before scaling to frames: 0.5 of the way gives 9.5, which rounds to the
    // even frame 10.
    EXPECT_EQ (shownFrame (display), 10); // (0.25)^0.5 = 0.5 of the way
}

TEST (FilmStripDisplay, ShowsTheFirstFrameBeforeBindingAndNothingWithoutAStrip)
{
    FilmStripDisplay display (makeStrip (6, 4, 20), 20);
    display.setSize (12, 8);
    EXPECT_EQ (shownFrame (display), 0);

    // One display has a null image and the other a frame count of zero. Each is owned by a
    // unique_ptr in the loop body, and neither may draw anything even with a value set.
    for (auto* empty : { new FilmStripDisplay ({}, 20), new FilmStripDisplay (makeStrip (6, 4, 20), 0) })
    {
        std::unique_ptr<FilmStripDisplay> owner (empty);
        empty->setSize (12, 8);
        empty->value = 0.7;
        EXPECT_TRUE (drawnBounds (snapshot (*empty)).isEmpty());
    }
}

TEST (FilmStripDisplay, FollowsTheSliderItIsBoundTo)
{
    juce::Slider heat (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    heat.setRange (1.0, 2.0);
    heat.setValue (1.5, juce::dontSendNotification);

    CountingDisplay display (makeStrip (6, 4, 20), 20);
    display.setSize (22, 13);

    display.range = juce::NormalisableRange<float> ((float) heat.getMinimum(), (float) heat.getMaximum());
    display.value.referTo (heat.getValueObject());

    // Referring to the slider's value notifies at once.
    EXPECT_EQ (display.notifications, 1);
    EXPECT_EQ (shownFrame (display), 10);

    // The display is only notified once the message loop runs, but its next paint already reads
    // the slider's new value, so frame 19 shows before any message is delivered.
    heat.setValue (2.0, juce::dontSendNotification);
    EXPECT_EQ (shownFrame (display), 19);

    // A value tells its listeners with a message of its own.
    MessageLoop::deliverPendingMessages();
    EXPECT_EQ (display.notifications, 2);

    heat.setValue (1.26, juce::sendNotificationSync);
    MessageLoop::deliverPendingMessages();
    EXPECT_EQ (display.notifications, 3);
    EXPECT_EQ (shownFrame (display), 5);
}

TEST (FilmStripDisplay, RepaintsAtEveryChangeOfTheBoundValueAndOnlyThen)
{
    juce::Slider heat (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    heat.setRange (1.0, 2.0);

    FilmStripDisplay display (makeStrip (6, 4, 20), 20);
    display.setSize (22, 13);
    display.setVisible (true);
    auto& repaints = probes::countRepaints (display);

    display.range = { 1.0f, 2.0f };
    display.value.referTo (heat.getValueObject());
    EXPECT_EQ (repaints.count, 1) << "binding repaints at once";

    heat.setValue (1.7, juce::sendNotificationSync);
    MessageLoop::deliverPendingMessages();
    EXPECT_EQ (repaints.count, 2);

    // Setting 1.7 a second time leaves the value object unchanged, so no message and no repaint
    // follow.
    heat.setValue (1.7, juce::sendNotificationSync);
    MessageLoop::deliverPendingMessages();
    EXPECT_EQ (repaints.count, 2) << "an unchanged value repaints nothing";

    display.setCachedComponentImage (nullptr);
}

TEST (FilmStripDisplay, ProportionIsZeroForAnEmptyRangeOrNaN)
{
    // 1.5 is halfway through 1 to 2; -4 and NaN give 0 and infinity gives 1, so the result stays
    // within 0 to 1.
    EXPECT_FLOAT_EQ (filmStripDisplayProportion (1.5f, { 1.0f, 2.0f }), 0.5f);
    EXPECT_FLOAT_EQ (filmStripDisplayProportion (-4.0f, { 1.0f, 2.0f }), 0.0f);
    EXPECT_FLOAT_EQ (filmStripDisplayProportion (std::numeric_limits<float>::quiet_NaN(), { 1.0f, 2.0f }), 0.0f);
    EXPECT_FLOAT_EQ (filmStripDisplayProportion (std::numeric_limits<float>::infinity(), { 1.0f, 2.0f }), 1.0f);
}
