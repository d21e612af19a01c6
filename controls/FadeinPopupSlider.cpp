#include "controls/FadeinPopupSlider.h"

#include "controls/FadeinPopupSliderRules.h"

FadeinPopupSlider::FadeinPopupSlider()
{
    initialisePopup();
}

FadeinPopupSlider::FadeinPopupSlider (const juce::String& sliderName) : juce::Slider (sliderName)
{
    initialisePopup();
}

FadeinPopupSlider::FadeinPopupSlider (juce::Slider::SliderStyle style,
                                      juce::Slider::TextEntryBoxPosition textBoxPosition) :
    juce::Slider (style, textBoxPosition)
{
    initialisePopup();
}

FadeinPopupSlider::~FadeinPopupSlider() = default;

void FadeinPopupSlider::initialisePopup()
{
    popup.setColour (juce::BubbleComponent::backgroundColourId, ValueBubbleRules::body);
    popup.setColour (juce::BubbleComponent::outlineColourId, ValueBubbleRules::outlineAndText);
    popup.setAllowedPlacement (juce::BubbleComponent::right);
    addListener (&popup);
}

// The slider's own enter and exit handling only serves its built-in hover pop-up, which is
// never enabled here, so neither is passed on.
void FadeinPopupSlider::mouseEnter (const juce::MouseEvent&)
{
    auto* top = getTopLevelComponent();
    top->addChildComponent (popup, -1);
    popup.setPosition (this, ValueBubbleRules::distanceFromTarget, ValueBubbleRules::arrowLength);
    popup.animator.fadeIn (&popup, ValueBubbleRules::fadeMilliseconds);
}

void FadeinPopupSlider::mouseExit (const juce::MouseEvent&)
{
    // A snapshot of the bubble takes its place and fades; the bubble itself leaves at once.
    popup.animator.fadeOut (&popup, ValueBubbleRules::fadeMilliseconds);
    getTopLevelComponent()->removeChildComponent (&popup);
}

//==============================================================================
FadeinPopupSlider::NumberPopup::NumberPopup (FadeinPopupSlider& owningSlider) : owner (owningSlider) {}

FadeinPopupSlider::NumberPopup::~NumberPopup()
{
    // The owner's slider part still exists here, since the bubble is one of its members.
    owner.removeListener (this);
}

void FadeinPopupSlider::NumberPopup::getContentSize (int& width, int& height)
{
    width = ValueBubbleRules::contentWidth;
    height = ValueBubbleRules::contentHeight;
}

void FadeinPopupSlider::NumberPopup::paintContent (juce::Graphics& g, int width, int height)
{
    const auto text = owner.getTextFromValue (owner.getValue());
    g.setColour (ValueBubbleRules::outlineAndText);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.0f);
}

void FadeinPopupSlider::NumberPopup::sliderValueChanged (juce::Slider*)
{
    repaint();
}
