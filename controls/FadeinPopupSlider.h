#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider that, while the mouse is over it, shows its current value in a bubble to its right.
// The bubble fades in on entry and out on exit; for the time of a hover it is lent to the
// slider's top-level component, so it can lie outside the slider's own bounds.
class FadeinPopupSlider : public juce::Slider
{
public:
    FadeinPopupSlider();
    explicit FadeinPopupSlider (const juce::String& sliderName);
    FadeinPopupSlider (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBoxPosition);
    ~FadeinPopupSlider() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    // The value bubble: black body, dark-orange outline and text, always to the right.
    class NumberPopup : public juce::BubbleComponent, public juce::Slider::Listener
    {
    public:
        explicit NumberPopup (FadeinPopupSlider& owningSlider);
        ~NumberPopup() override;

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics& g, int width, int height) override;
        void sliderValueChanged (juce::Slider* slider) override;

        juce::ComponentAnimator animator;

    private:
        FadeinPopupSlider& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPopup)
    };

private:
    void initialisePopup();

    // Never a child of the slider itself; its parent is the top-level component while hovered.
    NumberPopup popup { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeinPopupSlider)
};
