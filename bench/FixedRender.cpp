/*
 * Renders a fixed one-second-scale input through the processor for every entry of renders at each
 * of the four oversampling indices, writing one raw file per pair. runFixedRenders builds a fresh
 * Renderer for each file. Its constructor applies allStagesOn, then the overrides of the render's
 * kind, then prepares at preparedSize. writeTo makes the input with makeInput and feeds it in
 * blocks of random length, appending each block's output samples and two meter levels. Every seed
 * is fixed, so input, block sizes and parameter changes repeat exactly from run to run.
 */
#include "FixedRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "engine/GuipluginAudioProcessor.h"

namespace
{
    // writeTo draws block lengths from 1 to 4 * 512 = 2048, so about three blocks in four are
    // longer than this.
    constexpr int preparedSize = 512; // blocks up to four times this are processed in pieces
    // Samples per channel, whatever the rate: one second at 48 kHz, about 1.09 s at 44.1 kHz and
    // 0.5 s at 96 kHz.
    constexpr int renderLength = 48000;

    struct Setting
    {
        const char* id;
        float value;
    };

    // Values are in each parameter's own units; set converts them. Every render starts from these
    // before its kind's overrides.
    const Setting allStagesOn[] {
        { "knob13", 3.0f },           { "knob14", -2.0f },         { "knob15", 80.0f },       { "knob1", 90.0f },
        { "knob2", 400.0f },          { "knob3", 5000.0f },        { "knob4", 14000.0f },     { "knob5", 6.0f },
        { "knob6", -4.0f },           { "knob7", 3.5f },           { "knob8", 7.0f },         { "knob9", 0.6f },
        { "knob10", 1.5f },           { "knob11", 0.4f },          { "knob12", 70.0f },       { "knob16", 1.3f },
        { "poweR power", 1.0f },      { "driveType power", 0.0f }, { "prePost power", 1.0f }, { "dswitcH power", 1.0f },
        { "lcutswitcH power", 1.0f }, { "lswitcH power", 1.0f },   { "mswitcH power", 1.0f }, { "hswitcH power", 1.0f },
        { "aswitcH power", 1.0f },
    };

    // Bit i of change's 8-bit pattern drives switches[i], so this keeps exactly eight entries.
    const char* const switches[] { "dswitcH power", "prePost power", "driveType power", "lcutswitcH power",
                                   "lswitcH power", "mswitcH power", "hswitcH power",   "aswitcH power" };

    // Only changingEveryFewBlocks makes writeTo call change. driveAfterCurveA keeps allStagesOn
    // unchanged.
    enum class Kind
    {
        driveAfterCurveA,
        driveBeforeCurveB,
        someStagesOff,
        changingEveryFewBlocks
    };

    struct Render
    {
        const char* name;
        Kind kind;
        int numChannels;
        double sampleRate;
    };

    // Each entry yields four files, "<name>-os0.raw" to "-os3.raw", so 28 in all.
    const Render renders[] {
        { "after-A-stereo", Kind::driveAfterCurveA, 2, 48000.0 },
        { "before-B-stereo", Kind::driveBeforeCurveB, 2, 48000.0 },
        { "before-B-stereo-44k", Kind::driveBeforeCurveB, 2, 44100.0 },
        { "some-off-mono", Kind::someStagesOff, 1, 48000.0 },
        { "some-off-stereo", Kind::someStagesOff, 2, 96000.0 },
        { "changing-stereo", Kind::changingEveryFewBlocks, 2, 48000.0 },
        { "changing-mono", Kind::changingEveryFewBlocks, 1, 48000.0 },
    };

    // Noise plus a logarithmic sweep, different on each channel.
    juce::AudioBuffer<float> makeInput (int numChannels, double rate)
    {
        juce::AudioBuffer<float> input (numChannels, renderLength);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            // Seeded per channel, so the channels' noise differs but repeats exactly on every run.
            juce::Random random (100 + ch);
            const auto duration = renderLength / rate;
            const auto k = std::log (20000.0 / 20.0);
            for (int i = 0; i < renderLength; ++i)
            {
                const auto t = i / rate;
                // Phase of a sweep rising exponentially from 20 Hz at t = 0 to 20 * e^k = 20 kHz
                // at t = duration; "+ ch" shifts each channel by ch radians.
                const auto phase =
                    juce::MathConstants<double>::twoPi * 20.0 * duration / k * (std::exp (t / duration * k) - 1.0) + ch;
                // Peak magnitude at most 0.3 + 0.6 = 0.9.
                input.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f) + 0.6f * (float) std::sin (phase));
            }
        }
        return input;
    }

    class Renderer
    {
    public:
        // Seeding with 7 + index gives each oversampling file its own, repeatable, block sizes.
        Renderer (const Render& r, int oversamplingIndex) : render (r), random (7 + oversamplingIndex)
        {
            // The concrete type gives access to the value tree state used by set and the output
            // meters read by writeTo.
            processor.reset (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));

            const auto layout = r.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (layout);
            buses.outputBuses.add (layout);
            // Layout and parameters are set before prepareToPlay, so preparation sees this
            // render's channel count and oversampling choice.
            processor->setBusesLayout (buses);

            for (const auto& s : allStagesOn)
                set (s.id, s.value);
            set ("os", (float) oversamplingIndex);

            if (r.kind == Kind::driveBeforeCurveB)
            {
                set ("prePost power", 0.0f);
                set ("driveType power", 1.0f);
                set ("knob16", 1.8f);
            }
            else if (r.kind == Kind::someStagesOff)
            {
                set ("prePost power", 0.0f);
                set ("lswitcH power", 0.0f);
                set ("hswitcH power", 0.0f);
            }

            processor->setRateAndBufferSizeDetails (r.sampleRate, preparedSize);
            processor->prepareToPlay (r.sampleRate, preparedSize);
        }

        ~Renderer() { processor->releaseResources(); }

        bool writeTo (const juce::File& file)
        {
            // FileOutputStream appends to an existing file, so an old render is removed first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            if (! out.openedOk())
                return false;

            const auto input = makeInput (render.numChannels, render.sampleRate);
            juce::MidiBuffer midi;

            int blockIndex = 0;
            for (int start = 0; start < renderLength; ++blockIndex)
            {
                // Example: with start = 47500 and a draw of 900, n = 500 and the loop ends at
                // 48000.
                const auto n = juce::jmin (renderLength - start, 1 + random.nextInt (4 * preparedSize));
                // A new buffer per block, so the processor sees exactly n samples.
                juce::AudioBuffer<float> block (render.numChannels, n);
                for (int ch = 0; ch < render.numChannels; ++ch)
                    block.copyFrom (ch, 0, input, ch, start, n);

                // Short-circuiting means change never runs for the other kinds.
                const auto bypassed = render.kind == Kind::changingEveryFewBlocks && change (blockIndex, block);
                if (bypassed)
                    processor->processBlockBypassed (block, midi);
                else
                    processor->processBlock (block, midi);

                // Per block the file holds channel 0's n floats, then channel 1's if stereo, then
                // the two levels below.
                for (int ch = 0; ch < render.numChannels; ++ch)
                    out.write (block.getReadPointer (ch), sizeof (float) * (size_t) n);
                for (const auto* level : { &processor->outputMeterLeft[1], &processor->outputMeterRight[1] })
                    out.writeFloat (level->load());

                start += n;
            }

            out.flush();
            // False if any write failed.
            return out.getStatus().wasOk();
        }

    private:
        void set (const char* id, float value)
        {
            auto* p = processor->getValueTreeState().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Every third block a new pattern of switches, Heat, gains and mix (the gains ramp); now
        // and then a non-finite sample, a powered-off block, another oversampling choice or a
        // bypassed block (returns true for that one).
        bool change (int blockIndex, juce::AudioBuffer<float>& block)
        {
            // Power returns each block, so case 14 turns it off for one block only.
            set ("poweR power", 1.0f);

            // Blocks 0, 3, 6 and so on: knob16 in [1, 2), knob13 and knob14 in [-12, 12), knob15
            // in [0, 100).
            if (blockIndex % 3 == 0)
            {
                const auto pattern = random.nextInt (1 << 8);
                for (int i = 0; i < 8; ++i)
                    set (switches[i], (float) ((pattern >> i) & 1));
                set ("knob16", 1.0f + random.nextFloat());
                set ("knob13", -12.0f + 24.0f * random.nextFloat());
                set ("knob14", -12.0f + 24.0f * random.nextFloat());
                set ("knob15", 100.0f * random.nextFloat());
            }

            // Events coincide with pattern changes at times: block 66 (66 % 3 == 0, 66 % 23 == 20)
            // gets new settings and is bypassed.
            switch (blockIndex % 23)
            {
                case 5:
                    block.setSample (0, block.getNumSamples() / 2, std::numeric_limits<float>::quiet_NaN());
                    break;
                case 11:
                    block.setSample (block.getNumChannels() - 1, 0, std::numeric_limits<float>::infinity());
                    break;
                case 14:
                    set ("poweR power", 0.0f);
                    break;
                case 17:
                    // Any of the four choices, possibly the current one.
                    set ("os", (float) random.nextInt (4));
                    break;
                case 20:
                    return true;
                default:
                    break;
            }
            return false;
        }

        // Refers into renders, which outlives every Renderer.
        const Render& render;
        juce::Random random;
        std::unique_ptr<GuipluginAudioProcessor> processor;
    };
}

int runFixedRenders (const juce::File& folder)
{
    // If the folder can't be made, the first writeTo fails to open and the error is reported.
    folder.createDirectory();

    for (const auto& r : renders)
    {
        for (int oversamplingIndex = 0; oversamplingIndex < 4; ++oversamplingIndex)
        {
            const auto file =
                folder.getChildFile (juce::String (r.name) + "-os" + juce::String (oversamplingIndex) + ".raw");
            // A fresh processor per file, so no state carries from one render to the next.
            Renderer renderer (r, oversamplingIndex);
            // Stops at the first failure; files already written stay.
            if (! renderer.writeTo (file))
            {
                std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
        }
    }
    return 0;
}
