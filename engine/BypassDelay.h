#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Delays the audio by the latency the plug-in reports while the host bypasses it, so that the
// host's latency compensation keeps bypassed audio in time. It also remembers the end of every
// block the plug-in processes itself, so a bypass continues the input without a gap.
class BypassDelay
{
public:
    // Allocates: for the given channels and delays up to maximumDelay samples.
    void prepare (int numChannels, int maximumDelay);

    // Takes the end of an unprocessed block into the history; the block is left as it is.
    void remember (const juce::AudioBuffer<float>& buffer) noexcept;

    // Delays the block in place by the given number of samples (at most the prepared maximum);
    // channels beyond the prepared ones pass unchanged.
    void process (juce::AudioBuffer<float>& buffer, int delay) noexcept;

private:
    juce::AudioBuffer<float> history; // one ring per channel, one sample longer than the maximum delay
    int writePosition = 0;
};
