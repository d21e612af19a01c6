/*
 * Draws each rotary slider as one frame of the bidirectional knob strip. The constructor fetches
 * the strip once from the shared ArtworkStore, so building this look again reuses the decoded
 * image.
 */
#include "controls/CustomLookAndFeelBI.h"

#include "BinaryData.h"
#include "controls/ArtworkStore.h"
#include "controls/KnobFrameRules.h"

CustomLookAndFeelBI::CustomLookAndFeelBI()
{
    knobStrip =
        ArtworkStore::getInstance()->get (BinaryData::knob_bidirectional_png, BinaryData::knob_bidirectional_pngSize);
}

CustomLookAndFeelBI::~CustomLookAndFeelBI() = default;

void CustomLookAndFeelBI::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                            juce::Slider& slider)
{
    // A strip that did not decode leaves the knob undrawn instead of drawing from a null image.
    if (! knobStrip.isValid())
        return;

    // The linear position, not the skewed one the slider passes, chooses the frame.
    const auto frame = bidirectionalKnobFrame (slider.getValue(), slider.getMinimum(), slider.getMaximum());
    // The x and y arguments go unused, so the frame is placed from width and height alone.
    drawKnobFrame (g, knobStrip, bidirectionalKnobFrameCount, frame, width, height);
}
