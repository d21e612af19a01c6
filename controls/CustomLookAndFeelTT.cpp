#include "controls/CustomLookAndFeelTT.h"

#include "controls/CustomLookAndFeelTTRules.h"

CustomLookAndFeelTT::CustomLookAndFeelTT() = default;

CustomLookAndFeelTT::~CustomLookAndFeelTT() = default;

juce::Rectangle<int> CustomLookAndFeelTT::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int>)
{
    // The parent area is ignored on purpose: the box keeps its offset from the pointer even
    // where that takes it off the screen.
    const juce::Font font (TooltipRules::measuringFontHeight);
    const auto textWidth = font.getStringWidth (tipText);
    auto wrappedHeight = 0;

    if (TooltipRules::needsWrapping (textWidth))
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::centredLeft);
        s.append (tipText, font, TooltipRules::text);

        juce::TextLayout layout;
        layout.createLayout (s, TooltipRules::wrapWidth);
        wrappedHeight = (int) layout.getHeight();
    }

    return TooltipRules::boxBounds (screenPos, textWidth, wrappedHeight);
}

void CustomLookAndFeelTT::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Font font (TooltipRules::drawingFontHeight);

    g.fillAll (TooltipRules::fill);

    g.setColour (TooltipRules::outline);
    g.drawRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), TooltipRules::outlineCornerSize,
                            TooltipRules::outlineThickness);

    // Drawn larger than it was measured and on one line: squeezed to fit, or shortened.
    g.setColour (TooltipRules::text);
    g.setFont (font);
    g.drawFittedText (text, TooltipRules::textArea (width, height), juce::Justification::centredLeft, 1, 0.0f);
}
