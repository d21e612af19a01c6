#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class GuipluginAudioProcessor;

// A small host that drives the processor the way the plug-in wrappers do:
//  - the instance comes from createPluginFilter, after a throw-away scan instance;
//  - preparation uses the largest block seen so far, never less than 1024;
//  - a block larger than any before re-prepares first, inside the callback lock, on the
//    calling (processing) thread;
//  - a re-preparation from the main thread releases resources first;
//  - while bypassed it calls processBlockBypassed instead of processBlock;
//  - state is saved and restored as opaque chunks.
class TestHost
{
public:
    explicit TestHost (double sampleRate = 48000.0,
                       const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo(), bool scanFirst = false);

    // Drives a given processor (for example one derived to record the calls it receives) instead
    // of one made through createPluginFilter.
    explicit TestHost (std::unique_ptr<GuipluginAudioProcessor> processorToHost, double sampleRate = 48000.0,
                       const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo());
    ~TestHost();

    GuipluginAudioProcessor& processor() noexcept;

    // Host initialisation on the main thread (release first when already prepared).
    void prepare();
    void releaseResources();

    void process (juce::AudioBuffer<float>& block);

    void setBypassed (bool shouldBypass) noexcept { bypassed = shouldBypass; }
    void setSampleRate (double newRate);

    // Sets a parameter by ID to a plain value, as host automation does (normalised on the way).
    void setParameter (const juce::String& id, float plainValue);
    float getParameter (const juce::String& id) const;
    juce::RangedAudioParameter& parameter (const juce::String& id) const;

    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& chunk);

    int preparedBlockSize() const noexcept { return preparedSize; }
    int numPreparations() const noexcept { return preparations; }
    int numLatencyNotifications() const noexcept { return latencyNotifications; }

    // What a host scan does: create an instance through the factory, read its description
    // (names, parameters, buses and the layouts it accepts), drop it.
    static void scanPlugin();

private:
    struct LatencyListener;

    void attach (const juce::AudioChannelSet& layout);

    std::unique_ptr<juce::AudioProcessor> instance;
    std::unique_ptr<LatencyListener> latencyListener;
    double rate;
    int largestBlock = 0;
    int preparedSize = 0;
    int preparations = 0;
    int latencyNotifications = 0;
    bool bypassed = false;
    bool prepared = false;
};
