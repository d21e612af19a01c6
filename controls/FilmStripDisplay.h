#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows the frame of a film strip that belongs to a shared value mapped through a range, and
// repaints whenever that value changes. The owner binds it after construction: assign range,
// then make value refer to the shared value (which notifies at once, so it repaints).
class FilmStripDisplay : public juce::Component, public juce::Value::Listener
{
public:
    FilmStripDisplay (juce::Image filmStrip, int numFrames);
    ~FilmStripDisplay() override;

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value& changedValue) override;

    juce::Value value;
    juce::NormalisableRange<float> range;

private:
    juce::Image filmStrip;
    int numFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripDisplay)
};

// Proportion of the display's value in its range, clamped to 0..1 with the range's skew
// honoured; a value that is not a number, or an empty range, gives 0.
float filmStripDisplayProportion (float value, const juce::NormalisableRange<float>& range);
