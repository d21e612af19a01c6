#pragma once

#include <juce_graphics/juce_graphics.h>

// Size, placement, timing and colours of the value bubble that a FadeinPopupSlider shows.
// With only the right side allowed, the bubble component is the content plus
// distanceFromTarget on every side; its body sits distanceFromTarget - arrowLength to the right
// of the slider, centred on the slider's vertical middle.
namespace ValueBubbleRules
{
    constexpr int contentWidth = 50;
    constexpr int contentHeight = 20;
    constexpr int distanceFromTarget = 15;
    constexpr int arrowLength = 10;
    constexpr int fadeMilliseconds = 200;

    inline const juce::Colour body { 0xff000000u };           // juce::Colours::black
    inline const juce::Colour outlineAndText { 0xffff8c00u }; // juce::Colours::darkorange
}
