#include "controls/RezuzOdidudoSimpleButton.h"

#include "controls/ImageButtonFrames.h"

RezuzOdidudoSimpleButton::RezuzOdidudoSimpleButton (const juce::String& buttonName) : juce::Button (buttonName) {}

RezuzOdidudoSimpleButton::~RezuzOdidudoSimpleButton() = default;

void RezuzOdidudoSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto source = ImageButtonFrames::sourceFrame (buttonImage, shouldDrawButtonAsDown);
    const auto destHeight = getHeight() / 2;

    // A missing or one-row image has no frame to show; drawing it would scale by 1 / 0.
    if (source.isEmpty() || destHeight <= 0)
        return;

    g.drawImage (buttonImage, 0, 0, getWidth(), destHeight, source.getX(), source.getY(), source.getWidth(),
                 source.getHeight(), false);
}
