/*
 * Polls two level pairs at 30 Hz from construction on and sets each pair's clip indicator from
 * both of its levels. The four strips built here point at element 0 or 1 of each pair.
 */
#include "controls/MeterComponent.h"

MeterComponent::MeterComponent (const std::atomic<float>* left, const std::atomic<float>* right) :
    leftLevels (left),
    rightLevels (right),
    strips { { left + 0, 0.5f }, { right + 0, 0.5f }, { left + 1, 1.0f }, { right + 1, 1.0f } }
{
    startTimerHz (30);
}

MeterComponent::~MeterComponent()
{
    stopTimer();
}

void MeterComponent::resized() {}

void MeterComponent::timerCallback()
{
    const auto pairClips = [] (const std::atomic<float>* pair) {
        // For example, a pair holding 0.9 and 1.02 shows its indicator, while 1.0 and 1.0 hides
        // it.
        return levelPairIsClipping (pair[0].load (std::memory_order_relaxed), pair[1].load (std::memory_order_relaxed));
    };

    // Set on every tick; the framework ignores an unchanged flag.
    leftClip.setVisible (pairClips (leftLevels));
    rightClip.setVisible (pairClips (rightLevels));
}
