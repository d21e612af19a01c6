/*
 * Supplies the look for the combo boxes and the menus they open. The constructor turns the
 * embedded font bytes into one typeface and makes the box outline and fill transparent, so the box
 * shows only its text and arrow. Menu items are placed by the layout rules, then filled, ticked,
 * given a sub-menu arrow and labelled in the embedded font. cornerSize stays 0, so the rounded
 * fills come out as plain rectangles.
 */
#include "controls/PresetLookAndFeel.h"

#include "BinaryData.h"
#include "controls/PresetLookAndFeelRules.h"

PresetLookAndFeel::PresetLookAndFeel() :
    embeddedTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf,
                                                               (size_t) BinaryData::VogieSemiBoldExpanded_ttfSize))
{
    setColour (juce::ComboBox::outlineColourId, PresetMenuRules::transparent);
    setColour (juce::ComboBox::backgroundColourId, PresetMenuRules::transparent);
    setColour (juce::PopupMenu::backgroundColourId, PresetMenuRules::menuWindowColour);
}

PresetLookAndFeel::~PresetLookAndFeel() = default;

juce::Font PresetLookAndFeel::makeEmbeddedFont() const
{
    return juce::Font (embeddedTypeface);
}

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (PresetMenuRules::menuBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
}

void PresetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The combo-box menus drawn with this look hold no separators; should one appear, the
    // base draws it.
    if (isSeparator)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                           shortcutKeyText, icon, textColour);
        return;
    }

    const auto arrowHeight = hasSubMenu ? 0.6f * getPopupMenuFont().getAscent() : 0.0f;
    // For a 200-pixel-wide item the side inset is min(5, 200 / 20) = 5; for a 60-pixel-wide one it
    // is 3.
    const auto layout = PresetMenuRules::layoutItem (area, hasSubMenu, arrowHeight);

    if (isHighlighted && isActive)
    {
        g.setColour (PresetMenuRules::highlightFill);
        g.fillRoundedRectangle (layout.highlight.toFloat(), cornerSize);
        // The highlighted text colour comes from the base colour scheme, not from the rules.
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // Disabled entries are deliberately not dimmed.
        g.setColour (PresetMenuRules::itemText);
    }

    g.setFont (makeEmbeddedFont().withHeight (PresetMenuRules::menuFontHeight));

    if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // Scaled to fit tickArea with its proportions kept, in the colour chosen above.
        g.fillPath (tick, tick.getTransformToScaleToFit (layout.tickArea, true));
    }

    if (layout.hasArrow)
    {
        juce::Path arrow;
        arrow.startNewSubPath (layout.arrowTop);
        arrow.lineTo (layout.arrowTip);
        arrow.lineTo (layout.arrowBottom);
        // Drawn as an open chevron in the current text colour, two pixels wide.
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    // Only one line is drawn, so long names are squashed or cut. The shortcut text, icon and text
    // colour passed in are not drawn.
    g.drawFittedText (text, layout.text, juce::Justification::centredLeft, 1);
}

juce::Font PresetLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeEmbeddedFont().withHeight (PresetMenuRules::comboBoxFontHeight);
}

// Example: a box at screen position (100, 200), 390 x 70 in size, opens its menu against (150,
// 200, 500, 70), and the menu is at least 800 wide.
juce::PopupMenu::Options PresetLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // No target component: the menu is placed against the screen strip alone, so it keeps its
    // size when the editor is scaled.
    return juce::PopupMenu::Options()
        .withMinimumWidth (PresetMenuRules::minimumMenuWidth)
        .withTargetScreenArea (PresetMenuRules::menuTargetArea (box.getScreenBounds()));
}
