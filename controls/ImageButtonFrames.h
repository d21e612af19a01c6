#pragma once

#include <juce_graphics/juce_graphics.h>

// The image buttons hold two frames of equal height stacked vertically: the upper one for the
// normal (or off) state, the lower one for the pressed (or on) state. In an image of odd height
// the last row belongs to neither frame.
namespace ImageButtonFrames
{
    inline int frameHeight (const juce::Image& image)
    {
        return image.isValid() ? image.getHeight() / 2 : 0;
    }

    inline juce::Rectangle<int> sourceFrame (const juce::Image& image, bool lowerFrame)
    {
        const auto fh = frameHeight (image);
        return { 0, lowerFrame ? fh : 0, image.getWidth(), fh };
    }

    // Where a push button shows its frame: stretched over the upper half of its bounds. The
    // lower half is left undrawn, and so takes no clicks either.
    inline juce::Rectangle<int> pushButtonFrameArea (juce::Rectangle<int> bounds)
    {
        return bounds.withHeight (bounds.getHeight() / 2);
    }
}
