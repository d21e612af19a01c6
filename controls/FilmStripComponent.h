#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Level film strip: shows the frame for a level read through a pointer (the level itself is
// the proportion), at a fixed opacity. Once given a strip it repaints 30 times a second.
// The level may be written by the audio thread; it is read with one relaxed atomic load per
// paint. The pointer is not checked: it must stay valid for the component's whole life.
class FilmStripComponent : public juce::Component, private juce::Timer
{
public:
    FilmStripComponent (const float* source, float opacity);
    FilmStripComponent (const std::atomic<float>* source, float opacity);
    ~FilmStripComponent() override;

    // Stores the strip and (re)starts the 33 ms repaint timer.
    void setFilmStrip (juce::Image filmStrip, int numFrames);

    void paint (juce::Graphics& g) override;

    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

private:
    void timerCallback() override;
    float readLevel() const noexcept;

    const float* plainSource = nullptr;
    const std::atomic<float>* atomicSource = nullptr;
    juce::Image filmStrip;
    int numFrames = 0;
    const float opacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripComponent)
};
