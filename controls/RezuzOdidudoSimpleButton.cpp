/*
 * Paints a momentary button from its two-frame image. The down state picks the lower frame, which
 * is stretched into the upper half of the bounds. hitTest limits clicks to that same half, so
 * where the button is drawn and where it reacts match.
 */
#include "controls/RezuzOdidudoSimpleButton.h"

#include "controls/ImageButtonFrames.h"

RezuzOdidudoSimpleButton::RezuzOdidudoSimpleButton (const juce::String& buttonName) : juce::Button (buttonName) {}

RezuzOdidudoSimpleButton::~RezuzOdidudoSimpleButton() = default;

void RezuzOdidudoSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto source = ImageButtonFrames::sourceFrame (buttonImage, shouldDrawButtonAsDown);
    const auto destination = ImageButtonFrames::pushButtonFrameArea (getLocalBounds());

    // A missing or one-row image has no frame to show; drawing it would scale by 1 / 0.
    if (source.isEmpty() || destination.isEmpty())
        return;

    g.drawImage (buttonImage, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight(), false);
}

bool RezuzOdidudoSimpleButton::hitTest (int x, int y)
{
    // Example: with bounds of 56 x 112, only points with y below 56 can be hits, and the base test
    // still applies inside that half.
    return ImageButtonFrames::pushButtonFrameArea (getLocalBounds()).contains (x, y) && juce::Button::hitTest (x, y);
}
