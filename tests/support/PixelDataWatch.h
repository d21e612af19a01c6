#pragma once

#include <juce_graphics/juce_graphics.h>

// Tells whether the pixel data of an image has been freed, without holding on to it, and whether
// another image shares that same pixel data.
class PixelDataWatch : private juce::ImagePixelData::Listener
{
public:
    explicit PixelDataWatch (const juce::Image& image) : pixelData (image.getPixelData())
    {
        if (pixelData != nullptr)
            pixelData->listeners.add (this);
    }

    ~PixelDataWatch() override
    {
        if (pixelData != nullptr && ! freed)
            pixelData->listeners.remove (this);
    }

    bool wasFreed() const noexcept { return freed; }

    bool isSharedBy (const juce::Image& image) const noexcept
    {
        return pixelData != nullptr && ! freed && image.getPixelData() == pixelData;
    }

private:
    void imageDataChanged (juce::ImagePixelData*) override {}
    void imageDataBeingDeleted (juce::ImagePixelData*) override { freed = true; }

    juce::ImagePixelData* const pixelData;
    bool freed = false;

    JUCE_DECLARE_NON_COPYABLE (PixelDataWatch)
};
