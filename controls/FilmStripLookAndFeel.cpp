#include "controls/FilmStripLookAndFeel.h"

FilmStripLookAndFeel::~FilmStripLookAndFeel() = default;

void FilmStripLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                             float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    drawSliderFrame (g, x, y, width, height, slider);
}

void FilmStripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                             float, juce::Slider& slider)
{
    drawSliderFrame (g, x, y, width, height, slider);
}

void FilmStripLookAndFeel::drawSliderFrame (juce::Graphics& g, int x, int y, int width, int height,
                                            juce::Slider& slider)
{
    if (filmStrip.getNumFrames() == 0)
        return;

    // The frame follows the value's linear position in the range: the framework's position
    // argument follows the skew (rotary) or is a pixel position (linear), so it is not used.
    const auto range = slider.getRange();
    const auto proportion = linearProportion (slider.getValue(), range.getStart(), range.getEnd());

    filmStrip.drawAtProportion (proportion, g, { x, y, width, height });
}
