#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/FilmStrip.h"

// Draws a slider, linear or rotary, as the frame of its film strip that matches the slider's
// value. The slider layout is the base's, so a horizontal fader is drawn inset at both ends.
class FilmStripLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FilmStripLookAndFeel() = default;
    ~FilmStripLookAndFeel() override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // Set once by the owner before the first slider that uses it is painted.
    FilmStrip filmStrip;

private:
    void drawSliderFrame (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripLookAndFeel)
};
