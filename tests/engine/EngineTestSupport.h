#pragma once

// Small helpers shared by the engine tests: signals, rendering through the test host or straight
// through a processor, and settings that switch every stage of the chain off.

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/GuipluginAudioProcessor.h"
#include "support/TestHost.h"

namespace EngineTest
{
    inline const char* const stageSwitches[] { "dswitcH power", "lcutswitcH power", "lswitcH power",
                                               "mswitcH power", "hswitcH power",    "aswitcH power" };

    // Power on, drive and all five filters off, fully wet, both gains at 0 dB.
    inline void switchStagesOff (TestHost& host)
    {
        host.setParameter ("poweR power", 1.0f);
        for (auto* id : stageSwitches)
            host.setParameter (id, 0.0f);
        host.setParameter ("knob15", 100.0f);
        host.setParameter ("knob13", 0.0f);
        host.setParameter ("knob14", 0.0f);
    }

    // Samples over which every gain stage ramps after the first preparation.
    inline int rampLength (double rate)
    {
        return (int) std::floor (0.02 * rate);
    }

    inline juce::AudioBuffer<float> makeBuffer (int numChannels, int numSamples,
                                                const std::function<float (int channel, int index)>& signal)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, signal (ch, i));
        return b;
    }

    // A fixed pseudo-random signal, different on each channel.
    inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::int64 seed = 1234)
    {
        juce::Random random (seed);
        return makeBuffer (numChannels, numSamples,
                           [&] (int, int) { return amplitude * (2.0f * random.nextFloat() - 1.0f); });
    }

    // Renders the input through the host in consecutive blocks of the given size.
    inline juce::AudioBuffer<float> render (TestHost& host, const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            host.process (block);
        }
        return output;
    }

    // Lets the fade-in after the first preparation pass with silence, which leaves every
    // filter and oversampler state at zero.
    inline void passFadeIn (TestHost& host, int numChannels, double rate, int blockSize = 512)
    {
        juce::AudioBuffer<float> silence (numChannels, rampLength (rate) + blockSize);
        silence.clear();
        render (host, silence, blockSize);
    }

    // Every stage off at an oversampling choice (0 for 1x up to 3 for 8x), the fade-in after
    // the first preparation passed: the chain passes stereo audio through the oversamplers alone.
    inline void switchStagesOffPastTheFadeIn (TestHost& host, double rate, int oversamplingChoice)
    {
        switchStagesOff (host);
        host.setParameter ("os", (float) oversamplingChoice);
        passFadeIn (host, 2, rate);
    }

    inline float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;
        for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
            for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return worst;
    }

    // The first sample (channel, index) whose bits differ, if any: -0 differs from +0, and a NaN
    // equals the same NaN.
    inline std::optional<std::pair<int, int>> firstDifference (const juce::AudioBuffer<float>& a,
                                                               const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                    return std::pair { ch, i };
        return std::nullopt;
    }

    inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples()
               && ! firstDifference (a, b).has_value();
    }

    // An oversampler configured as the engine configures its own, for comparisons.
    inline std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int stages, int blockSize)
    {
        auto os = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) numChannels, (size_t) stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
            false);
        os->initProcessing ((size_t) blockSize << stages);
        return os;
    }

    // The input passed up and down through a fresh oversampler pair, block by block, with
    // nothing done in between: what the engine's dry path produces.
    inline juce::AudioBuffer<float> upAndDown (const juce::AudioBuffer<float>& input, int stages, int blockSize)
    {
        const juce::ScopedNoDenormals noDenormals;
        auto os = makeOversampler (input.getNumChannels(), stages, blockSize);
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, output.getNumSamples() - start);
            auto block = juce::dsp::AudioBlock<float> (output).getSubBlock ((size_t) start, (size_t) n);
            os->processSamplesUp (block);
            os->processSamplesDown (block);
        }
        return output;
    }

    //==============================================================================
    // A processor driven directly, as a wrapper that never prepares again does: prepared once,
    // then given whatever blocks come, parameters set as host automation sets them.
    struct DirectProcessor
    {
        explicit DirectProcessor (const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo()) :
            instance (std::make_unique<GuipluginAudioProcessor>())
        {
            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (layout);
            buses.outputBuses.add (layout);
            instance->setBusesLayout (buses);
        }

        void prepare (double rate, int blockSize)
        {
            instance->setRateAndBufferSizeDetails (rate, blockSize);
            instance->prepareToPlay (rate, blockSize);
        }

        void set (const juce::String& id, float plainValue)
        {
            auto* p = instance->getValueTreeState().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        void process (juce::AudioBuffer<float>& block, bool bypassed = false)
        {
            juce::MidiBuffer midi;
            if (bypassed)
                instance->processBlockBypassed (block, midi);
            else
                instance->processBlock (block, midi);
        }

        // Processes the buffer in place in consecutive blocks of the given size.
        void renderInPlace (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
            {
                const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
                process (block);
            }
        }

        juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize)
        {
            juce::AudioBuffer<float> output (input);
            renderInPlace (output, blockSize);
            return output;
        }

        std::unique_ptr<GuipluginAudioProcessor> instance;
    };

    inline bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
        return true;
    }
}
