/*
 * Exercises two image buttons that take a picture holding two frames stacked vertically, plus the
 * shared helper that splits such a picture into its frames. The push button stretches the frame
 * for its state into the upper half of its bounds and takes clicks only there. The toggle button
 * draws the frame for its toggle state at natural size from the top-left. Each test builds a
 * synthetic image with twoFrameImage, assigns it to buttonImage, sizes the button and sets its
 * state, then renders it with probes::snapshot and checks which pixels were drawn and in what
 * colour. The window test needs a display and drives real mouse events to check clicks and
 * toggling.
 */
#include <gtest/gtest.h>

#include "controls/ImageButtonFrames.h"
#include "controls/Retrotogglebutton.h"
#include "controls/RezuzOdidudoSimpleButton.h"
#include "controls/ControlPixelProbes.h"

namespace
{
    // These colours only need to differ from each other and from a blank pixel; the tests compare
    // exact values, so upperColour identifies the first frame and lowerColour the second.
    const juce::Colour upperColour { 0xff20a040u };
    const juce::Colour lowerColour { 0xff4020c0u };
    const juce::Colour edgeMark { 0xffff00ffu };
    const juce::Colour spareRow { 0xffffffffu };

    // Two solid frames stacked, upper over lower. With marked edges the last column and the last
    // row of each frame carry a third colour, so a frame drawn scaled rather than at natural size
    // shows. extraRows white rows follow the frames, as in an image of odd height.
    juce::Image twoFrameImage (int width, int frameHeight, int extraRows = 0, bool markEdges = false)
    {
        // The image is 2 * frameHeight + extraRows high; for example, (28, 28, 1) gives a 28 x 57
        // image.
        auto image = probes::blank (width, 2 * frameHeight + extraRows);
        juce::Graphics g (image);

        for (int frame = 0; frame < 2; ++frame)
        {
            const juce::Rectangle<int> r (0, frame * frameHeight, width, frameHeight);
            g.setColour (frame == 0 ? upperColour : lowerColour);
            g.fillRect (r);

            if (markEdges)
            {
                g.setColour (edgeMark);
                // withLeft (getRight() - 1) keeps a one-pixel column at the frame's right edge,
                // and withTop (getBottom() - 1) below keeps a one-row strip at its bottom.
                g.fillRect (r.withLeft (r.getRight() - 1));
                g.fillRect (r.withTop (r.getBottom() - 1));
            }
        }

        g.setColour (spareRow);
        // With extraRows at 0 this rectangle has no height, so even-height images hold the two
        // frames and nothing else.
        g.fillRect (0, 2 * frameHeight, width, extraRows);
        return image;
    }

    // Every pixel inside area has the colour and every pixel outside it is untouched. A stretched
    // frame may be resampled a little along its far edges, hence the tolerance.
    void expectOnlyAreaFilledWith (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                                   int tolerance = 0)
    {
        // Comparing the drawn bounds to area is what proves nothing was painted outside it; the
        // pixel check below only looks inside.
        EXPECT_EQ (probes::drawnBounds (image), area);
        EXPECT_TRUE (probes::allPixelsIn (image, area,
                                          [&] (juce::Colour c) { return probes::sameColour (c, colour, tolerance); }))
            << "colour at the area's centre: "
            << image.getPixelAt (area.getCentreX(), area.getCentreY()).toDisplayString (true);
    }
}

TEST (ImageButtonFrames, SplitsTheImageIntoTwoEqualFrames)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> upper, lower;
    };

    // Each frame is half the image height rounded down: 57 gives 28, leaving row 56 unused, and 1
    // gives 0, so the lower frame starts at y 0 with no height.
    const Case cases[] {
        { 28, 56, { 0, 0, 28, 28 }, { 0, 28, 28, 28 } },
        { 94, 106, { 0, 0, 94, 53 }, { 0, 53, 94, 53 } },
        { 28, 57, { 0, 0, 28, 28 }, { 0, 28, 28, 28 } }, // the last row belongs to no frame
        { 28, 1, { 0, 0, 28, 0 }, { 0, 0, 28, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto image = probes::blank (c.width, c.height);
        EXPECT_EQ (ImageButtonFrames::sourceFrame (image, false), c.upper) << c.width << " x " << c.height;
        EXPECT_EQ (ImageButtonFrames::sourceFrame (image, true), c.lower) << c.width << " x " << c.height;
    }

    // A null image yields an empty frame rather than a rectangle of some default size.
    EXPECT_TRUE (ImageButtonFrames::sourceFrame (juce::Image(), true).isEmpty());
}

TEST (RezuzOdidudoSimpleButton, StretchesTheFrameOfItsStateIntoTheUpperHalf)
{
    struct Case
    {
        const char* name;
        int width, height;
        juce::Image image;
        juce::Button::ButtonState state;
        juce::Colour expected;
        juce::Rectangle<int> destination;
    };

    // The destination is the full width by half the height rounded down, so a 28 x 28 frame
    // doubles to 56 x 56, and 100 x 41 gives 100 x 20. Hovering shows the same frame as rest; only
    // buttonDown selects the lower frame.
    const Case cases[] {
        { "at rest", 56, 112, twoFrameImage (28, 28), juce::Button::buttonNormal, upperColour, { 0, 0, 56, 56 } },
        { "held down", 56, 112, twoFrameImage (28, 28), juce::Button::buttonDown, lowerColour, { 0, 0, 56, 56 } },
        { "hovered", 56, 112, twoFrameImage (28, 28), juce::Button::buttonOver, upperColour, { 0, 0, 56, 56 } },
        { "odd height, held down",
          56,
          112,
          twoFrameImage (28, 28, 1),
          juce::Button::buttonDown,
          lowerColour,
          { 0, 0, 56, 56 } },
        { "wide bounds of odd height",
          100,
          41,
          twoFrameImage (28, 28),
          juce::Button::buttonNormal,
          upperColour,
          { 0, 0, 100, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RezuzOdidudoSimpleButton button ("Save Button");
        button.buttonImage = c.image;
        button.setBounds (0, 0, c.width, c.height);
        button.setState (c.state);

        // A tolerance of 4 allows for resampling along the edges of the stretched frame.
        expectOnlyAreaFilledWith (probes::snapshot (button), c.destination, c.expected, 4);
    }
}

TEST (RezuzOdidudoSimpleButton, TakesClicksOnlyWhereItsFrameIsDrawn)
{
    struct Case
    {
        int width, height;
        juce::Point<int> point;
        bool hit;
    };

    // The hit area is the upper half of the bounds, rounded down. For 56 x 112 that is rows 0 to
    // 55. For 56 x 113 the half is 56 rows, so y 55 hits and y 56 misses. For 100 x 41 the half is
    // 20 rows, so y 19 hits and y 20 misses.
    const Case cases[] {
        { 56, 112, { 28, 28 }, true },  { 56, 112, { 0, 0 }, true },    { 56, 112, { 55, 55 }, true },
        { 56, 112, { 28, 56 }, false }, { 56, 112, { 28, 84 }, false }, { 56, 112, { 55, 111 }, false },
        { 56, 113, { 28, 55 }, true },  { 56, 113, { 28, 56 }, false }, // the odd row goes to the blank half
        { 100, 41, { 99, 19 }, true },  { 100, 41, { 99, 20 }, false },
    };

    for (const auto& c : cases)
    {
        RezuzOdidudoSimpleButton button ("Delete Button");
        button.buttonImage = twoFrameImage (28, 28);
        button.setBounds (0, 0, c.width, c.height);

        EXPECT_EQ (button.hitTest (c.point.x, c.point.y), c.hit)
            << c.width << " x " << c.height << " at " << c.point.toString();

        // Where it is drawn, the framework's own rules still apply.
        button.setInterceptsMouseClicks (false, false);
        // This must be false for every case, including points that were hits, so the override also
        // defers to the component's own hit rules.
        EXPECT_FALSE (button.hitTest (c.point.x, c.point.y));
    }
}

TEST (Retrotogglebutton, DrawsTheFrameOfItsToggleStateAtNaturalSize)
{
    struct Case
    {
        const char* name;
        int width, height;
        juce::Image image;
        bool on;
        juce::Button::ButtonState state;
        juce::Rectangle<int> drawn;
        juce::Colour expected;
    };

    // The marked frames carry edgeMark in their last column and last row, which shows whether a
    // frame was scaled or clipped.
    const auto marked = twoFrameImage (41, 41, 0, true);

    // The frame depends only on the toggle state; the button state does not change it. A 94 x 53
    // frame fills its bounds exactly. A 41 x 41 frame in 40 x 40 bounds is clipped. With the
    // odd-height 28 x 57 image, the spare white row is not drawn.
    const Case cases[] {
        { "off", 94, 53, twoFrameImage (94, 53), false, juce::Button::buttonNormal, { 0, 0, 94, 53 }, upperColour },
        { "on", 94, 53, twoFrameImage (94, 53), true, juce::Button::buttonNormal, { 0, 0, 94, 53 }, lowerColour },
        { "off while held down",
          94,
          53,
          twoFrameImage (94, 53),
          false,
          juce::Button::buttonDown,
          { 0, 0, 94, 53 },
          upperColour },
        { "on while hovered",
          94,
          53,
          twoFrameImage (94, 53),
          true,
          juce::Button::buttonOver,
          { 0, 0, 94, 53 },
          lowerColour },
        // The 41 x 41 frame is not shrunk into 40 x 40: its marked last column and row fall outside.
        { "frame larger than the bounds",
          40,
          40,
          marked,
          true,
          juce::Button::buttonNormal,
          { 0, 0, 40, 40 },
          lowerColour },
        { "odd height, on",
          28,
          28,
          twoFrameImage (28, 28, 1),
          true,
          juce::Button::buttonNormal,
          { 0, 0, 28, 28 },
          lowerColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Retrotogglebutton button ("poweR Button");
        button.buttonImage = c.image;
        button.setBounds (0, 0, c.width, c.height);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.state);

        // No tolerance is given here, because drawing at natural size involves no resampling.
        expectOnlyAreaFilledWith (probes::snapshot (button), c.drawn, c.expected);
    }
}

TEST (Retrotogglebutton, LeavesBoundsBeyondTheFrameEmpty)
{
    Retrotogglebutton button ("lswitcH Button");
    button.buttonImage = twoFrameImage (41, 41, 0, true);
    button.setBounds (0, 0, 100, 100);

    const auto image = probes::snapshot (button);
    // In 100 x 100 bounds only the 41 x 41 frame at the top-left is painted. edgeMark at column 40
    // and row 40 proves it was not stretched, and upperColour shows the off state by default.
    EXPECT_EQ (probes::drawnBounds (image), juce::Rectangle<int> (0, 0, 41, 41));
    EXPECT_EQ (image.getPixelAt (20, 20), upperColour);
    EXPECT_EQ (image.getPixelAt (40, 20), edgeMark);
    EXPECT_EQ (image.getPixelAt (20, 40), edgeMark);
}

TEST (Retrotogglebutton, ChangesFrameWhenItsStateIsSetWithoutAClick)
{
    Retrotogglebutton button ("dswitcH Button");
    button.buttonImage = twoFrameImage (41, 41);
    button.setBounds (0, 0, 40, 40);

    // Pixel (10, 10) lies inside the clipped 40 x 40 area; the frame follows setToggleState in
    // both directions, with no mouse event involved.
    EXPECT_EQ (probes::snapshot (button).getPixelAt (10, 10), upperColour);
    button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (probes::snapshot (button).getPixelAt (10, 10), lowerColour);
    button.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (probes::snapshot (button).getPixelAt (10, 10), upperColour);
}

TEST (ImageButtons, DrawNothingWithoutAFrameToShow)
{
    struct Case
    {
        const char* name;
        juce::Image image;
        int width, height;
        bool forSwitch;
    };

    // A null image, and an image with 0-high frames, give empty frames. A push button only 1 unit
    // high has an upper half of 0 rows.
    const Case cases[] {
        { "no image", juce::Image(), 56, 112, true },
        { "image one row high", twoFrameImage (28, 0, 1), 56, 112, true },
        // Only the push button divides its bounds; a switch draws at natural size.
        { "push button one unit high", twoFrameImage (28, 28), 56, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        RezuzOdidudoSimpleButton push ("Delete Button");
        push.buttonImage = c.image;
        push.setBounds (0, 0, c.width, c.height);
        EXPECT_TRUE (probes::drawnBounds (probes::snapshot (push)).isEmpty());

        if (! c.forSwitch)
            continue;

        Retrotogglebutton toggle ("hswitcH Button");
        toggle.buttonImage = c.image;
        toggle.setBounds (0, 0, c.width, c.height);
        toggle.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (probes::drawnBounds (probes::snapshot (toggle)).isEmpty());
    }
}

TEST (ImageButtonsInAWindow, PushButtonsActWhereTheyAreDrawnAndSwitchesFlip)
{
    if (! probes::displayAvailable())
        GTEST_SKIP() << "needs a display";

    // The push button at (10, 10) with size 56 x 112 has its frame and hit area at window x 10 to
    // 65 and y 10 to 65, so window y 67 is local y 57, just below the frame.
    probes::Window window (300, 200);

    RezuzOdidudoSimpleButton push ("Save Button");
    push.buttonImage = twoFrameImage (28, 28);
    push.setBounds (10, 10, 56, 112);
    int clicks = 0;
    push.onClick = [&] { ++clicks; };
    window.component().addAndMakeVisible (push);

    Retrotogglebutton toggle ("driveType Button");
    toggle.buttonImage = twoFrameImage (94, 53);
    toggle.setBounds (100, 10, 94, 53);
    window.component().addAndMakeVisible (toggle);

    // Just below the drawn frame: blank, and not part of the button.
    window.click ({ 38.0f, 67.0f });
    window.click ({ 38.0f, 100.0f });
    EXPECT_EQ (clicks, 0);

    // Window y 64 is local y 54, the last rows of the frame, so this click counts.
    window.click ({ 38.0f, 64.0f });
    EXPECT_EQ (clicks, 1);

    // Window (38, 30) is local (28, 20). While the button is pressed, its snapshot shows the lower
    // frame; the release restores the upper frame and adds one click.
    window.moveMouse ({ 38.0f, 30.0f });
    window.press ({ 38.0f, 30.0f });
    EXPECT_EQ (probes::snapshot (push).getPixelAt (28, 28), lowerColour);
    window.release ({ 38.0f, 30.0f });
    EXPECT_EQ (probes::snapshot (push).getPixelAt (28, 28), upperColour);
    EXPECT_EQ (clicks, 2);

    // Pressed on the frame and let go below it: no click.
    window.press ({ 38.0f, 30.0f });
    // The move is sent with the left button held, so it acts as a drag to local y 90, outside the
    // hit area, where the release produces no click.
    window.moveMouse ({ 38.0f, 100.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    window.release ({ 38.0f, 100.0f });
    EXPECT_EQ (clicks, 2);

    // The toggle at (100, 10) puts window (140, 30) at its local (40, 20). The press alone leaves
    // the state off and the upper frame shown; the flip happens on release.
    window.moveMouse ({ 140.0f, 30.0f });
    window.press ({ 140.0f, 30.0f });
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (probes::snapshot (toggle).getPixelAt (40, 20), upperColour);
    window.release ({ 140.0f, 30.0f });
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (probes::snapshot (toggle).getPixelAt (40, 20), lowerColour);

    window.click ({ 140.0f, 30.0f });
    EXPECT_FALSE (toggle.getToggleState());

    // Window point (290, 190) lies outside both buttons, so neither ends the test under the
    // pointer.
    window.moveMouse ({ 290.0f, 190.0f });
}
