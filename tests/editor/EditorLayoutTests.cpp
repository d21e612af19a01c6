/*
 * Checks the editor's layout and the look of its children. Every child keeps its design rectangle
 * as its bounds and is scaled by a transform of window width over 1920, so it appears at the
 * design rectangle times that scale at each tested width. Further checks cover hit-testing at half
 * size, which of two overlapping children takes the mouse, each control's look-and-feel and
 * images, the oversampling items, and the background stretched over the window. `designChildren`
 * lists the children in the order the editor adds them, so an index here is a child index there.
 */
#include "EditorTestSupport.h"

#include "controls/CustomLookAndFeelBI.h"
#include "controls/CustomLookAndFeelKn.h"

namespace
{
    // Selects which type and style checks apply to a child.
    enum class Kind
    {
        knob,
        fader,
        display,
        presetBox,
        pushButton,
        toggle,
        comboBox
    };

    // The expected type, name and unscaled bounds of one child.
    struct DesignChild
    {
        Kind kind;
        const char* name; // button name, or the knob's parameter ID
        juce::Rectangle<int> design;
    };

    // The editor's children in adding order (back to front) with their design rectangles.
    const DesignChild designChildren[] = {
        { Kind::knob, "knob1", { 726, 452, 137, 138 } },
        { Kind::knob, "knob2", { 1013, 452, 137, 138 } },
        { Kind::knob, "knob3", { 1299, 452, 137, 138 } },
        { Kind::knob, "knob4", { 1586, 452, 132, 132 } },
        { Kind::knob, "knob5", { 717, 684, 149, 145 } },
        { Kind::knob, "knob6", { 1004, 684, 149, 145 } },
        { Kind::knob, "knob7", { 1288, 684, 149, 145 } },
        { Kind::knob, "knob8", { 1575, 684, 149, 145 } },
        { Kind::knob, "knob9", { 734, 857, 113, 118 } },
        { Kind::knob, "knob10", { 1022, 857, 113, 118 } },
        { Kind::knob, "knob11", { 1305, 857, 113, 118 } },
        { Kind::fader, "knob12", { 1531, 920, 260, 47 } },
        { Kind::knob, "knob13", { 1341, 29, 59, 59 } },
        { Kind::knob, "knob14", { 1414, 29, 59, 59 } },
        { Kind::knob, "knob15", { 1490, 29, 59, 59 } },
        { Kind::knob, "knob16", { 409, 458, 143, 143 } },
        { Kind::display, "", { 210, 59, 439, 265 } },
        { Kind::presetBox, "", { 675, 25, 390, 70 } },
        { Kind::pushButton, "Save Button", { 1200, 31, 56, 112 } },
        { Kind::pushButton, "Delete Button", { 1258, 31, 56, 112 } },
        { Kind::pushButton, "Previous Preset Button", { 1074, 31, 56, 112 } },
        { Kind::pushButton, "Next Preset Button", { 1122, 31, 56, 112 } },
        { Kind::toggle, "drivetype Button", { 437, 639, 94, 53 } },
        { Kind::toggle, "prePost Button", { 437, 700, 94, 53 } },
        { Kind::toggle, "poweR Button", { 146, 367, 154, 157 } },
        { Kind::toggle, "dswitcH Button", { 363, 393, 40, 40 } },
        { Kind::toggle, "lswitcH Button", { 701, 393, 40, 40 } },
        { Kind::toggle, "mswitcH Button", { 990, 393, 40, 40 } },
        { Kind::toggle, "hswitcH Button", { 1263, 393, 40, 40 } },
        { Kind::toggle, "aswitcH Button", { 1560, 393, 40, 40 } },
        { Kind::toggle, "lcutswitcH Button", { 1526, 876, 40, 40 } },
        { Kind::comboBox, "", { 236, 29, 100, 60 } },
    };

    // The count of design children, 32; the corner resizer comes after them.
    constexpr int numDesignChildren = (int) std::size (designChildren);

    // One window size to lay the editor out at.
    struct WindowSize
    {
        int width, height;
    };

    // Lets the test framework print a size as e.g. "960x540" in failure messages.
    std::ostream& operator<< (std::ostream& os, const WindowSize& s)
    {
        return os << s.width << "x" << s.height;
    }

    // A parameterised fixture, run once per `WindowSize`.
    class EditorLayoutAtSize : public EditorTest, public testing::WithParamInterface<WindowSize>
    {
    };
} // namespace

TEST_P (EditorLayoutAtSize, EveryChildKeepsItsDesignRectangleAndScalesByWidth)
{
    auto& ed = openEditor();
    const auto size = GetParam();
    ed.setSize (size.width, size.height);

    // The editor's own children, then the framework's corner resizer in front of them.
    ASSERT_EQ (ed.getNumChildComponents(), numDesignChildren + 1);
    // The corner resizer is the last child.
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (ed.getChildComponent (numDesignChildren)), nullptr);

    // The scale follows the width only, e.g. 480 wide gives 0.25 for every child.
    const auto scale = (float) size.width / 1920.0f;

    for (int i = 0; i < numDesignChildren; ++i)
    {
        SCOPED_TRACE ("child " + std::to_string (i) + " " + designChildren[i].name);
        const auto& expected = designChildren[i];
        auto* c = ed.getChildComponent (i);

        switch (expected.kind)
        {
            case Kind::knob:
            case Kind::fader:
            {
                // Knobs and the fader share one slider class and differ only in style.
                auto* slider = dynamic_cast<FadeinPopupSlider*> (c);
                ASSERT_NE (slider, nullptr);
                EXPECT_EQ (slider->getSliderStyle(), expected.kind == Kind::fader ? juce::Slider::LinearHorizontal
                                                                                  : juce::Slider::RotaryVerticalDrag);
                EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
                break;
            }
            case Kind::display:
                EXPECT_NE (dynamic_cast<FilmStripDisplay*> (c), nullptr);
                break;
            case Kind::presetBox:
                EXPECT_NE (dynamic_cast<PresetBox*> (c), nullptr);
                break;
            case Kind::pushButton:
                ASSERT_NE (dynamic_cast<RezuzOdidudoSimpleButton*> (c), nullptr);
                EXPECT_EQ (c->getName(), expected.name);
                break;
            case Kind::toggle:
                ASSERT_NE (dynamic_cast<Retrotogglebutton*> (c), nullptr);
                EXPECT_EQ (c->getName(), expected.name);
                break;
            case Kind::comboBox:
                EXPECT_NE (dynamic_cast<juce::ComboBox*> (c), nullptr);
                // The preset box is also a combo box, so this separates the oversampling box from
                // it.
                EXPECT_EQ (dynamic_cast<PresetBox*> (c), nullptr);
                break;
        }

        // Bounds stay in design units at every size; only the transform changes.
        EXPECT_EQ (c->getBounds(), expected.design);
        // The transform must be a pure uniform scale, with no translation.
        EXPECT_EQ (c->getTransform(), juce::AffineTransform::scale (scale));
        EXPECT_TRUE (c->isVisible());

        // On screen the child covers its design rectangle times the scale.
        const auto onScreen = ed.getLocalArea (c, c->getLocalBounds().toFloat());
        EXPECT_NEAR (onScreen.getX(), expected.design.getX() * scale, 1.0e-3);
        EXPECT_NEAR (onScreen.getY(), expected.design.getY() * scale, 1.0e-3);
        EXPECT_NEAR (onScreen.getRight(), expected.design.getRight() * scale, 1.0e-3);
        EXPECT_NEAR (onScreen.getBottom(), expected.design.getBottom() * scale, 1.0e-3);
    }
}

// Each instance is named after its width.
INSTANTIATE_TEST_SUITE_P (Widths, EditorLayoutAtSize,
                          testing::Values (WindowSize { 480, 270 }, WindowSize { 960, 540 }, WindowSize { 1000, 563 },
                                           WindowSize { 1920, 1080 }, WindowSize { 2880, 1620 }),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param.width); });

TEST_F (EditorTest, AtHalfSizeTheFirstKnobCoversHalfItsDesignArea)
{
    auto& ed = openEditor();
    ed.setVisible (true);
    // The editor opens 960 wide, i.e. at scale 0.5.
    ASSERT_EQ (ed.getWidth(), 960);

    auto* knob1 = ed.getChildComponent (0);
    // Knob1's design rectangle (726, 452, 137, 138) halved gives (363, 226, 68.5, 69).
    EXPECT_EQ (ed.getLocalArea (knob1, knob1->getLocalBounds().toFloat()),
               juce::Rectangle<float> (363.0f, 226.0f, 68.5f, 69.0f));

    // A point inside the knob's scaled area reaches the knob; one just outside does not.
    EXPECT_EQ (ed.getComponentAt (400, 260), knob1);
    // The knob's scaled right edge is 363 + 68.5 = 431.5, so x 432 lies outside it.
    EXPECT_NE (ed.getComponentAt (432, 260), knob1);
}

TEST_F (EditorTest, TheOversamplingBoxLiesInFrontOfTheTubeGlowWhereTheyOverlap)
{
    auto& ed = openEditor();
    ed.setVisible (true);
    ed.setSize (1920, 1080);

    // Child 16 is the tube glow and child 31 the oversampling box, added later and so in front.
    auto* tubeGlow = ed.getChildComponent (16);
    auto* box = ed.getChildComponent (31);
    ASSERT_NE (dynamic_cast<FilmStripDisplay*> (tubeGlow), nullptr);

    // Inside both rectangles the box (or its label) takes the mouse; below the box, the tube glow.
    auto* atOverlap = ed.getComponentAt (300, 70);
    // At (300, 70) both design rectangles apply: the box's covers y 29 to 89 and the glow's y 59
    // to 324. The hit may land on a child of the box, such as its label.
    EXPECT_TRUE (atOverlap == box || box->isParentOf (atOverlap));
    // At y 120 only the glow's rectangle applies.
    EXPECT_EQ (ed.getComponentAt (300, 120), tubeGlow);
}

TEST_F (EditorTest, EachControlHasItsLookAndItsImages)
{
    auto& ed = openEditor();

    // Knobs 1..16: which film strip draws them (through a film-strip look-and-feel), or which
    // knob look-and-feel.
    const char* const knobStrips[16] = { "FreqKnob_png",   "FreqKnob_png",   "FreqKnob_png",   "FreqKnob_png",
                                         "EQGainKnob_png", "EQGainKnob_png", "EQGainKnob_png", "EQGainKnob_png",
                                         "QKnob_png",      "QKnob_png",      "QKnob_png",      "Fader_png",
                                         nullptr,          nullptr,          nullptr,          "RedKnob_png" };

    for (int k = 0; k < 16; ++k)
    {
        SCOPED_TRACE ("knob" + std::to_string (k + 1));
        auto& look = ed.getChildComponent (k)->getLookAndFeel();

        // Knobs with a strip name use a film-strip look of 60 frames taken from that resource.
        if (knobStrips[k] != nullptr)
        {
            auto* filmLook = dynamic_cast<FilmStripLookAndFeel*> (&look);
            ASSERT_NE (filmLook, nullptr);
            EXPECT_EQ (filmLook->filmStrip.getNumFrames(), 60);
            EXPECT_EQ (filmLook->filmStrip.image, resourceImage (knobStrips[k]));
        }
        else if (k == 14)
        {
            // Knob15 (index 14) uses the knob look-and-feel.
            EXPECT_NE (dynamic_cast<CustomLookAndFeelKn*> (&look), nullptr);
        }
        else
        {
            // Knobs 13 and 14 use the bidirectional look-and-feel.
            EXPECT_NE (dynamic_cast<CustomLookAndFeelBI*> (&look), nullptr);
        }
    }

    // Knobs sharing a look share one object.
    EXPECT_EQ (&ed.getChildComponent (0)->getLookAndFeel(), &ed.getChildComponent (3)->getLookAndFeel());
    // Knob13 and knob14 share one look-and-feel object.
    EXPECT_EQ (&ed.getChildComponent (12)->getLookAndFeel(), &ed.getChildComponent (13)->getLookAndFeel());

    // Both boxes use the one preset look.
    auto& boxLook = ed.getChildComponent (17)->getLookAndFeel();
    // The preset box and the oversampling box use one `PresetLookAndFeel` object.
    EXPECT_NE (dynamic_cast<PresetLookAndFeel*> (&boxLook), nullptr);
    EXPECT_EQ (&ed.getChildComponent (31)->getLookAndFeel(), &boxLook);

    // In the order of children 18 to 21: save, delete, previous, next.
    const char* const buttonImages[] = { "btn_save_png", "btn_delete_png", "btn_left_png", "btn_right_png" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (child<RezuzOdidudoSimpleButton> (18 + i).buttonImage, resourceImage (buttonImages[i])) << i;

    // In the order of the switches, children 22 to 30.
    const char* const switchImages[] = { "Switch_png",
                                         "Switch_png",
                                         "Power_png",
                                         "Dorvik_40x40_band_png",
                                         "Dorvik_40x40_band_png",
                                         "Dorvik_40x40_band_png",
                                         "Dorvik_40x40_band_png",
                                         "Dorvik_40x40_band_png",
                                         "Dorvik_40x40_band_png" };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (child<Retrotogglebutton> (22 + i).buttonImage, resourceImage (switchImages[i])) << i;

    // No control carries a tip.
    for (int i = 0; i < numDesignChildren; ++i)
    {
        // Children that are not tooltip clients pass; any that are must have an empty tip.
        auto* client = dynamic_cast<juce::TooltipClient*> (ed.getChildComponent (i));
        EXPECT_TRUE (client == nullptr || client->getTooltip().isEmpty()) << i;
    }
}

TEST_F (EditorTest, TheOversamplingBoxListsTheChoicesOfOsWithIdsFromOne)
{
    openEditor();
    auto& box = child<juce::ComboBox> (31);

    // Four choices, one per value of `os`, with item id = index + 1.
    ASSERT_EQ (box.getNumItems(), 4);
    const char* const texts[] = { "off", "2x", "4x", "8x" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (box.getItemText (i), texts[i]);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }
}

TEST_F (EditorTest, PaintCoversTheWindowWithTheBackgroundStretchedToIt)
{
    auto& ed = openEditor();
    // The background resource, stretched from its full 1920 x 1080 onto the window.
    const auto background = resourceImage ("RovuroD3_Back_png");

    for (const auto size : { WindowSize { 1920, 1080 }, WindowSize { 960, 540 } })
    {
        SCOPED_TRACE (size.width);
        ed.setSize (size.width, size.height);

        // A cleared ARGB image, so only what `paint` draws is compared.
        juce::Image painted (juce::Image::ARGB, size.width, size.height, true);
        {
            juce::Graphics g (painted);
            // Calls the editor's own `paint` only; no children are drawn.
            ed.paint (g);
        }

        // The reference: the same background stretched over the whole window.
        const auto expected = renderImage (
            size.width, size.height,
            [&] (juce::Graphics& g) { g.drawImage (background, 0, 0, size.width, size.height, 0, 0, 1920, 1080); });

        // The stretched image alone, up to the framework's resampling of the last column, where
        // the scaled image is not quite opaque (alpha 253) and the fill beneath adds 1%.
        EXPECT_EQ (countDifferingPixels (painted, expected, 2), 0);
    }
}
