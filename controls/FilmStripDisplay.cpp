/*
 * Maps a shared value through a range to a film-strip frame. The listener registered in the
 * constructor hears every change of value, including the one referTo sends when the owner binds
 * it. Each change only asks for a repaint, and paint works out the proportion anew from the
 * value's current content.
 */
#include "controls/FilmStripDisplay.h"

#include "controls/FilmStrip.h"

#include <cmath>

float filmStripDisplayProportion (float value, const juce::NormalisableRange<float>& range)
{
    // A reversed range or a NaN range end also fails this test.
    if (std::isnan (value) || ! (range.end > range.start))
        return 0.0f;

    // Held inside the range first: the range's own conversion asserts on values outside it.
    return range.convertTo0to1 (juce::jlimit (range.start, range.end, value));
}

FilmStripDisplay::FilmStripDisplay (juce::Image filmStripToUse, int numFramesToUse) :
    filmStrip (std::move (filmStripToUse)),
    numFrames (numFramesToUse)
{
    value.addListener (this);
}

FilmStripDisplay::~FilmStripDisplay()
{
    value.removeListener (this);
}

void FilmStripDisplay::paint (juce::Graphics& g)
{
    const auto proportion = filmStripDisplayProportion ((float) value.getValue(), range);
    drawFilmStripFrame (g, filmStrip, numFrames, proportion, getLocalBounds());
}

void FilmStripDisplay::valueChanged (juce::Value&)
{
    repaint();
}
