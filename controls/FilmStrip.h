#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The frame rule shared by every film strip of the editor: frames stacked from top to bottom,
// each as wide as the image, frame height = image height / frame count (truncated).

// Frame shown for a proportion: the nearest of numFrames - 1 equal steps, formed in single
// precision, an exact half going to the even index, clamped to the strip; a NaN gives frame 0.
// Returns 0 when there are no frames.
int filmStripFrameIndex (float proportion, int numFrames) noexcept;

// Source rectangle of frame k: (0, k * frameHeight, image width, frameHeight).
juce::Rectangle<int> filmStripFrameArea (int imageWidth, int imageHeight, int numFrames, int frame) noexcept;

// Linear position of a value in [start, end], whatever skew the range has; 0 for an empty range.
float linearProportion (double value, double start, double end) noexcept;

// Draws the frame for the proportion scaled into area (aspect not kept). Draws nothing without a
// strip (null image or no frames) or when the frames are less than a pixel high.
void drawFilmStripFrame (juce::Graphics& g, const juce::Image& image, int numFrames, float proportion,
                         const juce::Rectangle<int>& area);

// An image holding every position of a control as equal frames, and its frame count.
struct FilmStrip
{
    juce::Image image; // shared pixel data; null until set
    int numFrames = 0; // 0 means there is no strip

    void setImage (juce::Image newImage, int newNumFrames);
    int getNumFrames() const noexcept { return numFrames; }
    void drawAtProportion (float proportion, juce::Graphics& g, const juce::Rectangle<int>& area) const;
};
