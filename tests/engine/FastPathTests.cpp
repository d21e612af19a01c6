/*
 * Runs the processor's chain against PlainProcessor, a reference built from the framework's gains,
 * oversamplers and biquads that calls ChainStep::process on each channel in turn. The comparison
 * covers mono and stereo, every oversampling choice and all 256 switch patterns, in blocks of
 * random length. The reference reads the same parameter tree as the processor, so both work from
 * the same values, and the meters must match the reference's peak followers bit for bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "EngineTestSupport.h"
#include "engine/ChainCoefficients.h"
#include "engine/ChainStep.h"
#include "engine/PeakFollower.h"

// The engine runs the chain on both channels at once; its output must be bit for bit what the
// chain gives one channel after the other, one sample at a time.

namespace
{
    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    constexpr double rate = 48000.0;
    // The processor is prepared for 64 samples, and no block is longer than that.
    constexpr int preparedSize = 64;
    // One pattern for each combination of the eight switches below.
    constexpr int numPatterns = 1 << 8;

    // Every filter shaping the sound, so that a filter run or skipped wrongly shows.
    const std::pair<const char*, float> settings[] {
        { "knob12", 70.0f },   { "knob1", 150.0f }, { "knob9", 0.4f },    { "knob5", 9.0f },   { "knob2", 600.0f },
        { "knob10", 1.8f },    { "knob6", -7.0f },  { "knob3", 4000.0f }, { "knob11", 0.3f },  { "knob7", 6.0f },
        { "knob4", 12000.0f }, { "knob8", -8.0f },  { "knob13", 3.0f },   { "knob14", -2.0f }, { "knob15", 70.0f },
    };

    // One bit per switch: the drive, its position and curve, and the five filters.
    const char* const switches[] { "dswitcH power", "prePost power", "driveType power", "lcutswitcH power",
                                   "lswitcH power", "mswitcH power", "hswitcH power",   "aswitcH power" };

    // Bit n of the pattern is the setting of switches[n], so this mapping must follow the order of
    // that array.
    ChainStep::Stages stagesOf (int pattern, float heat)
    {
        const auto on = [pattern] (int bit) { return ((pattern >> bit) & 1) != 0; };
        ChainStep::Stages s;
        s.driveOn = on (0);
        s.driveAfter = on (1);
        s.curveB = on (2);
        s.heat = heat;
        s.lowCut = on (3);
        s.lowBand = on (4);
        s.midBand = on (5);
        s.highBand = on (6);
        s.airBand = on (7);
        return s;
    }

    // The processor's work written out plainly: the framework's gains with their ramps, an
    // oversampler pair configured as the engine's, and between them ChainStep::process on each
    // channel in turn, sample by sample, with plain biquads made by the framework's makers.
    class PlainProcessor
    {
    public:
        // factor is 1, 2, 4 or 8 for index 0 to 3; oversamplers exist only above 1x.
        PlainProcessor (juce::AudioProcessorValueTreeState& tree, int numChannels, int oversamplingIndex) :
            parameters (tree),
            factor (1 << oversamplingIndex)
        {
            if (oversamplingIndex > 0)
            {
                // Wet and dry each get their own pair, so each path keeps its own filter state and
                // the dry path is up- and down-sampled just as the wet one is.
                wetOversampler = EngineTest::makeOversampler (numChannels, oversamplingIndex, preparedSize);
                dryOversampler = EngineTest::makeOversampler (numChannels, oversamplingIndex, preparedSize);
            }

            for (auto* gain : { &inputGain, &outputGain, &dryGain, &wetGain })
            {
                gain->prepare ({ rate, (juce::uint32) preparedSize, (juce::uint32) numChannels });
                // Every gain ramps over 20 ms: 960 samples at 48 kHz.
                gain->setRampDurationSeconds (0.02);
            }

            // The biquads run at the oversampled rate, so they are designed for it: for example
            // 192 kHz at index 2.
            const auto designRate = rate * factor;
            const auto f = [&] (const char* id) { return ChainCoefficients::designFrequency (designRate, value (id)); };
            const auto gain = [&] (const char* id) { return juce::Decibels::decibelsToGain ((double) value (id)); };
            // The order here is low cut, low, mid, high and air, matching the biquads array and
            // the Filters passed to ChainStep::process.
            const Coefficients::Ptr made[] {
                Coefficients::makeHighPass (designRate, f ("knob12"), 0.5),
                Coefficients::makePeakFilter (designRate, f ("knob1"), value ("knob9"), gain ("knob5")),
                Coefficients::makePeakFilter (designRate, f ("knob2"), value ("knob10"), gain ("knob6")),
                Coefficients::makePeakFilter (designRate, f ("knob3"), value ("knob11"), gain ("knob7")),
                Coefficients::makeHighShelf (designRate, f ("knob4"), 0.2, gain ("knob8")),
            };
            // Coefficients are made once, because only the switches and knob16 change during the
            // test, and both reach the chain through the stages argument.
            for (auto& channel : channels)
                for (size_t i = 0; i < 5; ++i)
                    channel.biquads[i] = ChainStep::PlainBiquad (made[i]->getRawCoefficients());
        }

        void process (juce::AudioBuffer<float>& buffer, const ChainStep::Stages& stages)
        {
            // Denormals flush to zero for the whole block; bit-for-bit equality needs tiny filter
            // tails to round the same way in both.
            const juce::ScopedNoDenormals noDenormals;

            // knob15 is a percentage: 70 gives a wet gain of 0.7 and a dry gain of 0.3. The
            // targets are set each block, and each gain ramps toward its target.
            const auto mix = value ("knob15") / 100.0f;
            inputGain.setGainLinear (juce::Decibels::decibelsToGain (value ("knob13")));
            outputGain.setGainLinear (juce::Decibels::decibelsToGain (value ("knob14")));
            dryGain.setGainLinear (1.0f - mix);
            wetGain.setGainLinear (mix);

            // The dry copy is taken before the input gain, so only the wet path gets that gain.
            juce::AudioBuffer<float> dryBuffer (buffer);
            juce::dsp::AudioBlock<float> block (buffer), dry (dryBuffer);
            inputGain.process (juce::dsp::ProcessContextReplacing<float> (block));

            // Order: dry up, wet up with the chain run on the oversampled block, wet down, dry
            // down.
            if (factor > 1)
            {
                dryOversampler->processSamplesUp (dry);
                runChain (wetOversampler->processSamplesUp (block), stages);
                wetOversampler->processSamplesDown (block);
                dryOversampler->processSamplesDown (dry);
            }
            else
            {
                // At 1x the dry buffer stays an untouched copy of the input.
                runChain (block, stages);
            }

            // Dry and wet are scaled, summed into the buffer, and only then given the output gain.
            dryGain.process (juce::dsp::ProcessContextReplacing<float> (dry));
            wetGain.process (juce::dsp::ProcessContextReplacing<float> (block));
            block.add (dry);
            outputGain.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        // The envelope after the last sample the chain processed, before downsampling and mixing.
        float level (int channel) const { return channels[(size_t) channel].follower.getEnvelope(); }

    private:
        struct Channel
        {
            ChainStep::PlainBiquad biquads[5];
            PeakFollower follower { (float) rate };
        };

        float value (const char* id) const { return parameters.getRawParameterValue (id)->load(); }

        // Each sample goes through the chain and straight into that channel's follower, so the
        // follower sees the wet signal at the processing rate.
        void runChain (const juce::dsp::AudioBlock<float>& block, const ChainStep::Stages& stages)
        {
            for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            {
                auto& c = channels[ch];
                const ChainStep::Filters<ChainStep::PlainBiquad> filters { c.biquads[0], c.biquads[1], c.biquads[2],
                                                                           c.biquads[3], c.biquads[4] };
                auto* samples = block.getChannelPointer (ch);
                for (size_t i = 0; i < block.getNumSamples(); ++i)
                {
                    samples[i] = ChainStep::process (samples[i], stages, filters);
                    c.follower.process (samples[i]);
                }
            }
        }

        juce::AudioProcessorValueTreeState& parameters;
        int factor;
        std::unique_ptr<juce::dsp::Oversampling<float>> wetOversampler, dryOversampler;
        juce::dsp::Gain<float> inputGain, outputGain, dryGain, wetGain;
        // Always two; with mono only the first is used.
        Channel channels[2];
    };

    bool sameBits (float a, float b)
    {
        // Compares bits, so -0 differs from +0 while a NaN equals the same NaN.
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
}

TEST (FastPath, EqualsThePlainChainBitForBitForEveryChoiceAndSwitchSetting)
{
    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        for (int oversamplingIndex = 0; oversamplingIndex < 4; ++oversamplingIndex)
        {
            const auto numChannels = layout.size();
            SCOPED_TRACE (juce::String (numChannels) + " channel(s), oversampling index "
                          + juce::String (oversamplingIndex));

            EngineTest::DirectProcessor engine (layout);
            for (const auto& [id, value] : settings)
                engine.set (id, value);
            // Settings and the oversampling choice are set before prepare, so the processor is
            // prepared with them.
            engine.set ("os", (float) oversamplingIndex);
            engine.prepare (rate, preparedSize);

            auto& tree = engine.instance->getValueTreeState();
            // Built after prepare from the same tree, so its coefficients come from the same
            // parameter values.
            PlainProcessor plain (tree, numChannels, oversamplingIndex);

            // Every switch setting once, in an order in which each filter is switched off and on
            // again many times with a signal passing (a skipped filter keeps its state); blocks of
            // random lengths up to the prepared size, the first ones during the fade-in.
            juce::Random random (oversamplingIndex);
            // 256 × 64 samples: enough, since each of the 256 blocks takes at most 64.
            const auto input = EngineTest::noise (numChannels, numPatterns * preparedSize, 0.6f);
            int start = 0;
            for (int step = 0; step < numPatterns; ++step)
            {
                // 167 is odd and so shares no factor with 256, so each pattern comes up exactly
                // once: step 1 gives 167, step 2 gives 334 mod 256 = 78.
                const auto pattern = (step * 167) % numPatterns;
                for (int bit = 0; bit < 8; ++bit)
                    engine.set (switches[bit], (float) ((pattern >> bit) & 1));
                // Heat steps from 1.0 to 2.0 in tenths; pattern 13 gives 13 mod 11 = 2, so heat
                // 1.2.
                engine.set ("knob16", 1.0f + (float) (pattern % 11) / 10.0f);
                // Heat is read back from the tree, so the reference uses whatever value the
                // parameter stored.
                const auto stages = stagesOf (pattern, tree.getRawParameterValue ("knob16")->load());

                // Lengths from 1 to 64.
                const auto n = 1 + random.nextInt (preparedSize);
                juce::AudioBuffer<float> fast (numChannels, n), expected (numChannels, n);
                for (int ch = 0; ch < numChannels; ++ch)
                {
                    fast.copyFrom (ch, 0, input, ch, start, n);
                    expected.copyFrom (ch, 0, input, ch, start, n);
                }
                start += n;

                engine.process (fast);
                plain.process (expected, stages);

                const auto difference = EngineTest::firstDifference (fast, expected);
                // The message dereferences difference, which gtest evaluates only when the
                // assertion fails, that is, when a difference exists.
                ASSERT_FALSE (difference.has_value())
                    << "switch pattern " << pattern << ", channel " << difference->first << ", sample "
                    << difference->second << ": " << fast.getSample (difference->first, difference->second)
                    << " instead of " << expected.getSample (difference->first, difference->second);

                // Each published level is its channel's follower after the block's last sample;
                // without a second channel the right level is never written.
                ASSERT_TRUE (sameBits (engine.instance->outputMeterLeft[1].load(), plain.level (0))) << pattern;
                ASSERT_TRUE (
                    sameBits (engine.instance->outputMeterRight[1].load(), numChannels == 2 ? plain.level (1) : 0.0f))
                    << pattern;
            }
        }
    }
}
