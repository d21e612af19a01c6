/*
 * Draws each rotary slider as one frame of the plain knob strip, which comes from the ArtworkStore
 * and is shared with any other holder of the same resource.
 */
#include "controls/CustomLookAndFeelKn.h"

#include "BinaryData.h"
#include "controls/ArtworkStore.h"
#include "controls/KnobFrameRules.h"

CustomLookAndFeelKn::CustomLookAndFeelKn()
{
    knobStrip = ArtworkStore::getInstance()->get (BinaryData::knob_png, BinaryData::knob_pngSize);
}

CustomLookAndFeelKn::~CustomLookAndFeelKn() = default;

void CustomLookAndFeelKn::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                            juce::Slider& slider)
{
    // With a null strip the slider paints nothing of the knob.
    if (! knobStrip.isValid())
        return;

    // The linear position, not the skewed one the slider passes, chooses the frame.
    const auto frame = plainKnobFrame (slider.getValue(), slider.getMinimum(), slider.getMaximum());
    // Only width and height place the frame; the x and y parameters are ignored.
    drawKnobFrame (g, knobStrip, plainKnobFrameCount, frame, width, height);
}
