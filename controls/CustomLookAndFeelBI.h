#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Rotary knob whose lit arc grows from the top centre to the left or to the right.
// Everything besides the knob itself is the base's.
class CustomLookAndFeelBI : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeelBI();
    ~CustomLookAndFeelBI() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // The knob strip, loaded by the constructor; null if the resource does not decode.
    juce::Image knobStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelBI)
};
