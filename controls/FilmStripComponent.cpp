/*
 * Shows one film-strip frame chosen by a level read from either a plain float or an atomic float.
 * Each constructor sets just one of the two source pointers, and readLevel prefers the atomic one.
 * Nothing repaints on a schedule until setFilmStrip starts the timer, whose ticks only call
 * repaint; paint then reads the level afresh.
 */
#include "controls/FilmStripComponent.h"

#include "controls/FilmStrip.h"

FilmStripComponent::FilmStripComponent (const float* source, float opacityToUse) :
    plainSource (source),
    opacity (opacityToUse)
{
}

FilmStripComponent::FilmStripComponent (const std::atomic<float>* source, float opacityToUse) :
    atomicSource (source),
    opacity (opacityToUse)
{
}

FilmStripComponent::~FilmStripComponent()
{
    // Stopped before the members go, so no tick can ask for a repaint during teardown.
    stopTimer();
}

void FilmStripComponent::setFilmStrip (juce::Image newFilmStrip, int newNumFrames)
{
    filmStrip = std::move (newFilmStrip);
    numFrames = newNumFrames;
    startTimerHz (30);
}

float FilmStripComponent::readLevel() const noexcept
{
    if (atomicSource != nullptr)
        return atomicSource->load (std::memory_order_relaxed);

#if JUCE_GCC || JUCE_CLANG
    float level;
    __atomic_load (plainSource, &level, __ATOMIC_RELAXED);
    return level;
#else
    // An aligned 32-bit read is a single load on every platform the plug-in builds for.
    return *static_cast<const volatile float*> (plainSource);
#endif
}

void FilmStripComponent::paint (juce::Graphics& g)
{
    if (numFrames <= 0 || ! filmStrip.isValid())
        return;

    g.setOpacity (opacity);
    // The level is used as the proportion itself: with 21 frames a level of 0.5 shows frame 10,
    // and levels outside 0..1 end on the first or last frame.
    drawFilmStripFrame (g, filmStrip, numFrames, readLevel(), getLocalBounds());
}

void FilmStripComponent::timerCallback()
{
    repaint();
}
