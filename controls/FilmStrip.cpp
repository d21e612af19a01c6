/*
 * Draws one frame of a film strip, an image whose frames are stacked vertically at equal heights.
 * A value becomes a proportion of its range, the proportion a frame index, the index a source
 * rectangle, and that rectangle is scaled into the target area. FilmStrip keeps an image and frame
 * count for this chain.
 */
#include "controls/FilmStrip.h"

#include <cmath>

int filmStripFrameIndex (float proportion, int numFrames) noexcept
{
    if (numFrames <= 0)
        return 0;

    const auto last = numFrames - 1;
    const auto t = (float) last * proportion;

    // A NaN proportion makes t NaN, which no clamp would catch, so it falls back to frame 0.
    if (std::isnan (t))
        return 0;

    // Clamped before rounding: roundToInt wraps for values beyond the int range, which would
    // turn a huge proportion into an arbitrary frame instead of the last one.
    return juce::jlimit (0, last, juce::roundToInt (juce::jlimit (0.0f, (float) last, t)));
}

juce::Rectangle<int> filmStripFrameArea (int imageWidth, int imageHeight, int numFrames, int frame) noexcept
{
    if (numFrames <= 0)
        return {};

    // Integer division drops leftover rows: a 100-high image of 3 frames gives 33-high frames,
    // with frame 2 at y 66.
    const auto frameHeight = imageHeight / numFrames;
    return { 0, frame * frameHeight, imageWidth, frameHeight };
}

float linearProportion (double value, double start, double end) noexcept
{
    // An empty range would divide by zero, so it maps to the first frame.
    if (end == start)
        return 0.0f;

    return (float) ((value - start) / (end - start));
}

void drawFilmStripFrame (juce::Graphics& g, const juce::Image& image, int numFrames, float proportion,
                         const juce::Rectangle<int>& area)
{
    if (numFrames <= 0 || ! image.isValid())
        return;

    const auto source = filmStripFrameArea (image.getWidth(), image.getHeight(), numFrames,
                                            filmStripFrameIndex (proportion, numFrames));

    if (source.isEmpty() || area.isEmpty())
        return;

    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), source.getX(), source.getY(),
                 source.getWidth(), source.getHeight(), false);
}

void FilmStrip::setImage (juce::Image newImage, int newNumFrames)
{
    image = std::move (newImage);
    numFrames = newNumFrames;
}

void FilmStrip::drawAtProportion (float proportion, juce::Graphics& g, const juce::Rectangle<int>& area) const
{
    drawFilmStripFrame (g, image, numFrames, proportion, area);
}
