/*
 * Paints a toggle from its two-frame image. The toggle state picks the lower frame, which is drawn
 * unscaled at the top-left; a null or one-row image draws nothing. For a 94 x 106 image each frame
 * is 94 x 53.
 */
#include "controls/Retrotogglebutton.h"

#include "controls/ImageButtonFrames.h"

Retrotogglebutton::Retrotogglebutton (const juce::String& buttonName) : juce::ToggleButton (buttonName) {}

Retrotogglebutton::~Retrotogglebutton() = default;

void Retrotogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    // Hover and press change nothing: only a completed toggle flips the frame.
    const auto source = ImageButtonFrames::sourceFrame (buttonImage, getToggleState());

    if (source.isEmpty())
        return;

    g.drawImage (buttonImage, 0, 0, source.getWidth(), source.getHeight(), source.getX(), source.getY(),
                 source.getWidth(), source.getHeight(), false);
}
