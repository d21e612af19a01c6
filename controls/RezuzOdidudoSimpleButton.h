#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A push button drawn from a two-frame image: the upper frame at rest, the lower one while
// held down, stretched into the upper half of the button's bounds. Only that half takes
// clicks: the blank below it is not seen as part of the button.
class RezuzOdidudoSimpleButton : public juce::Button
{
public:
    RezuzOdidudoSimpleButton (const juce::String& buttonName);
    ~RezuzOdidudoSimpleButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    bool hitTest (int x, int y) override;

    // Assigned by the owner before the first paint; the pixels are shared, not copied.
    juce::Image buttonImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RezuzOdidudoSimpleButton)
};
