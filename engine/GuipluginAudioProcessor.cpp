#include "engine/GuipluginAudioProcessor.h"

#include "engine/ChainCoefficients.h"
#include "engine/FiniteValueParameter.h"
#include "engine/PairedChain.h"
#include "engine/StateStreamValidator.h"
#include "presets/ProcessorPresetManager.h"
#include "editor/GuipluginAudioProcessorEditor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    bool isOn (const std::atomic<float>* param) noexcept
    {
        return param->load() != 0.0f;
    }

    // Looks at every sample without stopping at the first bad one, in integer steps the compiler
    // can do four at a time: a float is NaN or infinite when its exponent bits are all ones, and
    // adding one to such an exponent carries into the sign bit.
    bool isFinite (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        constexpr std::uint32_t exponentBits = 0x7f800000, exponentOne = 0x00800000, signBit = 0x80000000;
        std::uint32_t carries = 0;

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const auto* data = block.getChannelPointer (ch);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, data + i, sizeof (bits));
                carries |= (bits & exponentBits) + exponentOne;
            }
        }
        return (carries & signBit) == 0;
    }

    // A gain stage that holds still applies its gain in one multiplication per sample; its own
    // processing would work out the same gain for every sample first.
    void applyGain (juce::dsp::Gain<float>& gain, juce::dsp::AudioBlock<float> block) noexcept
    {
        if (gain.isSmoothing())
            gain.process (juce::dsp::ProcessContextReplacing<float> (block));
        else
            block.multiplyBy (gain.getGainLinear());
    }

    // Every parameter keeps its value when a host sends one that is not a finite number.
    template<typename Held>
    std::unique_ptr<FiniteValueParameter<Held>> keepingFiniteValues (std::unique_ptr<Held> parameter)
    {
        return std::make_unique<FiniteValueParameter<Held>> (std::move (parameter));
    }

    auto makeFloat (const char* id, const char* name, const char* label, float start, float end, float interval,
                    float skew, float defaultValue)
    {
        return keepingFiniteValues (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id }, name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue,
            label));
    }

    auto makeSwitch (const char* id, const char* name, const char* label, bool defaultValue)
    {
        return keepingFiniteValues (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id }, name, defaultValue, label));
    }

    // Reads a block of memory and remembers whether a reader asked for bytes past its end.
    // The value-tree reader returns whatever it had read when the data runs out, so a cut-off
    // chunk or a few stray bytes would otherwise pass for a tree with parameters missing.
    class EndCheckingInputStream : public juce::InputStream
    {
    public:
        EndCheckingInputStream (const void* data, size_t size) : source (data, size, false) {}

        bool ranOutOfData() const noexcept { return ranOut; }

        juce::int64 getTotalLength() override { return source.getTotalLength(); }
        bool isExhausted() override { return source.isExhausted(); }
        juce::int64 getPosition() override { return source.getPosition(); }
        bool setPosition (juce::int64 newPosition) override { return source.setPosition (newPosition); }

        int read (void* destBuffer, int maxBytesToRead) override
        {
            const auto numRead = source.read (destBuffer, maxBytesToRead);
            if (numRead < maxBytesToRead)
                ranOut = true;
            return numRead;
        }

    private:
        juce::MemoryInputStream source;
        bool ranOut = false;
    };

    // The type of the parameter tree (made in the constructor), and of every state stream this
    // plug-in writes.
    constexpr const char* stateType = "Rovurod3";

    // Whether every value the parameter tree would take from this tree is a finite number. The
    // tree connects each child of the root whose "id" names a parameter (of any type, and the last
    // of several with the same id wins) and sets the parameter to its "value" converted to float,
    // so a string such as "inf" or a double too large for a float counts by what it converts to.
    bool parameterValuesAreFinite (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
    {
        const juce::Identifier idProperty ("id"), valueProperty ("value");

        for (const auto& child : tree)
        {
            if (! child.hasProperty (valueProperty))
                continue;

            if (parameters.getParameter (child.getProperty (idProperty).toString()) == nullptr)
                continue;

            if (! std::isfinite ((float) child.getProperty (valueProperty)))
                return false;
        }

        return true;
    }
}

//==============================================================================
GuipluginAudioProcessor::GuipluginAudioProcessor() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    oversamplingChoices ({ "off", "2x", "4x", "8x" })
{
    // The layout copies oversamplingChoices, so the choices are filled first.
    apvts = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, stateType, createParameterLayout());

    for (auto* parameter : getParameters())
        ownStateContent.parameterIds.push_back (
            static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID().toStdString());

    for (const auto& property : ProcessorPresetManager::largestProperties())
    {
        juce::MemoryOutputStream value;
        property.value.writeToStream (value);
        ownStateContent.rootProperties.push_back ({ property.name.toString().toStdString(), value.getDataSize() });
    }

    // The state check notes each of them on its stack, and refuses every state beyond its room.
    jassert (ownStateContent.parameterIds.size() <= StateStreamValidator::maxOwnParameters
             && ownStateContent.rootProperties.size() <= StateStreamValidator::maxOwnRootProperties);

    // Made right after the tree, before anything has moved a parameter, so the "Default"
    // preset it writes restores every parameter to its default; the state check is complete by
    // then, as that save passes through it too.
    presetManager = std::make_unique<ProcessorPresetManager> (
        *this, *apvts,
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile ("Harrowgate/Presets/Rovurod3/"),
        ".rcp",
        [this] (const juce::MemoryBlock& state) { return passesStateCheck (state.getData(), state.getSize()); });

    inputGainParam = apvts->getRawParameterValue ("knob13");
    outputGainParam = apvts->getRawParameterValue ("knob14");
    dryWetParam = apvts->getRawParameterValue ("knob15");
    oversamplingParam = apvts->getRawParameterValue ("os");
    driveTypeParam = apvts->getRawParameterValue ("driveType power");
    lowCutOnParam = apvts->getRawParameterValue ("lcutswitcH power");
    driveOnParam = apvts->getRawParameterValue ("dswitcH power");
    lowBandOnParam = apvts->getRawParameterValue ("lswitcH power");
    midBandOnParam = apvts->getRawParameterValue ("mswitcH power");
    highBandOnParam = apvts->getRawParameterValue ("hswitcH power");
    airBandOnParam = apvts->getRawParameterValue ("aswitcH power");
    prePostParam = apvts->getRawParameterValue ("prePost power");
    powerParam = apvts->getRawParameterValue ("poweR power");
    lowCutFreqParam = apvts->getRawParameterValue ("knob12");
    lowBandFreqParam = apvts->getRawParameterValue ("knob1");
    lowBandQParam = apvts->getRawParameterValue ("knob9");
    lowBandGainParam = apvts->getRawParameterValue ("knob5");
    midBandFreqParam = apvts->getRawParameterValue ("knob2");
    midBandQParam = apvts->getRawParameterValue ("knob10");
    midBandGainParam = apvts->getRawParameterValue ("knob6");
    highBandFreqParam = apvts->getRawParameterValue ("knob3");
    highBandQParam = apvts->getRawParameterValue ("knob11");
    highBandGainParam = apvts->getRawParameterValue ("knob7");
    airBandFreqParam = apvts->getRawParameterValue ("knob4");
    airBandGainParam = apvts->getRawParameterValue ("knob8");
    heatParam = apvts->getRawParameterValue ("knob16");
}

GuipluginAudioProcessor::~GuipluginAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout GuipluginAudioProcessor::createParameterLayout()
{
    // The order is the host's parameter order; stored sessions address parameters by it.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat ("knob13", "Input Gain", "Knob13", -12.0f, 12.0f, 0.1f, 1.8f, 0.0f));
    layout.add (makeFloat ("knob14", "Output Gain", "Knob14", -12.0f, 12.0f, 0.1f, 1.8f, 0.0f));
    layout.add (makeFloat ("knob15", "Dry/Wet", "Knob15", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f));
    layout.add (makeFloat ("knob1", "LBandFreq", "Knob1", 50.0f, 200.0f, 1.0f, 1.0f, 50.0f));
    layout.add (makeFloat ("knob2", "MBandFreq", "Knob2", 100.0f, 820.0f, 1.0f, 1.0f, 100.0f));
    layout.add (makeFloat ("knob3", "HBandFreq", "Knob3", 600.0f, 8000.0f, 1.0f, 1.0f, 1000.0f));
    layout.add (makeFloat ("knob4", "AirBandFreq", "Knob4", 5000.0f, 16000.0f, 1.0f, 1.0f, 8000.0f));
    layout.add (makeFloat ("knob5", "LBandGain", "Knob5", -10.0f, 10.0f, 0.1f, 1.0f, 0.0f));
    layout.add (makeFloat ("knob6", "MBandGain", "Knob6", -10.0f, 10.0f, 0.1f, 1.0f, 0.0f));
    layout.add (makeFloat ("knob7", "HBandGain", "Knob7", -10.0f, 10.0f, 0.1f, 1.0f, 0.0f));
    layout.add (makeFloat ("knob8", "AirBandGain", "Knob8", -10.0f, 10.0f, 0.1f, 1.0f, 0.0f));
    layout.add (makeFloat ("knob9", "LBandQ", "Knob9", 0.1f, 2.0f, 0.001f, 1.0f, 0.1f));
    layout.add (makeFloat ("knob10", "MBandQ", "Knob10", 0.1f, 2.0f, 0.001f, 1.0f, 0.1f));
    layout.add (makeFloat ("knob11", "HBandQ", "Knob11", 0.1f, 2.0f, 0.001f, 1.0f, 0.1f));
    layout.add (makeFloat ("knob12", "LoFreq Cut", "Knob12", 30.0f, 80.0f, 1.0f, 1.0f, 30.0f));
    layout.add (makeFloat ("knob16", "Heat", "Knob16", 1.0f, 2.0f, 0.01f, 1.0f, 1.0f));
    layout.add (makeSwitch ("poweR power", "poweR  Power", "poweR  Power", true));
    layout.add (makeSwitch ("driveType power", "driveType Power", "driveType Power", false));
    layout.add (makeSwitch ("prePost power", "prePost Power", "prePost Power", true));
    layout.add (makeSwitch ("dswitcH power", "dswitcH Power", "dswitcH Power", false));
    layout.add (makeSwitch ("lcutswitcH power", "lcutswitcH Power", "lcutswitcH Power", false));
    layout.add (makeSwitch ("lswitcH power", "lwitcH Power", "lswitcH Power", true));
    layout.add (makeSwitch ("mswitcH power", "mswitcH Power", "mswitcH Power", true));
    layout.add (makeSwitch ("hswitcH power", "hswitcH Power", "hswitcH Power", true));
    layout.add (makeSwitch ("aswitcH power", "aswitcH Power", "aswitcH Power", true));
    layout.add (keepingFiniteValues (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "os" }, "OverSampling", oversamplingChoices, 0, "Oversampling Factor")));
    return layout;
}

//==============================================================================
const juce::String GuipluginAudioProcessor::getName() const
{
    return "Rovurod3";
}

double GuipluginAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool GuipluginAudioProcessor::acceptsMidi() const
{
    return false;
}
bool GuipluginAudioProcessor::producesMidi() const
{
    return false;
}
bool GuipluginAudioProcessor::isMidiEffect() const
{
    return false;
}

int GuipluginAudioProcessor::getNumPrograms()
{
    return 1;
}
int GuipluginAudioProcessor::getCurrentProgram()
{
    return 0;
}
void GuipluginAudioProcessor::setCurrentProgram (int) {}
const juce::String GuipluginAudioProcessor::getProgramName (int)
{
    return {};
}
void GuipluginAudioProcessor::changeProgramName (int, const juce::String&) {}

bool GuipluginAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* GuipluginAudioProcessor::createEditor()
{
    return new GuipluginAudioProcessorEditor (*this);
}

juce::AudioProcessorValueTreeState& GuipluginAudioProcessor::getValueTreeState()
{
    return *apvts;
}
ProcessorPresetManager& GuipluginAudioProcessor::getPresetManager()
{
    return *presetManager;
}

bool GuipluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void GuipluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The tree only takes parameter values on the framework's timer; copyState puts them in
    // first, so a save right after a change (automation, a knob) does not store the old value.
    const auto state = apvts->copyState();

    // Not appending: the block ends up holding exactly this stream.
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void GuipluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A null pointer or a negative count would otherwise be read as a huge buffer.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The reader believes the counts in the data; it only gets bytes whose counts fit in them,
    // and only a tree of the state's own type (a foreign file or another plug-in's state would
    // otherwise reset every parameter and the preset name). The limits count the state with what
    // the restore adds and later saves rewrite, so that the host's next save, and every preset
    // saved after it, is a state that loads here again.
    if (! passesStateCheck (data, (size_t) sizeInBytes))
        return;

    EndCheckingInputStream stream (data, (size_t) sizeInBytes);
    auto tree = juce::ValueTree::readFromStream (stream);

    // Kept as the backstop: the walk above accepts nothing that runs out.
    if (! tree.isValid() || stream.ranOutOfData())
        return;

    // A NaN or infinite parameter value would reach the filters and stay in their state.
    if (! parameterValuesAreFinite (tree, *apvts))
        return;

    apvts->replaceState (tree);
}

bool GuipluginAudioProcessor::passesStateCheck (const void* data, size_t numBytes,
                                                StateStreamValidator::Extent* counted) const noexcept
{
    return StateStreamValidator::isReadableTree (data, numBytes, stateType, ownStateContent, counted);
}

//==============================================================================
void GuipluginAudioProcessor::reportLatencyFor (int oversamplingIndex)
{
    if (oversamplingIndex == 0)
        setLatencySamples (0);
    else if (oversamplingIndex >= 1 && oversamplingIndex <= 3)
        setLatencySamples ((int) oversamplers[(size_t) oversamplingIndex - 1]->getLatencyInSamples());
}

int GuipluginAudioProcessor::followOversamplingChoice()
{
    const auto index = (int) oversamplingParam->load();
    if (index != currentOversamplingIndex)
    {
        reportLatencyFor (index);
        currentOversamplingIndex = index;

        // A factor chosen again would otherwise start with what its filters held when it was
        // last used, however long ago.
        resetOversamplerPair (index);
    }
    return index;
}

void GuipluginAudioProcessor::clearUnusedOutputs (juce::AudioBuffer<float>& buffer)
{
    const auto end = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (auto ch = getTotalNumInputChannels(); ch < end; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void GuipluginAudioProcessor::resetFilters()
{
    for (auto* filter :
         { &lowBandFilterLeft, &lowBandFilterRight, &midBandFilterLeft, &midBandFilterRight, &highBandFilterLeft,
           &highBandFilterRight, &lowCutFilterLeft, &lowCutFilterRight, &airBandFilterLeft, &airBandFilterRight })
        filter->reset();
}

void GuipluginAudioProcessor::resetOversamplerPair (int oversamplingIndex)
{
    if (oversamplingIndex >= 1 && oversamplingIndex <= 3)
    {
        oversamplers[(size_t) oversamplingIndex - 1]->reset();
        dryOversamplers[(size_t) oversamplingIndex - 1]->reset();
    }
}

void GuipluginAudioProcessor::clearChain (int oversamplingIndex)
{
    resetFilters();
    resetOversamplerPair (oversamplingIndex);
}

void GuipluginAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Nothing can be designed for a rate that is not a positive number, and past a megahertz (no
    // audio interface or host runs above 768 kHz) the gain ramps' step counts would overflow: such
    // a preparation leaves the blocks passing unchanged until a usable one comes.
    if (! (sampleRate > 0.0 && sampleRate <= highestSampleRate))
    {
        preparedSampleRate = 0.0;
        preparedBlockSize = 0;

        // The audio now passes undelayed, so no latency is reported; the next usable preparation
        // reports the chosen factor's again.
        setLatencySamples (0);
        currentOversamplingIndex = -1;
        return;
    }

    const auto oversamplingValue = oversamplingParam->load();
    const auto numChannels = (size_t) getTotalNumOutputChannels();

    // A host that names no block size still gets buffers for one sample: larger blocks are
    // processed in pieces of the prepared size.
    const auto blockLength = juce::jmax (1, samplesPerBlock);

    // Each factor's buffers are sized for 2^k times the block; all six are rebuilt every time.
    for (auto* set : { &oversamplers, &dryOversamplers })
    {
        for (size_t k = 1; k <= 3; ++k)
        {
            auto& slot = (*set)[k - 1];
            slot = std::make_unique<juce::dsp::Oversampling<float>> (
                numChannels, k, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            slot->initProcessing ((size_t) blockLength << k);
        }
    }

    currentOversamplingIndex = juce::roundToInt (oversamplingValue);
    reportLatencyFor (currentOversamplingIndex);

    resetFilters();

    for (auto* gain : { &inputGain, &outputGain, &dryGain, &wetGain })
    {
        gain->prepare ({ sampleRate, (juce::uint32) blockLength, (juce::uint32) numChannels });
        gain->setRampDurationSeconds (0.02);
    }

    for (auto& follower : peakFollowers)
    {
        if (follower == nullptr)
            follower = std::make_unique<PeakFollower> ((float) sampleRate);
        else
            follower->prepare ((float) sampleRate);
    }

    // Sized here so that the dry copy of a block never allocates on the audio thread.
    dryBuffer.setSize ((int) numChannels, blockLength, false, false, true);

    int longestLatency = 0;
    for (const auto& o : oversamplers)
        longestLatency = juce::jmax (longestLatency, (int) o->getLatencyInSamples());
    bypassDelay.prepare ((int) numChannels, longestLatency);
    clearChainOnResume = false;

    preparedSampleRate = sampleRate;
    preparedBlockSize = blockLength;
}

void GuipluginAudioProcessor::releaseResources()
{
    resetFilters();
}

//==============================================================================
void GuipluginAudioProcessor::updateFilterCoefficients (double processingRate)
{
    const auto c = ChainCoefficients::make (
        processingRate,
        { lowCutFreqParam->load(), lowBandFreqParam->load(), lowBandQParam->load(), lowBandGainParam->load(),
          midBandFreqParam->load(), midBandQParam->load(), midBandGainParam->load(), highBandFreqParam->load(),
          highBandQParam->load(), highBandGainParam->load(), airBandFreqParam->load(), airBandGainParam->load() });

    // The filter states are kept.
    lowCutFilterLeft.setCoefficients (c.lowCut);
    lowCutFilterRight.setCoefficients (c.lowCut);
    lowBandFilterLeft.setCoefficients (c.lowBand);
    lowBandFilterRight.setCoefficients (c.lowBand);
    midBandFilterLeft.setCoefficients (c.midBand);
    midBandFilterRight.setCoefficients (c.midBand);
    highBandFilterLeft.setCoefficients (c.highBand);
    highBandFilterRight.setCoefficients (c.highBand);
    airBandFilterLeft.setCoefficients (c.airBand);
    airBandFilterRight.setCoefficients (c.airBand);
}

ChainStep::Stages GuipluginAudioProcessor::readStages() const
{
    ChainStep::Stages s;
    s.driveOn = isOn (driveOnParam);
    s.driveAfter = isOn (prePostParam);
    s.curveB = isOn (driveTypeParam);
    s.heat = heatParam->load();
    s.lowCut = isOn (lowCutOnParam);
    s.lowBand = isOn (lowBandOnParam);
    s.midBand = isOn (midBandOnParam);
    s.highBand = isOn (highBandOnParam);
    s.airBand = isOn (airBandOnParam);
    return s;
}

void GuipluginAudioProcessor::runChain (const juce::dsp::AudioBlock<float>& block, const ChainStep::Stages& stages)
{
    const PairedChain::Channel left { { lowCutFilterLeft, lowBandFilterLeft, midBandFilterLeft, highBandFilterLeft,
                                        airBandFilterLeft },
                                      *peakFollowers[0],
                                      block.getChannelPointer (0) };

    if (block.getNumChannels() >= 2)
    {
        const PairedChain::Channel right { { lowCutFilterRight, lowBandFilterRight, midBandFilterRight,
                                             highBandFilterRight, airBandFilterRight },
                                           *peakFollowers[1],
                                           block.getChannelPointer (1) };
        PairedChain::process (stages, left, &right, block.getNumSamples());
    }
    else
    {
        PairedChain::process (stages, left, nullptr, block.getNumSamples());
    }

    publishLevels (block.getNumChannels());
}

// The meters poll the levels a few dozen times a second and need nothing else to be visible with
// them, so a relaxed store of each channel's level after each run of the chain is enough.
void GuipluginAudioProcessor::publishLevels (size_t numChannels)
{
    std::atomic<float>* levels[] { &outputMeterLeft[1], &outputMeterRight[1] };
    for (size_t ch = 0; ch < juce::jmin (numChannels, (size_t) 2); ++ch)
        levels[ch]->store (peakFollowers[ch]->getEnvelope(), std::memory_order_relaxed);
}

void GuipluginAudioProcessor::processPiece (juce::dsp::AudioBlock<float> block, int oversamplingIndex,
                                            const ChainStep::Stages& stages)
{
    auto dryBlock = juce::dsp::AudioBlock<float> (dryBuffer)
                        .getSubsetChannelBlock (0, block.getNumChannels())
                        .getSubBlock (0, block.getNumSamples());
    dryBlock.copyFrom (block);

    applyGain (inputGain, block);

    // Looked at after the input gain, which turns a non-finite input into a non-finite result
    // (even at gain 0) and may itself overflow a finite one.
    const bool enteringFinite = isFinite (block);

    if (oversamplingIndex >= 1 && oversamplingIndex <= 3)
    {
        auto& wet = *oversamplers[(size_t) oversamplingIndex - 1];
        auto& dry = *dryOversamplers[(size_t) oversamplingIndex - 1];

        // The dry copy goes through the same up and down filters so it keeps the wet path's delay.
        dry.processSamplesUp (dryBlock);
        const auto upsampled = wet.processSamplesUp (block).getSubsetChannelBlock (0, block.getNumChannels());
        runChain (upsampled, stages);
        wet.processSamplesDown (block);
        dry.processSamplesDown (dryBlock);
    }
    else
    {
        runChain (block, stages);
    }

    applyGain (dryGain, dryBlock);
    applyGain (wetGain, block);
    block.add (dryBlock);

    applyGain (outputGain, block);

    // NaN or infinity, in the input or arising in the chain, would stay in the filter and
    // oversampler states for good: cleared, the next finite input comes out finite. (A value
    // arising inside the oversamplers or behind the drive may show in the output a block later.)
    if (! enteringFinite || ! isFinite (block))
    {
        clearChain (oversamplingIndex);

        for (size_t ch = 0; ch < juce::jmin (block.getNumChannels(), (size_t) 2); ++ch)
            peakFollowers[ch]->reset();
        publishLevels (block.getNumChannels());
    }
}

void GuipluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Before a preparation there is nothing to process with: the block passes as it came.
    if (preparedBlockSize == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    clearUnusedOutputs (buffer);

    // Runs before the power switch is looked at, so the chosen latency stays reported while off.
    const auto oversamplingIndex = followOversamplingChoice();

    // Taken as it came, so that a bypass starting after this block continues from its input.
    bypassDelay.remember (buffer);

    const auto mix = dryWetParam->load() / 100.0f;
    inputGain.setGainLinear (juce::Decibels::decibelsToGain (inputGainParam->load()));
    outputGain.setGainLinear (juce::Decibels::decibelsToGain (outputGainParam->load()));
    dryGain.setGainLinear (1.0f - mix);
    wetGain.setGainLinear (mix);

    // With the power off the block passes as it came. When it comes back on, what the filters and
    // oversamplers held from before would play first, as after a bypass.
    if (! isOn (powerParam))
    {
        if (buffer.getNumSamples() > 0)
            clearChainOnResume = true;
        return;
    }

    if (clearChainOnResume)
    {
        clearChain (oversamplingIndex);
        clearChainOnResume = false;
    }

    // The oversamplers and the dry copy were made for the channels of the preparation.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    const bool oversampled = oversamplingIndex >= 1 && oversamplingIndex <= 3;
    const auto factor = oversampled ? (1 << oversamplingIndex) : 1;
    updateFilterCoefficients (preparedSampleRate * factor);
    const auto stages = readStages();

    // A host may pass a block larger than the one prepared for (the LV2 wrapper hands the
    // host's block straight on): pieces of at most the prepared size keep every buffer within
    // the size it was given. The pieces share the block's parameter reads, so the result is that
    // of the same audio in blocks of the prepared size; a piece holding a non-finite sample clears
    // the chain after itself, so the pieces after it start afresh.
    const juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), (size_t) numChannels,
                                              (size_t) numSamples);
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processPiece (whole.getSubBlock ((size_t) start, (size_t) juce::jmin (preparedBlockSize, numSamples - start)),
                      oversamplingIndex, stages);
}

void GuipluginAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (preparedBlockSize == 0)
        return;

    clearUnusedOutputs (buffer);

    // The report follows the choice while bypassed too, and the audio is delayed by what is
    // reported, so the host's latency compensation keeps bypassed audio in time.
    followOversamplingChoice();
    bypassDelay.process (buffer, getLatencySamples());

    // When processing resumes, what the filters and oversamplers held from before the bypass
    // would play first.
    if (buffer.getNumSamples() > 0)
        clearChainOnResume = true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GuipluginAudioProcessor();
}
