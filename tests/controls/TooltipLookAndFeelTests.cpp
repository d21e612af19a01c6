/*
 * Checks the tooltip look-and-feel at three levels: the pure sizing rule
 * `TooltipRules::boxBounds`, `getTooltipBounds` (which measures text in a 20-high font and wraps
 * it at 255), and `drawTooltip`'s pixels. The pixels are checked both with probes and against a
 * reference drawn step by step. The helpers draw with a fresh look-and-feel into a blank image and
 * build tips of a chosen number of words. The last test needs a display and checks a real
 * `TooltipWindow` sized and painted by this look.
 */
#include <gtest/gtest.h>

#include "controls/ControlPixelProbes.h"
#include "controls/CustomLookAndFeelTT.h"
#include "controls/CustomLookAndFeelTTRules.h"

namespace
{
    // The colour every filled pixel is expected to read back as, including the corners outside the
    // rounded outline.
    const juce::Colour fill { 0xe6000000u };

    // Text pixels are white; the fill is black and the outline a faint white over it.
    bool isText (juce::Colour c)
    {
        // Separates text from the rest by red alone: the fill has no red, and the outline is held
        // to at most 128 by the edge checks below.
        return c.getRed() > 128;
    }

    // A new look-and-feel per call, so no state carries over between drawings; the image comes
    // back at exactly `width` x `height`.
    juce::Image drawTip (const juce::String& text, int width, int height)
    {
        CustomLookAndFeelTT lookAndFeel;
        auto image = probes::blank (width, height);
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, text, width, height);
        return image;
    }

    // Builds distinct space-separated words, e.g. 3 gives "word0 word1 word2", so the tip's length
    // grows with `count`.
    juce::String words (int count)
    {
        juce::StringArray w;
        for (int i = 0; i < count; ++i)
            w.add ("word" + juce::String (i));
        return w.joinIntoString (" ");
    }
}

TEST (TooltipRules, BoxBoundsFromTheMeasuredText)
{
    // One sizing input (mouse point, measured single-line width, height after wrapping, 0 when the
    // text fits on one line) with the box it must give.
    struct Case
    {
        juce::Point<int> mouse;
        int textWidth, wrappedHeight;
        juce::Rectangle<int> expected;
    };

    // The rule these rows pin down: the box sits 50 left of and 50 below the mouse. Its width is
    // the text width plus 20, capped at 275. Its height is 40 for one line, otherwise the wrapped
    // height plus 20, capped at 200. So 254 gives 274, 255 and 600 give 275, 46 gives 66, 179
    // gives 199, and 180 and 460 give 200. The position is never clamped, so it can go negative.
    const Case cases[] {
        { { 1000, 500 }, 100, 0, { 950, 550, 120, 40 } },
        { { 1000, 500 }, 254, 0, { 950, 550, 274, 40 } },
        { { 1000, 500 }, 0, 0, { 950, 550, 20, 40 } },
        { { 1000, 500 }, 255, 46, { 950, 550, 275, 66 } },
        { { 1000, 500 }, 600, 179, { 950, 550, 275, 199 } },
        { { 1000, 500 }, 600, 180, { 950, 550, 275, 200 } },
        { { 1000, 500 }, 900, 460, { 950, 550, 275, 200 } },
        // Near the screen's lower right corner the box keeps its offset.
        { { 2550, 1420 }, 100, 0, { 2500, 1470, 120, 40 } },
        { { 10, 10 }, 100, 0, { -40, 60, 120, 40 } },
    };

    // Each failing row reports its inputs, since the expected rectangle alone does not say which
    // rule broke.
    for (const auto& c : cases)
        EXPECT_EQ (TooltipRules::boxBounds (c.mouse, c.textWidth, c.wrappedHeight), c.expected)
            << "width " << c.textWidth << ", wrapped height " << c.wrappedHeight;
}

TEST (CustomLookAndFeelTT, MeasuresAShortTipOnOneLine)
{
    CustomLookAndFeelTT lookAndFeel;
    // The same 20-high font the look-and-feel measures with, so the expected width can be computed
    // here.
    const juce::Font measuring (20.0f);

    for (const juce::String tip : { "Gain", "Low band frequency", "" })
    {
        const auto width = measuring.getStringWidth (tip);
        // Guards the premise: under 255 the tip stays on one line, so the 40-high case applies.
        ASSERT_LT (width, 255);

        // The parent area plays no part, however small.
        EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 1000, 500 }, { 0, 0, 100, 100 }),
                   juce::Rectangle<int> (950, 550, width + 20, 40))
            << tip;
    }
}

TEST (CustomLookAndFeelTT, WrapsALongTipAtTheWrappingWidth)
{
    CustomLookAndFeelTT lookAndFeel;
    const juce::Font measuring (20.0f);

    // Five words are chosen to measure between 255 and 400, so they must wrap onto exactly two
    // lines.
    const auto twoLines = words (5);
    ASSERT_GE (measuring.getStringWidth (twoLines), 255);
    ASSERT_LT (measuring.getStringWidth (twoLines), 400);

    // The mouse (300, 200) plus the offset (-50, +50) gives the expected position (250, 250).
    const auto box = lookAndFeel.getTooltipBounds (twoLines, { 300, 200 }, { 0, 0, 1920, 1080 });
    EXPECT_EQ (box.getPosition(), juce::Point<int> (250, 250));
    EXPECT_EQ (box.getWidth(), 275);
    EXPECT_GT (box.getHeight(), 40 + 10) << "two lines of text";
    EXPECT_LT (box.getHeight(), 200);

    // The height is that of the text laid out in the 20-high font, wrapped at 255.
    for (const auto& tip : { twoLines, words (12), words (20) })
    {
        // Rebuilds the layout the look-and-feel is expected to use (centred-left, font 20, wrapped
        // at 255) to get the exact wrapped height.
        juce::AttributedString s;
        s.setJustification (juce::Justification::centredLeft);
        s.append (tip, juce::Font (20.0f), juce::Colours::white);
        juce::TextLayout layout;
        layout.createLayout (s, 255.0f);
        const auto textHeight = (int) layout.getHeight();
        // Under 180, the 200-high cap does not apply, so the box must be exactly the text height
        // plus 20.
        ASSERT_LT (textHeight, 180) << tip;

        // An empty parent area again shows that the size depends on the text alone.
        EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 300, 200 }, {}),
                   juce::Rectangle<int> (250, 250, 275, textHeight + 20))
            << tip;
    }

    // Two hundred words overflow both caps, leaving the largest box, 275 x 200.
    const auto veryLong = lookAndFeel.getTooltipBounds (words (200), { 300, 200 }, { 0, 0, 1920, 1080 });
    EXPECT_EQ (veryLong, juce::Rectangle<int> (250, 250, 275, 200));
}

TEST (CustomLookAndFeelTT, DrawsADarkBoxWithAFaintOutlineAndOneLineOfWhiteText)
{
    // A 120 x 40 box, the height of a one-line tip.
    const auto image = drawTip ("A tip of moderate length", 120, 40);

    // Filled everywhere, the corners included: the outline is rounded but the fill is not.
    EXPECT_EQ (image.getPixelAt (0, 0), fill);
    // The far corner, outside the rounded outline, still holds the plain fill.
    EXPECT_EQ (image.getPixelAt (119, 39), fill);
    EXPECT_EQ (image.getPixelAt (2, 20), fill);

    // The outline runs along the edges.
    for (const auto& edge :
         { juce::Point<int> (60, 0), juce::Point<int> (60, 39), juce::Point<int> (0, 20), juce::Point<int> (119, 20) })
    {
        // Midpoints of the four edges must be lighter than the fill but no brighter than the text
        // threshold.
        const auto c = image.getPixelAt (edge.x, edge.y);
        EXPECT_GT (c.getRed(), 10) << edge.toString();
        EXPECT_LE (c.getRed(), 128) << edge.toString();
    }

    // White text, squeezed into (5, 2, 110, 36), left-aligned and vertically centred.
    const auto text = probes::boundsWhere (image, isText);
    ASSERT_FALSE (text.isEmpty());
    // The text area is inset by 5 horizontally and 2 vertically from the box edges.
    EXPECT_TRUE (juce::Rectangle<int> (5, 2, 110, 36).contains (text)) << text.toString();
    EXPECT_LT (text.getX(), 9);
    EXPECT_GT (text.getRight(), 100) << "the text is squeezed to fill its room";
    EXPECT_NEAR (text.getCentreY(), 20, 3);
    // At least one fully white pixel, not only blended edge pixels.
    EXPECT_TRUE (probes::anyPixelIn (image, text, [] (juce::Colour c) { return c == juce::Colours::white; }));
}

TEST (CustomLookAndFeelTT, DrawsExactlyTheBoxOutlineAndTextOfItsStyle)
{
    struct Case
    {
        const char* text;
        int width, height;
    };

    const Case cases[] {
        { "", 120, 40 },                         // fill and outline alone
        { "A tip of moderate length", 120, 40 }, // squeezed into its room
        { "Gain", 66, 40 },
        { "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10", 275, 86 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        // The look drawn step by step from its stated values.
        auto expected = probes::blank (c.width, c.height);
        {
            juce::Graphics g (expected);
            // The reference sequence: fill, outline rounded by 5 and 1 thick in translucent white,
            // then white text in a 25-high font fitted on one line into the inset area with no
            // minimum scale. Drawing text 25 high while measuring at 20 is why text gets squeezed
            // to fit.
            g.fillAll (juce::Colour (0xe6000000u));
            g.setColour (juce::Colour (0x4cffffffu));
            g.drawRoundedRectangle (0.0f, 0.0f, (float) c.width, (float) c.height, 5.0f, 1.0f);
            g.setColour (juce::Colour (0xffffffffu));
            g.setFont (juce::Font (25.0f));
            g.drawFittedText (c.text, 5, 2, c.width - 10, c.height - 4, juce::Justification::centredLeft, 1, 0.0f);
        }

        // The comparison is exact, so any change to colour, font, inset or step order shows up
        // here.
        EXPECT_TRUE (probes::samePixels (drawTip (c.text, c.width, c.height), expected));
    }
}

TEST (CustomLookAndFeelTT, DrawsALongTipAsOneLineCentredInItsTallBox)
{
    const auto tip = words (60);
    // Sixty words drawn into the largest box, 275 x 200.
    const auto image = drawTip (tip, 275, 200);

    const auto text = probes::boundsWhere (image, isText);
    ASSERT_FALSE (text.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (5, 2, 265, 196).contains (text)) << text.toString();
    // However long the tip, drawing keeps it on one line, so its ink stays under one 25-high line
    // rather than filling the tall box.
    EXPECT_LT (text.getHeight(), 32) << "a single line at height 25";
    // Vertical centring puts that single line near the middle of the 200-high box.
    EXPECT_NEAR (text.getCentreY(), 100, 4);
}

TEST (CustomLookAndFeelTTInAWindow, SizesAndDrawsTheTipsOfARealTooltipWindow)
{
    if (! probes::displayAvailable())
        GTEST_SKIP() << "needs a display";

    CustomLookAndFeelTT lookAndFeel;
    // A tooltip window with no parent component and a 100 ms delay; `displayTip` below shows it at
    // once anyway.
    juce::TooltipWindow tooltipWindow (nullptr, 100);
    tooltipWindow.setLookAndFeel (&lookAndFeel);

    tooltipWindow.displayTip ({ 500, 400 }, "Gain");
    EXPECT_TRUE (tooltipWindow.isVisible());
    // The window takes the bounds the look-and-feel computes: (500, 400) offset to (450, 450), one
    // line of "Gain" plus 20 wide, 40 high.
    EXPECT_EQ (tooltipWindow.getBounds(),
               juce::Rectangle<int> (450, 450, juce::Font (20.0f).getStringWidth ("Gain") + 20, 40));

    // The window is opaque, so the translucent fill shows as black here.
    const auto image = probes::snapshot (tooltipWindow);
    // Alpha is forced to 255 before comparing, so only the colour channels are checked.
    EXPECT_EQ (image.getPixelAt (2, 20).withAlpha ((juce::uint8) 255), juce::Colours::black);
    EXPECT_FALSE (probes::boundsWhere (image, isText).isEmpty());

    tooltipWindow.hideTip();
    // Detaches the look-and-feel before it goes out of scope, so the window holds no reference to
    // it.
    tooltipWindow.setLookAndFeel (nullptr);
}
