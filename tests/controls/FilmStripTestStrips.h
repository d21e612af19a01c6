#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small film strips made in code: every frame is one solid opaque colour that encodes its index
// in steps of 16 per channel, so a pixel read back names the frame drawn even after blending
// at a reduced opacity.
namespace teststrips
{
    inline juce::Colour frameColour (int frame)
    {
        return juce::Colour ((juce::uint8) ((frame % 16) * 16 + 8), (juce::uint8) ((frame / 16) * 16 + 8),
                             (juce::uint8) 0xf8);
    }

    constexpr int nothingDrawn = -1;

    // Frame index read back from a pixel, or nothingDrawn where the pixel is transparent.
    inline int frameAt (const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt (x, y);

        if (c.getAlpha() < 16)
            return nothingDrawn;

        return c.getRed() / 16 + 16 * (c.getGreen() / 16);
    }

    // numFrames frames of width x frameHeight; extraRows rows of white are added at the bottom.
    inline juce::Image makeStrip (int width, int frameHeight, int numFrames, int extraRows = 0)
    {
        juce::Image strip (juce::Image::ARGB, width, frameHeight * numFrames + extraRows, true);
        juce::Graphics g (strip);

        for (int k = 0; k < numFrames; ++k)
        {
            g.setColour (frameColour (k));
            g.fillRect (0, k * frameHeight, width, frameHeight);
        }

        if (extraRows > 0)
        {
            g.setColour (juce::Colours::white);
            g.fillRect (0, frameHeight * numFrames, width, extraRows);
        }

        return strip;
    }

    inline juce::Image blankCanvas (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    // Bounds of every pixel that is not fully transparent; empty when nothing was drawn.
    inline juce::Rectangle<int> drawnBounds (const juce::Image& image)
    {
        juce::Rectangle<int> bounds;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

        return bounds;
    }

    // The one frame shown over the whole of area, or nothingDrawn if it is blank; a mix of
    // frames (or blank and drawn pixels) inside the area gives -2.
    inline int uniformFrameIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        const auto first = frameAt (image, area.getX(), area.getY());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (frameAt (image, x, y) != first)
                    return -2;

        return first;
    }

    inline juce::Image snapshot (juce::Component& c)
    {
        auto image = blankCanvas (c.getWidth(), c.getHeight());
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    // A rotary knob drawn by the given look-and-feel at size x size.
    inline juce::Image paintKnob (juce::LookAndFeel& lookAndFeel, juce::NormalisableRange<double> range, double value,
                                  int size)
    {
        juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&lookAndFeel);
        knob.setNormalisableRange (range);
        knob.setValue (value, juce::dontSendNotification);
        knob.setSize (size, size);

        auto image = snapshot (knob);
        knob.setLookAndFeel (nullptr);
        return image;
    }
}
