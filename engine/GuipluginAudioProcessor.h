#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "engine/BypassDelay.h"
#include "engine/ChainStep.h"
#include "engine/PeakFollower.h"
#include "engine/StateStreamValidator.h"

class ProcessorPresetManager;

class GuipluginAudioProcessor : public juce::AudioProcessor
{
public:
    GuipluginAudioProcessor();
    ~GuipluginAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Whether setStateInformation would take these bytes as far as the state stream's check goes:
    // their form, their size and their content (a state this plug-in writes can fail nothing
    // else). When they pass, what the check counts them as goes into counted, if given.
    bool passesStateCheck (const void* data, size_t numBytes,
                           StateStreamValidator::Extent* counted = nullptr) const noexcept;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState& getValueTreeState();
    ProcessorPresetManager& getPresetManager();

    // Levels the editor's meters read; the engine writes only element 1 of the output pairs.
    float displayLevel = 0.0f;
    std::atomic<float> inputMeterLeft[2] { 0.0f, 0.0f };
    std::atomic<float> inputMeterRight[2] { 0.0f, 0.0f };
    std::atomic<float> outputMeterLeft[2] { 0.0f, 0.0f };
    std::atomic<float> outputMeterRight[2] { 0.0f, 0.0f };

    juce::StringArray oversamplingChoices;

    // The highest sample rate a preparation may give; one above it, or not above 0, leaves the
    // blocks passing unchanged.
    static constexpr double highestSampleRate = 1.0e6;

private:
    using Filter = ChainStep::PlainBiquad;

    void reportLatencyFor (int oversamplingIndex);
    int followOversamplingChoice();
    void clearUnusedOutputs (juce::AudioBuffer<float>& buffer);
    void updateFilterCoefficients (double processingRate);
    ChainStep::Stages readStages() const;
    void processPiece (juce::dsp::AudioBlock<float> block, int oversamplingIndex, const ChainStep::Stages& stages);
    void runChain (const juce::dsp::AudioBlock<float>& block, const ChainStep::Stages& stages);
    void publishLevels (size_t numChannels);
    void resetOversamplerPair (int oversamplingIndex);
    void clearChain (int oversamplingIndex);
    void resetFilters();

    Filter lowBandFilterLeft, lowBandFilterRight;
    Filter midBandFilterLeft, midBandFilterRight;
    Filter highBandFilterLeft, highBandFilterRight;
    Filter lowCutFilterLeft, lowCutFilterRight;
    Filter airBandFilterLeft, airBandFilterRight;

    std::unique_ptr<juce::AudioProcessorValueTreeState> apvts;
    std::unique_ptr<ProcessorPresetManager> presetManager;

    // What a restored state gains here until the next restore: a tree with an ID and a value for
    // each parameter, and the preset's name and flag.
    StateStreamValidator::OwnContent ownStateContent;

    juce::AudioBuffer<float> dryBuffer;
    int currentOversamplingIndex = -1;

    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> oversamplers;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> dryOversamplers;
    std::array<std::unique_ptr<PeakFollower>, 2> peakFollowers;

    std::atomic<float>* inputGainParam = nullptr;
    std::atomic<float>* outputGainParam = nullptr;
    std::atomic<float>* dryWetParam = nullptr;
    std::atomic<float>* oversamplingParam = nullptr;
    std::atomic<float>* driveTypeParam = nullptr;
    std::atomic<float>* lowCutOnParam = nullptr;
    std::atomic<float>* driveOnParam = nullptr;
    std::atomic<float>* lowBandOnParam = nullptr;
    std::atomic<float>* midBandOnParam = nullptr;
    std::atomic<float>* highBandOnParam = nullptr;
    std::atomic<float>* airBandOnParam = nullptr;
    std::atomic<float>* prePostParam = nullptr;
    std::atomic<float>* powerParam = nullptr;
    std::atomic<float>* lowCutFreqParam = nullptr;
    std::atomic<float>* lowBandFreqParam = nullptr;
    std::atomic<float>* lowBandQParam = nullptr;
    std::atomic<float>* lowBandGainParam = nullptr;
    std::atomic<float>* midBandFreqParam = nullptr;
    std::atomic<float>* midBandQParam = nullptr;
    std::atomic<float>* midBandGainParam = nullptr;
    std::atomic<float>* highBandFreqParam = nullptr;
    std::atomic<float>* highBandQParam = nullptr;
    std::atomic<float>* highBandGainParam = nullptr;
    std::atomic<float>* airBandFreqParam = nullptr;
    std::atomic<float>* airBandGainParam = nullptr;
    std::atomic<float>* heatParam = nullptr;

    juce::dsp::Gain<float> inputGain, outputGain, dryGain, wetGain;

    // What the last preparation was given; no block is processed before a preparation with a
    // usable rate (the block size is 0 until then, and after one without).
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    BypassDelay bypassDelay;
    bool clearChainOnResume = false; // set by a bypassed block or one with the power off: the chain is stale

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessor)
};
