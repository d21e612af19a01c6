#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Colours, sizes and item geometry of the preset menu look-and-feel, kept apart from the
// drawing so they can be checked on their own.
namespace PresetMenuRules
{
    inline const juce::Colour transparent { 0x00000000u };
    inline const juce::Colour menuWindowColour { 0xff3e4042u };
    inline const juce::Colour menuBackground { 0xff706145u };
    inline const juce::Colour highlightFill { 0xff3c3325u };
    inline const juce::Colour itemText { 0xffffffffu };

    constexpr float menuFontHeight = 14.0f;
    constexpr float comboBoxFontHeight = 30.0f;
    constexpr int minimumMenuWidth = 800;

    // The menu opens in this strip of the screen, beside the box's left part, whatever the
    // mouse position.
    constexpr int targetOffsetX = 50;
    constexpr int targetWidth = 500;

    constexpr int maxSideInset = 5;
    constexpr int tickColumnWidth = 15;
    constexpr int textRightGap = 3;

    struct ItemLayout
    {
        juce::Rectangle<int> highlight; // filled when the item is highlighted and active
        juce::Rectangle<int> tickColumn;
        juce::Rectangle<float> tickArea; // the tick is scaled into this, proportions kept
        bool hasArrow = false;
        juce::Point<float> arrowTop, arrowTip, arrowBottom;
        juce::Rectangle<int> text;
    };

    // Where the parts of one menu item go. arrowHeight is 0.6 times the ascent of the
    // look-and-feel's popup-menu font; it is read only for an item with a sub-menu.
    inline ItemLayout layoutItem (juce::Rectangle<int> area, bool hasSubMenu, float arrowHeight)
    {
        ItemLayout layout;

        auto r = area.reduced (1);
        layout.highlight = r;

        const auto inset = juce::jmin (maxSideInset, area.getWidth() / 20);
        r.reduce (inset, 0);

        layout.tickColumn = r.removeFromLeft (tickColumnWidth);
        const auto column = layout.tickColumn.toFloat();
        layout.tickArea = column.reduced (column.getWidth() / 5.0f, 0.0f);

        if (hasSubMenu)
        {
            layout.hasArrow = true;
            const auto x = (float) r.removeFromRight ((int) arrowHeight).getX();
            const auto cy = (float) (r.getY() + r.getHeight() / 2);
            layout.arrowTop = { x, cy - arrowHeight * 0.5f };
            layout.arrowTip = { x + arrowHeight * 0.6f, cy };
            layout.arrowBottom = { x, cy + arrowHeight * 0.5f };
        }

        r.removeFromRight (textRightGap);
        layout.text = r;
        return layout;
    }

    inline juce::Rectangle<int> menuTargetArea (juce::Rectangle<int> boxScreenBounds)
    {
        return { boxScreenBounds.getX() + targetOffsetX, boxScreenBounds.getY(), targetWidth,
                 boxScreenBounds.getHeight() };
    }
}
