#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn from a two-frame image, off above and on below, at the frame's natural
// size at the top-left corner whatever the bounds. A click flips the toggle state.
class Retrotogglebutton : public juce::ToggleButton
{
public:
    Retrotogglebutton (const juce::String& buttonName);
    ~Retrotogglebutton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Assigned by the owner before the first paint; the pixels are shared, not copied.
    juce::Image buttonImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Retrotogglebutton)
};
