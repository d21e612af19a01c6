#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "controls/FilmStripComponent.h"

// A level counts as clipping only when it is strictly above full scale; 1.0 itself does not,
// and neither does a level that is not a number.
inline bool levelIsClipping (float level) noexcept
{
    return level > 1.0f;
}

inline bool levelPairIsClipping (float first, float second) noexcept
{
    return levelIsClipping (first) || levelIsClipping (second);
}

// Watches two level pairs and, 30 times a second, shows or hides one clip indicator per pair.
// It also holds four level film strips on those levels. Its members are not its children and
// get no bounds, images or strips from it. The pairs are read with relaxed atomic loads and
// are not checked: both must stay valid for the meter's whole life.
class MeterComponent : public juce::Component, private juce::Timer
{
public:
    MeterComponent (const std::atomic<float>* leftLevels, const std::atomic<float>* rightLevels);
    ~MeterComponent() override;

    void resized() override;

    const juce::ImageComponent& getLeftClip() const noexcept { return leftClip; }
    const juce::ImageComponent& getRightClip() const noexcept { return rightClip; }

    // The level film strips in order: left[0] and right[0] at opacity 0.5, left[1] and right[1] at 1.0.
    FilmStripComponent& getStrip (int index) noexcept { return strips[index]; }

    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

private:
    void timerCallback() override;

    const std::atomic<float>* leftLevels;
    const std::atomic<float>* rightLevels;
    juce::ImageComponent leftClip;
    juce::ImageComponent rightClip;
    FilmStripComponent strips[4];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
