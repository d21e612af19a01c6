#pragma once

#include <juce_graphics/juce_graphics.h>

// Size, place and style of a tooltip box. Tips are measured with the 20-high font, as one line
// or, when wide, as a block wrapped at 255; the box sits below and to the left of the pointer.
namespace TooltipRules
{
    constexpr float measuringFontHeight = 20.0f;
    constexpr float drawingFontHeight = 25.0f;
    constexpr int oneLineWidthLimit = 255;
    constexpr float wrapWidth = 255.0f;
    constexpr int margin = 20;
    constexpr int longTipWidth = 275;
    constexpr int maxTextHeight = 180;
    constexpr int offsetLeft = 50;
    constexpr int offsetDown = 50;

    inline const juce::Colour fill = juce::Colours::black.withAlpha (0.9f);
    inline const juce::Colour outline = juce::Colours::white.withAlpha (0.3f);
    inline const juce::Colour text = juce::Colours::white;
    constexpr float outlineCornerSize = 5.0f;
    constexpr float outlineThickness = 1.0f;

    inline bool needsWrapping (int textWidth)
    {
        return textWidth >= oneLineWidthLimit;
    }

    // textWidth is the one-line width at the measuring font; wrappedTextHeight, the height of
    // the text wrapped at wrapWidth, is read only for a tip that needs wrapping.
    inline juce::Rectangle<int> boxBounds (juce::Point<int> mouse, int textWidth, int wrappedTextHeight)
    {
        int width, height;

        if (! needsWrapping (textWidth))
        {
            width = textWidth + margin;
            height = (int) (measuringFontHeight + (float) margin);
        }
        else
        {
            width = longTipWidth;
            height = wrappedTextHeight < maxTextHeight ? wrappedTextHeight + margin : maxTextHeight + margin;
        }

        return { mouse.x - offsetLeft, mouse.y + offsetDown, width, height };
    }

    inline juce::Rectangle<int> textArea (int width, int height)
    {
        return { 5, 2, width - 10, height - 4 };
    }
}
