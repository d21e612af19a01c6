/*
 * Tests PresetLookAndFeel, the look-and-feel for a preset combo box and its popup menu, together
 * with PresetMenuRules::layoutItem, which computes the rectangles of one menu item. The layout
 * tests check those rectangles directly. The rendering tests draw with the look-and-feel into a
 * blank image and compare it pixel by pixel with an image drawn by hand from the same font,
 * colours and geometry. The option tests check where and how wide the menu opens. BoxOnLookAndFeel
 * gives each test a combo box attached to a fresh look-and-feel. Two window tests need a display.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "controls/ControlPixelProbes.h"
#include "controls/PresetLookAndFeel.h"
#include "support/MessageLoop.h"
#include "controls/PresetLookAndFeelRules.h"

namespace
{
    juce::Typeface::Ptr embeddedTypeface()
    {
        // The typeface is created from the embedded font data, so its name can be compared with
        // the fonts the look-and-feel returns.
        return juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf,
                                                        (size_t) BinaryData::VogieSemiBoldExpanded_ttfSize);
    }

    // White, or white blended into the highlight fill, with full or nearly full coverage.
    bool isWhitish (juce::Colour c)
    {
        // The thresholds accept antialiased white text blended over the highlight fill, while
        // rejecting the fill and transparent pixels.
        return c.getAlpha() > 128 && c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180;
    }

    struct BoxOnLookAndFeel
    {
        BoxOnLookAndFeel()
        {
            // Item ids start at 1, so "2x" has id 2 and "4x" id 3.
            box.addItemList ({ "off", "2x", "4x", "8x" }, 1);
            box.setLookAndFeel (&lookAndFeel);
        }

        // The destructor body runs before either member is destroyed, so the box drops its pointer
        // before the look-and-feel goes away.
        ~BoxOnLookAndFeel() { box.setLookAndFeel (nullptr); }

        PresetLookAndFeel lookAndFeel;
        juce::ComboBox box;
    };
}

TEST (PresetMenuRules, LaysOutAMenuItem)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> area;
        bool subMenu;
        float arrowHeight;
        juce::Rectangle<int> highlight, tickColumn;
        juce::Rectangle<float> tickArea;
        juce::Rectangle<int> text;
    };

    // The highlight is the area inset by 1. The tick column sits at the side inset from the
    // highlight's left and is 15 wide, and the tick area is its centred 60%, 9 of 15. The text
    // starts at the column's right, with width = highlight width - 2 * inset - 15 - 3, minus (int)
    // arrowHeight for a sub-menu: 798 - 10 - 15 - 3 = 770, 763 with the arrow, and 58 - 6 - 15 - 3
    // = 34 when narrow. In the tiny case the column is clipped to 8, the tick area is 4.8 wide at
    // 1 + 1.6 = 2.6, and the text width stops at 0.
    const Case cases[] {
        { "full width",
          { 0, 0, 800, 22 },
          false,
          0.0f,
          { 1, 1, 798, 20 },
          { 6, 1, 15, 20 },
          { 9, 1, 9, 20 },
          { 21, 1, 770, 20 } },
        { "second item",
          { 0, 22, 800, 22 },
          false,
          0.0f,
          { 1, 23, 798, 20 },
          { 6, 23, 15, 20 },
          { 9, 23, 9, 20 },
          { 21, 23, 770, 20 } },
        { "narrow: smaller side inset",
          { 0, 0, 60, 22 },
          false,
          0.0f,
          { 1, 1, 58, 20 },
          { 4, 1, 15, 20 },
          { 7, 1, 9, 20 },
          { 19, 1, 34, 20 } },
        { "sub-menu",
          { 0, 0, 800, 22 },
          true,
          7.5f,
          { 1, 1, 798, 20 },
          { 6, 1, 15, 20 },
          { 9, 1, 9, 20 },
          { 21, 1, 763, 20 } },
        { "tiny: sizes stop at zero",
          { 0, 0, 10, 4 },
          true,
          7.5f,
          { 1, 1, 8, 2 },
          { 1, 1, 8, 2 },
          { 2.6f, 1, 4.8f, 2 },
          { 9, 1, 0, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto layout = PresetMenuRules::layoutItem (c.area, c.subMenu, c.arrowHeight);
        EXPECT_EQ (layout.highlight, c.highlight);
        EXPECT_EQ (layout.tickColumn, c.tickColumn);
        // The tick area's x and width are fractional, so they get a tolerance; its y and height
        // are whole and compared exactly.
        EXPECT_NEAR (layout.tickArea.getX(), c.tickArea.getX(), 1.0e-4f);
        EXPECT_NEAR (layout.tickArea.getWidth(), c.tickArea.getWidth(), 1.0e-4f);
        EXPECT_EQ (layout.tickArea.getY(), c.tickArea.getY());
        EXPECT_EQ (layout.tickArea.getHeight(), c.tickArea.getHeight());
        EXPECT_EQ (layout.text, c.text);
        EXPECT_EQ (layout.hasArrow, c.subMenu);
    }

    // The arrow sits in the strip taken off the right, pointing right, centred on the item.
    const auto arrow = PresetMenuRules::layoutItem ({ 0, 0, 800, 22 }, true, 7.5f);
    EXPECT_EQ (arrow.arrowTop, juce::Point<float> (787.0f, 7.25f));
    EXPECT_EQ (arrow.arrowTip, juce::Point<float> (791.5f, 11.0f));
    EXPECT_EQ (arrow.arrowBottom, juce::Point<float> (787.0f, 14.75f));
}

TEST (PresetLookAndFeel, SetsTheBoxTransparentAndTheMenuWindowOpaque)
{
    PresetLookAndFeel lookAndFeel;
    // Zero alpha makes the box's outline and background invisible, while the menu colour has full
    // alpha.
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::outlineColourId), juce::Colour (0x00000000u));
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0x00000000u));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff3e4042u));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);
}

TEST (PresetLookAndFeel, ComboBoxFontIsTheEmbeddedFontAtThirtyWhateverTheBoxSize)
{
    // These two guards make the name comparisons meaningful: the embedded font loaded, and it
    // differs from the default font.
    const auto expectedName = embeddedTypeface()->getName();
    ASSERT_TRUE (expectedName.isNotEmpty());
    ASSERT_NE (expectedName, juce::Font().getTypefacePtr()->getName());

    for (const auto& bounds : { juce::Rectangle<int> (0, 0, 100, 60), juce::Rectangle<int> (0, 0, 400, 20),
                                juce::Rectangle<int> (0, 0, 900, 200) })
    {
        BoxOnLookAndFeel b;
        b.box.setBounds (bounds);

        const auto font = b.lookAndFeel.getComboBoxFont (b.box);
        EXPECT_EQ (font.getHeight(), 30.0f) << bounds.toString();
        EXPECT_EQ (font.getTypefacePtr()->getName(), expectedName);

        // The box sets the text of its item in that font.
        auto* label = dynamic_cast<juce::Label*> (b.box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getFont().getHeight(), 30.0f);
        EXPECT_EQ (label->getFont().getTypefacePtr()->getName(), expectedName);
    }
}

TEST (PresetLookAndFeel, ComboBoxShowsOnlyItsTextAndArrow)
{
    BoxOnLookAndFeel b;
    b.box.setBounds (0, 0, 300, 60);
    b.box.setSelectedId (2, juce::dontSendNotification);

    const auto image = probes::snapshot (b.box);

    // No background and no outline, along the edges or between the text and the arrow.
    const auto transparent = [] (juce::Colour c) { return c.getAlpha() == 0; };
    // These checks cover the top and bottom 3 rows, the outer columns, and x 150 to 259 between
    // the text and the arrow.
    EXPECT_TRUE (probes::allPixelsIn (image, { 0, 0, 300, 3 }, transparent));
    EXPECT_TRUE (probes::allPixelsIn (image, { 0, 57, 300, 3 }, transparent));
    EXPECT_TRUE (probes::allPixelsIn (image, { 0, 0, 1, 60 }, transparent));
    EXPECT_TRUE (probes::allPixelsIn (image, { 299, 0, 1, 60 }, transparent));
    EXPECT_TRUE (probes::allPixelsIn (image, { 150, 0, 110, 60 }, transparent));

    EXPECT_TRUE (probes::anyPixelIn (image, { 0, 0, 150, 60 }, [] (juce::Colour c) { return c.getAlpha() > 128; }))
        << "the text";
    EXPECT_TRUE (probes::anyPixelIn (image, { 270, 0, 30, 60 }, [] (juce::Colour c) { return c.getAlpha() > 128; }))
        << "the arrow";
}

TEST (PresetLookAndFeel, PaintsTheMenuBackgroundWarmBrownWithSquareCorners)
{
    PresetLookAndFeel lookAndFeel;
    auto image = probes::blank (140, 100);
    {
        juce::Graphics g (image);
        // Painting 120 x 80 into a 140 x 100 image shows the fill stays inside its size and, with
        // every pixel solid, has no rounded corners.
        lookAndFeel.drawPopupMenuBackground (g, 120, 80);
    }

    EXPECT_EQ (probes::drawnBounds (image), juce::Rectangle<int> (0, 0, 120, 80));
    EXPECT_TRUE (probes::allPixelsIn (image, { 0, 0, 120, 80 },
                                      [] (juce::Colour c) { return c == juce::Colour (0xff706145u); }));
}

TEST (PresetLookAndFeel, DrawsMenuItemsInTheirState)
{
    struct Case
    {
        const char* name;
        bool highlighted, active, ticked, subMenu;
    };

    const Case cases[] {
        { "plain", false, true, false, false },
        { "highlighted and ticked", true, true, true, false },
        { "ticked", false, true, true, false },
        { "folder", false, true, false, true },
        { "highlighted folder", true, true, false, true },
        { "disabled and highlighted: no fill, not dimmed", true, false, false, false },
    };

    const juce::Rectangle<int> area (0, 22, 800, 22); // the second item of a menu
    const auto text = juce::String ("Warm Preset");
    const auto embeddedFont = juce::Font (embeddedTypeface()).withHeight (14.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetLookAndFeel lookAndFeel;
        // The arrow height is derived from the popup font's ascent, the same way the expected
        // image in DrawsTheWholeItemExactly sizes it.
        const auto arrowHeight = 0.6f * lookAndFeel.getPopupMenuFont().getAscent();
        const auto layout = PresetMenuRules::layoutItem (area, c.subMenu, arrowHeight);
        // A sub-menu layout is computed for every case, so items without an arrow can check that
        // its zone stays empty.
        const auto arrowLayout = PresetMenuRules::layoutItem (area, true, arrowHeight);
        // The zone is padded by 1 above and to the left and by 2 to the right and below, to take
        // in the 2-wide stroke.
        const auto arrowZone =
            juce::Rectangle<float>::leftTopRightBottom (arrowLayout.arrowTop.x - 1.0f, arrowLayout.arrowTop.y - 1.0f,
                                                        arrowLayout.arrowTip.x + 2.0f, arrowLayout.arrowBottom.y + 2.0f)
                .getSmallestIntegerContainer();

        auto image = probes::blank (800, 44);
        {
            juce::Graphics g (image);
            lookAndFeel.drawPopupMenuItem (g, area, false, c.active, c.highlighted, c.ticked, c.subMenu, text, {},
                                           nullptr, nullptr);
        }

        // A disabled item gets no highlight fill even when highlighted.
        const auto filled = c.highlighted && c.active;
        EXPECT_TRUE (probes::allPixelsIn (image, { 0, 0, 800, 22 }, [] (juce::Colour p) { return p.getAlpha() == 0; }))
            << "outside its area";
        // Pixel (0, 22) lies outside the fill. Pixels (2, 24) and (797, 42) lie just inside its
        // corners, since the fill spans x 1 to 798 and y 23 to 42.
        EXPECT_EQ (image.getPixelAt (0, 22).getAlpha(), 0) << "the fill is inset by one";
        EXPECT_EQ (image.getPixelAt (2, 24), filled ? juce::Colour (0xff3c3325u) : juce::Colour());
        EXPECT_EQ (image.getPixelAt (797, 42), filled ? juce::Colour (0xff3c3325u) : juce::Colour());

        EXPECT_EQ (probes::anyPixelIn (image, layout.tickColumn, isWhitish), c.ticked);
        EXPECT_EQ (probes::anyPixelIn (image, arrowZone, isWhitish), c.subMenu);

        // The text: the embedded font at 14, white at full strength, left in its rectangle.
        auto expected = probes::blank (800, 44);
        {
            juce::Graphics g (expected);
            if (filled)
            {
                g.setColour (juce::Colour (0xff3c3325u));
                g.fillRect (layout.highlight);
            }
            g.setColour (juce::Colours::white);
            g.setFont (embeddedFont);
            g.drawFittedText (text, layout.text, juce::Justification::centredLeft, 1);
        }

        // Only the first 200 units of the text rectangle are compared, which holds the text and
        // keeps the tick and arrow out of the comparison.
        const auto textZone = layout.text.withRight (layout.text.getX() + 200);
        EXPECT_TRUE (probes::samePixels (image.getClippedImage (textZone), expected.getClippedImage (textZone)));
        EXPECT_TRUE (probes::anyPixelIn (image, textZone, [] (juce::Colour p) { return p == juce::Colours::white; }));
    }
}

TEST (PresetLookAndFeel, DrawsTheWholeItemExactly)
{
    struct Case
    {
        const char* name;
        bool highlighted, ticked, subMenu;
    };

    const Case cases[] {
        { "highlighted and ticked", true, true, false },
        { "ticked", false, true, false },
        { "folder", false, false, true },
        { "highlighted folder", true, false, true },
    };

    // The second item of a menu 800 wide: fill (1, 23, 798, 20), side inset 5, tick column
    // (6, 23, 15, 20) with the tick fitted into its middle 9 units, text from x 21.
    const juce::Rectangle<int> area (0, 22, 800, 22);
    const auto text = juce::String ("Warm Preset");
    // The arrow height follows from this font: a = 0.6 * ascent, the same formula as the
    // look-and-feel's popup font in DrawsMenuItemsInTheirState.
    const juce::Font menuFont (17.0f); // the framework's popup-menu font, which sizes the arrow
    const auto a = 0.6f * menuFont.getAscent();
    // Here 794 is the fill's right edge, 799, minus the side inset of 5; the arrow starts (int) a
    // to its left.
    const auto arrowX = (float) (794 - (int) a);
    // Row 33 is the centre of the fill's rows 23 to 42.
    const auto cy = 23.0f + 10.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetLookAndFeel lookAndFeel;
        auto image = probes::blank (800, 44);
        {
            juce::Graphics g (image);
            lookAndFeel.drawPopupMenuItem (g, area, false, true, c.highlighted, c.ticked, c.subMenu, text, {}, nullptr,
                                           nullptr);
        }

        auto expected = probes::blank (800, 44);
        {
            juce::Graphics g (expected);

            if (c.highlighted)
            {
                g.setColour (juce::Colour (0xff3c3325u));
                g.fillRect (1, 23, 798, 20);
            }

            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (embeddedTypeface()).withHeight (14.0f));

            if (c.ticked)
            {
                const auto tick = juce::LookAndFeel_V4().getTickShape (1.0f);
                // The reference tick is scaled into the middle 9 of the tick column, keeping its
                // proportions.
                g.fillPath (tick, tick.getTransformToScaleToFit ({ 9.0f, 23.0f, 9.0f, 20.0f }, true));
            }

            if (c.subMenu)
            {
                juce::Path arrow;
                arrow.startNewSubPath (arrowX, cy - a / 2.0f);
                arrow.lineTo (arrowX + 0.6f * a, cy);
                arrow.lineTo (arrowX, cy + a / 2.0f);
                g.strokePath (arrow, juce::PathStrokeType (2.0f));
            }

            // This is the width rule from LaysOutAMenuItem: 798 - 10 - 15 = 773, less the arrow
            // and 3.
            const auto textWidth = 773 - (c.subMenu ? (int) a : 0) - 3;
            g.drawFittedText (text, { 21, 23, textWidth, 20 }, juce::Justification::centredLeft, 1);
        }

        EXPECT_TRUE (probes::samePixels (image, expected));
    }
}

TEST (PresetLookAndFeel, MenuOpensBesideTheBoxAtLeast800Wide)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> boxBounds;
        float editorScale;
        juce::Rectangle<int> target;
    };

    // The target is the box's screen rectangle moved 50 to the right and made 500 wide. The box
    // (236, 30, 100, 60) at half scale is (118, 15, 50, 30) on screen, giving (168, 15, 500, 30).
    // Neither the offset nor the width scales.
    const Case cases[] {
        { "unscaled", { 700, 29, 400, 60 }, 1.0f, { 750, 29, 500, 60 } },
        // The box's screen rectangle shrinks with the editor; the strip's width does not.
        { "half-size editor", { 236, 30, 100, 60 }, 0.5f, { 168, 15, 500, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component editor;
        editor.setBounds (0, 0, 1920, 1080);
        editor.setTransform (juce::AffineTransform::scale (c.editorScale));

        BoxOnLookAndFeel b;
        b.box.setBounds (c.boxBounds);
        b.box.setSelectedId (3, juce::dontSendNotification);
        editor.addAndMakeVisible (b.box);

        juce::Label label;
        const auto options = b.lookAndFeel.getOptionsForComboBoxPopupMenu (b.box, label);
        // Apart from the minimum width and target area, every option is left at zero or null, so
        // the menu takes its defaults.
        EXPECT_EQ (options.getMinimumWidth(), 800);
        EXPECT_EQ (options.getTargetScreenArea(), c.target);
        EXPECT_EQ (options.getTargetComponent(), nullptr);
        EXPECT_EQ (options.getStandardItemHeight(), 0);
        EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
        EXPECT_EQ (options.getMaximumNumColumns(), 0);
    }

    // Without a standard height the items take the look-and-feel's own size.
    PresetLookAndFeel lookAndFeel;
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Warm Preset", false, 0, width, height);
    // The look-and-feel gives each item a height of 22, the item height the layout cases above
    // use.
    EXPECT_EQ (height, 22);
}

TEST (PresetLookAndFeelInAWindow, TheBoxsMenuOpensBesideItAtLeast800Wide)
{
    if (! probes::displayAvailable())
        GTEST_SKIP() << "needs a display";

    for (const auto scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        probes::Window window (1000, 300);
        juce::Component editor;
        editor.setBounds (0, 0, 1920, 600);
        editor.setTransform (juce::AffineTransform::scale (scale));
        window.component().addAndMakeVisible (editor);

        BoxOnLookAndFeel b;
        b.box.setBounds (200, 40, 300, 60);
        editor.addAndMakeVisible (b.box);

        // The box's screen bounds are read before the popup opens, for comparison with the menu's
        // position.
        const auto boxOnScreen = b.box.getScreenBounds();
        b.box.showPopup();

        juce::Component* menu = nullptr;
        auto& desktop = juce::Desktop::getInstance();
        // The menu is taken to be a visible desktop component other than the test window; if
        // several match, the last one wins.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &window.component() && c->isVisible())
                menu = c;

        ASSERT_NE (menu, nullptr);
        EXPECT_GE (menu->getWidth(), 800);
        // At both scales the menu starts about 50 screen units to the right of the box, matching
        // the target area's unscaled offset.
        EXPECT_NEAR (menu->getX(), boxOnScreen.getX() + 50, 10);
        EXPECT_GE (menu->getY(), boxOnScreen.getBottom() - 1) << "opens below the box";
        EXPECT_LE (menu->getY(), boxOnScreen.getBottom() + 10);

        // The dismissed menu closes with a message of its own.
        juce::PopupMenu::dismissAllActiveMenus();
        // Delivering pending messages lets the dismissed menu close before the next iteration
        // searches the desktop again.
        MessageLoop::deliverPendingMessages();
    }
}
