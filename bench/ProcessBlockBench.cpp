// processBlock at 48 kHz, stereo, 512-sample blocks, every stage on, for each oversampling
// choice; beside it a plain loop doing the same arithmetic (gains, dry copy, the same
// oversamplers, five double precision biquads, the drive and the level follower per sample, the
// mix), so the engine's own overhead shows as the ratio of the two.

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EditorOpenBench.h"
#include "FixedRender.h"
#include "engine/DriveCurves.h"
#include "engine/GuipluginAudioProcessor.h"
#include "engine/PeakFollower.h"
#include "engine/ChainStep.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Blocks of 512 are fed to a processor prepared for 1024; the reference's oversamplers are
    // sized from this too.
    constexpr int preparedSize = 1024; // what a plug-in wrapper prepares with at least
    constexpr int numChannels = 2;

    // Index is the "os" value and the log2 of the factor (choice 3 is 1 << 3 = 8x). printSummary
    // finds runs by "engine/" or "reference/" plus these names.
    const char* const choiceNames[] { "off", "2x", "4x", "8x" };

    // Every stage on, the drive after the filters, a partly wet mix.
    struct Setting
    {
        const char* id;
        float value;
    };
    // The engine sets these on its parameters and the reference reads them through valueOf, so
    // changing one value changes both sides alike.
    const Setting allStagesOn[] {
        { "knob13", 2.0f },           { "knob14", -1.5f },         { "knob15", 70.0f },       { "knob1", 120.0f },
        { "knob2", 500.0f },          { "knob3", 3000.0f },        { "knob4", 10000.0f },     { "knob5", 4.0f },
        { "knob6", -3.0f },           { "knob7", 2.5f },           { "knob8", 5.0f },         { "knob9", 0.7f },
        { "knob10", 1.2f },           { "knob11", 0.9f },          { "knob12", 50.0f },       { "knob16", 1.4f },
        { "poweR power", 1.0f },      { "driveType power", 0.0f }, { "prePost power", 1.0f }, { "dswitcH power", 1.0f },
        { "lcutswitcH power", 1.0f }, { "lswitcH power", 1.0f },   { "mswitcH power", 1.0f }, { "hswitcH power", 1.0f },
        { "aswitcH power", 1.0f },
    };

    // Linear search by id; an id absent from the table, such as "os", gives 0. Only called outside
    // the timed loops.
    float valueOf (const char* id)
    {
        for (const auto& s : allStagesOn)
            if (juce::String (s.id) == id)
                return s.value;
        return 0.0f;
    }

    // Seed 42 gives the same block for engine and reference; the two channels take consecutive
    // draws, so they differ, each within ±0.5.
    juce::AudioBuffer<float> makeInput()
    {
        juce::AudioBuffer<float> input (numChannels, blockSize);
        juce::Random random (42);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        return input;
    }

    // Processing is in place, so each iteration restores the input; otherwise every block would
    // process the previous output again.
    void copyInto (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, blockSize);
    }

    //==============================================================================
    void engineBlock (benchmark::State& state, int choice)
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        auto& tree = static_cast<GuipluginAudioProcessor&> (*processor).getValueTreeState();

        for (const auto& s : allStagesOn)
        {
            auto* p = tree.getParameter (s.id);
            p->setValueNotifyingHost (p->convertTo0to1 (s.value));
        }
        auto* os = tree.getParameter ("os");
        // Set before prepareToPlay so preparation uses this oversampling choice.
        os->setValueNotifyingHost (os->convertTo0to1 ((float) choice));

        processor->setRateAndBufferSizeDetails (sampleRate, preparedSize);
        processor->prepareToPlay (sampleRate, preparedSize);

        const auto input = makeInput();
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        // Past the fade-in, so every gain runs at its target as in the reference.
        for (int i = 0; i < 8; ++i)
        {
            copyInto (buffer, input);
            processor->processBlock (buffer, midi);
        }

        for (auto _ : state)
        {
            // The copy is timed here as in the reference, so it doesn't skew the ratio.
            copyInto (buffer, input);
            processor->processBlock (buffer, midi);
            // Keeps the compiler from dropping the processed output as unused.
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        processor->releaseResources();
        // Items are samples per channel, so the rate reads as samples per second.
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    //==============================================================================
    // The reference: the same work written out plainly, coefficients made once. The filters run
    // in double precision, the sample widened before the first and rounded after the last, as in
    // the engine.
    struct ReferenceChannel
    {
        // Run in series in this order for every sample.
        ChainStep::PlainBiquad lowCut, low, mid, high, air;
        PeakFollower follower { (float) sampleRate };
        // Only the latest follower output is kept; referenceBlock passes it to DoNotOptimize so
        // the follower's work isn't dropped.
        float level = 0.0f;

        // rate is the oversampled rate (192000 at choice 2), so the corners keep their Hz at every
        // factor. gain turns decibels into a factor, e.g. knob5's 4 dB into about 1.585.
        void design (double rate)
        {
            using C = juce::dsp::IIR::Coefficients<double>;
            const auto v = [] (const char* id) { return (double) valueOf (id); };
            const auto gain = [&v] (const char* id) { return juce::Decibels::decibelsToGain (v (id)); };
            using Biquad = ChainStep::PlainBiquad;
            lowCut = Biquad (C::makeHighPass (rate, v ("knob12"), 0.5)->getRawCoefficients());
            low = Biquad (C::makePeakFilter (rate, v ("knob1"), v ("knob9"), gain ("knob5"))->getRawCoefficients());
            mid = Biquad (C::makePeakFilter (rate, v ("knob2"), v ("knob10"), gain ("knob6"))->getRawCoefficients());
            high = Biquad (C::makePeakFilter (rate, v ("knob3"), v ("knob11"), gain ("knob7"))->getRawCoefficients());
            air = Biquad (C::makeHighShelf (rate, v ("knob4"), 0.2, gain ("knob8"))->getRawCoefficients());
        }

        // Widens to double for the five filters, rounds to float for the drive, then feeds the
        // driven sample to the follower.
        void run (float* data, size_t numSamples, float heat) noexcept
        {
            for (size_t i = 0; i < numSamples; ++i)
            {
                auto y = (double) data[i];
                y = lowCut.processSample (y);
                y = low.processSample (y);
                y = mid.processSample (y);
                y = high.processSample (y);
                y = air.processSample (y);
                const auto x = DriveCurves::curveA ((float) y, heat);
                data[i] = x;
                level = follower.process (x);
            }
        }
    };

    void referenceBlock (benchmark::State& state, int choice)
    {
        // Flushes denormal floats to zero on this thread while the reference runs, so decaying
        // filter state doesn't slow it.
        const juce::ScopedNoDenormals noDenormals;
        // 1 for choice 0, 8 for choice 3.
        const auto factor = 1 << choice;
        const auto heat = valueOf ("knob16");
        const auto inputGain = juce::Decibels::decibelsToGain (valueOf ("knob13"));
        const auto outputGain = juce::Decibels::decibelsToGain (valueOf ("knob14"));
        // 70 gives wet 0.7 and dry 0.3.
        const auto wet = valueOf ("knob15") / 100.0f;
        const auto dry = 1.0f - wet;

        ReferenceChannel channels[numChannels];
        for (auto& c : channels)
            c.design (sampleRate * factor);

        std::unique_ptr<juce::dsp::Oversampling<float>> wetOversampler, dryOversampler;
        // The dry copy is taken up and straight back down through its own oversampler, so it
        // carries the same half-band filtering as the wet signal before the two are mixed.
        if (choice > 0)
        {
            for (auto* o : { &wetOversampler, &dryOversampler })
            {
                *o = std::make_unique<juce::dsp::Oversampling<float>> (
                    (size_t) numChannels, (size_t) choice, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                    true, false);
                (*o)->initProcessing ((size_t) preparedSize << choice);
            }
        }

        const auto input = makeInput();
        juce::AudioBuffer<float> buffer (numChannels, blockSize), dryBuffer (numChannels, blockSize);

        for (auto _ : state)
        {
            copyInto (buffer, input);
            juce::dsp::AudioBlock<float> block (buffer), dryBlock (dryBuffer);

            // The dry copy is taken before the input gain, so only the wet path gets it; both get
            // the output gain at the end.
            dryBlock.copyFrom (block);
            block.multiplyBy (inputGain);

            if (choice > 0)
            {
                dryOversampler->processSamplesUp (dryBlock);
                // The returned block is factor times longer: 512 * 4 = 2048 samples at choice 2.
                auto up = wetOversampler->processSamplesUp (block);
                for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
                    channels[ch].run (up.getChannelPointer (ch), up.getNumSamples(), heat);
                wetOversampler->processSamplesDown (block);
                dryOversampler->processSamplesDown (dryBlock);
            }
            else
            {
                for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
                    channels[ch].run (block.getChannelPointer (ch), block.getNumSamples(), heat);
            }

            // out = (0.7 * processed + 0.3 * dry) * outputGain, where knob14's -1.5 dB gives about
            // 0.841.
            block.multiplyBy (wet);
            block.addProductOf (dryBlock, dry);
            block.multiplyBy (outputGain);

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::DoNotOptimize (channels[0].level);
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    //==============================================================================
    // Prints the usual table, keeps each run's CPU time per block, and ends with the ratios.
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        // Keeps only per-iteration runs without errors, skipping aggregates; the adjusted CPU time
        // is per block in the run's unit, and the multiplier ratio turns it into nanoseconds, e.g.
        // 0.02 ms into 20000 ns.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                    nanoseconds[run.benchmark_name()].push_back (
                        run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier (benchmark::kNanosecond)
                        / benchmark::GetTimeUnitMultiplier (run.time_unit));
        }

        // The median over repetitions (--benchmark_repetitions), or the single run.
        static double median (std::vector<double> values)
        {
            std::sort (values.begin(), values.end());
            const auto n = values.size();
            return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
        }

        void printSummary() const
        {
            std::printf ("\n%-6s %18s %18s %8s\n", "choice", "engine ns/block", "reference ns/block", "ratio");
            for (const auto* name : choiceNames)
            {
                const auto e = nanoseconds.find (std::string ("engine/") + name);
                const auto r = nanoseconds.find (std::string ("reference/") + name);
                // A choice is left out unless both sides ran, for instance when --benchmark_filter
                // selected only one of them.
                if (e == nanoseconds.end() || r == nanoseconds.end())
                    continue;
                const auto engine = median (e->second);
                const auto reference = median (r->second);
                // A ratio of 1.25 means the engine takes 25% longer per block than the plain loop.
                std::printf ("%-6s %18.0f %18.0f %8.2f\n", name, engine, reference, engine / reference);
            }
        }

    private:
        // Keyed by full benchmark name, one value per repetition; the editor runs land here too
        // but are never printed.
        std::map<std::string, std::vector<double>> nanoseconds;
    };
}

static int runBenchmarks (int argc, char** argv)
{
    for (int choice = 0; choice < 4; ++choice)
    {
        benchmark::RegisterBenchmark ((std::string ("engine/") + choiceNames[choice]).c_str(), engineBlock, choice);
        // All registration happens before Initialize, so filters and repetitions on the command
        // line apply to these.
        benchmark::RegisterBenchmark ((std::string ("reference/") + choiceNames[choice]).c_str(), referenceBlock,
                                      choice);
    }

    registerEditorOpenBenchmarks();

    benchmark::Initialize (&argc, argv);
    // Initialize removes the flags it recognises; anything left, such as a bare "--render-to" with
    // no folder, ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // Printed after every run and before Shutdown.
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}

int main (int argc, char** argv)
{
    // A new instance writes its "Default" preset under the documents folder: keep that out of
    // the real home folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("rovurod3-bench-home", {}, false);
    home.createDirectory();
    // Set before the JUCE initialiser and any processor exist, so every later lookup of the home
    // folder sees it.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // The inner scope shuts JUCE down before the temporary home is deleted.
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        // Modes are chosen by exact argument count: "--editor-first-open" alone, or "--render-to
        // <folder>" with the folder taken relative to the working directory; anything else runs
        // the benchmarks.
        const auto isEditorFirstOpen = argc == 2 && juce::String (argv[1]) == editorFirstOpenFlag;
        const auto isFixedRender = argc == 3 && juce::String (argv[1]) == fixedRenderFlag;
        if (isEditorFirstOpen)
            result = runEditorFirstOpen();
        else if (isFixedRender)
            result = runFixedRenders (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        else
            result = runBenchmarks (argc, argv);
    }

    home.deleteRecursively();
    return result;
}
