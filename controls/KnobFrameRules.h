#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// Frame rules of the 64 x 64 knob strips. Unlike the film-strip rule (nearest of n - 1 steps)
// these take the ceiling of the value's linear position times 128 (130-frame bidirectional
// strip) or times 58 (60-frame plain and reversed strips).

constexpr int bidirectionalKnobFrameCount = 130;
constexpr int plainKnobFrameCount = 60;

// The value's linear position in [minimum, maximum], ignoring any skew of the slider's range.
// Held to 0..1 so the frame always lies inside the strip; an empty range counts as its start.
inline double knobLinearPosition (double value, double minimum, double maximum) noexcept
{
    const auto p = (value - minimum) / (maximum - minimum);

    if (! std::isfinite (p))
        return 0.0;

    return juce::jlimit (0.0, 1.0, p);
}

// Frames 0..64 light the left half from the top centre (64 at the range start), frames 65..128
// the right half; the middle of the range shows frame 0 and frame 129 is never reached.
inline int bidirectionalKnobFrame (double value, double minimum, double maximum) noexcept
{
    const auto m = (int) std::ceil (128.0 * knobLinearPosition (value, minimum, maximum));
    return m >= 65 ? m : 64 - m;
}

// Frame 0 only at the range start, 58 at its end; frame 59 is never reached.
inline int plainKnobFrame (double value, double minimum, double maximum) noexcept
{
    return (int) std::ceil (58.0 * knobLinearPosition (value, minimum, maximum));
}

// Source rectangle of a frame; the product is formed before the division.
inline juce::Rectangle<int> knobFrameArea (int imageWidth, int imageHeight, int frameCount, int frame) noexcept
{
    return { 0, (frame * imageHeight) / frameCount, imageWidth, imageHeight / frameCount };
}

// Draws the frame scaled into (0, 0, width, height) of the slider, whatever its drawing area's origin.
inline void drawKnobFrame (juce::Graphics& g, const juce::Image& strip, int frameCount, int frame, int width,
                           int height)
{
    if (! strip.isValid())
        return;

    const auto source = knobFrameArea (strip.getWidth(), strip.getHeight(), frameCount, frame);

    if (source.isEmpty())
        return;

    g.drawImage (strip, 0, 0, width, height, source.getX(), source.getY(), source.getWidth(), source.getHeight(),
                 false);
}
