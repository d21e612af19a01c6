// setStateInformation on hostile state data: the crafted cases of the hostile-state tests (lying
// counts, deep nesting, foreign files, non-finite values), a valid state for comparison, and
// batches of mutated states and random blobs.
//
// The file builds against any version of the processor. A version that reads state data without
// walking it first hangs, exhausts memory or overflows its stack on the full-size cases, so on
// such a version run only the scaled ones (--benchmark_filter=state/scaled/ or state/valid),
// whose claimed counts grow in steps: their times show how the full size would go.

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/GuipluginAudioProcessor.h"

namespace
{
    // Writes the value-tree stream piece by piece, so that its counts can lie.
    class Bytes
    {
    public:
        Bytes& text (const char* utf8)
        {
            out.writeString (juce::String::fromUTF8 (utf8));
            return *this;
        }
        Bytes& count (int value)
        {
            out.writeCompressedInt (value);
            return *this;
        }
        Bytes& raw (std::initializer_list<int> values)
        {
            for (auto b : values)
                out.writeByte ((char) b);
            return *this;
        }
        Bytes& tree (const juce::ValueTree& t)
        {
            t.writeToStream (out);
            return *this;
        }
        juce::MemoryBlock block() const { return out.getMemoryBlock(); }

    private:
        juce::MemoryOutputStream out;
    };

    // A processor with every parameter away from its default and the values in its tree.
    std::unique_ptr<GuipluginAudioProcessor> makeProcessor()
    {
        std::unique_ptr<GuipluginAudioProcessor> processor (
            static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
        processor->getValueTreeState().copyState();
        return processor;
    }

    juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock withValue (juce::AudioProcessorValueTreeState& tree, const char* id, const juce::var& value)
    {
        auto copy = tree.copyState();
        copy.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
        return Bytes().tree (copy).block();
    }

    juce::MemoryBlock nestedChildren (int levels)
    {
        Bytes b;
        b.text ("Rovurod3").count (0).count (levels > 1 ? 1 : 0);
        for (int level = 2; level <= levels; ++level)
            b.text ("a").count (0).count (level < levels ? 1 : 0);
        return b.block();
    }

    juce::MemoryBlock nestedLists (int levels)
    {
        Bytes b;
        b.text ("Rovurod3").count (1).text ("deep");
        for (int i = 0; i < levels; ++i)
            b.raw ({ 1, 1, 7, 1, 1 });
        return b.raw ({ 0 }).count (0).block();
    }

    juce::MemoryBlock propertyCount (int claimed)
    {
        return Bytes().text ("Rovurod3").count (claimed).block();
    }

    juce::MemoryBlock listCount (int claimed)
    {
        return Bytes().text ("Rovurod3").count (1).text ("list").count (1).raw ({ 7 }).count (claimed).block();
    }

    juce::MemoryBlock childCount (int claimed)
    {
        return Bytes().text ("Rovurod3").count (0).count (claimed).block();
    }

    juce::MemoryBlock pngFile()
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock wavFile()
    {
        auto* out = new juce::MemoryOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (out, 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> sound (2, 64);
        sound.clear();
        writer->writeFromAudioSampleBuffer (sound, 0, 64);
        writer->flush();
        return out->getMemoryBlock();
    }

    juce::MemoryBlock otherPluginState (juce::AudioProcessorValueTreeState& tree)
    {
        auto copy = tree.copyState();
        juce::ValueTree other ("PARAMETERS");
        other.copyPropertiesAndChildrenFrom (copy, nullptr);
        return Bytes().tree (other).block();
    }

    // Restores the same bytes over and over; a refused case leaves the state as it was, so every
    // iteration does the same work.
    void restoreCase (benchmark::State& state, juce::MemoryBlock (*make) (juce::AudioProcessorValueTreeState&))
    {
        auto processor = makeProcessor();
        const auto data = make (processor->getValueTreeState());
        const auto before = processor->getValueTreeState().state;

        for (auto _ : state)
            processor->setStateInformation (data.getData(), (int) data.getSize());

        state.counters["bytes"] = (double) data.getSize();
        state.counters["refused"] = processor->getValueTreeState().state == before ? 1.0 : 0.0;
    }

    void restoreScaled (benchmark::State& state, juce::MemoryBlock (*make) (int))
    {
        auto processor = makeProcessor();
        const auto data = make ((int) state.range (0));
        const auto before = processor->getValueTreeState().state;

        for (auto _ : state)
            processor->setStateInformation (data.getData(), (int) data.getSize());

        state.counters["claimed"] = (double) state.range (0);
        state.counters["refused"] = processor->getValueTreeState().state == before ? 1.0 : 0.0;
    }

    // A batch of inputs, restored one after the other; the time is per input.
    void restoreBatch (benchmark::State& state, const std::vector<juce::MemoryBlock>& inputs,
                       GuipluginAudioProcessor& processor)
    {
        int accepted = 0;

        for (auto _ : state)
        {
            accepted = 0;
            for (const auto& input : inputs)
            {
                const auto before = processor.getValueTreeState().state;
                processor.setStateInformation (input.getData(), (int) input.getSize());
                accepted += processor.getValueTreeState().state == before ? 0 : 1;
            }
        }

        state.SetItemsProcessed (state.iterations() * (int64_t) inputs.size());
        state.counters["accepted"] = (double) accepted / (double) inputs.size();
    }

    // Mutations of a real state chunk (bit flips, byte replacements, insertions, deletions,
    // truncations), a fixed batch of 1000 from a fixed seed.
    void fuzzBatch (benchmark::State& state)
    {
        auto processor = makeProcessor();
        const auto seed = stateOf (*processor);
        const auto* bytes = static_cast<const std::uint8_t*> (seed.getData());

        juce::Random random (0x5eedf00d);
        std::vector<juce::MemoryBlock> inputs;
        for (int n = 0; n < 1000; ++n)
        {
            std::vector<std::uint8_t> d (bytes, bytes + seed.getSize());
            for (int m = 1 + random.nextInt (4); --m >= 0;)
            {
                const auto at = (size_t) random.nextInt ((int) d.size());
                switch (random.nextInt (5))
                {
                    case 0:
                        d[at] ^= (std::uint8_t) (1 << random.nextInt (8));
                        break;
                    case 1:
                        d[at] = (std::uint8_t) random.nextInt (256);
                        break;
                    case 2:
                        d.insert (d.begin() + (std::ptrdiff_t) at, (size_t) 1 + (size_t) random.nextInt (8),
                                  (std::uint8_t) random.nextInt (256));
                        break;
                    case 3:
                        d.erase (d.begin() + (std::ptrdiff_t) at,
                                 d.begin() + (std::ptrdiff_t) std::min (d.size() - 1, at + 8));
                        break;
                    default:
                        d.resize (std::max ((size_t) 1, at));
                        break;
                }
            }
            inputs.emplace_back (d.data(), d.size());
        }

        restoreBatch (state, inputs, *processor);
    }

    void randomBlobs (benchmark::State& state)
    {
        auto processor = makeProcessor();
        juce::Random random (0xb10b);
        std::vector<juce::MemoryBlock> inputs;
        for (int n = 0; n < 1000; ++n)
        {
            juce::MemoryBlock blob (64);
            random.fillBitsRandomly (blob.getData(), blob.getSize());
            inputs.push_back (blob);
        }

        restoreBatch (state, inputs, *processor);
    }

    using Maker = juce::MemoryBlock (*) (juce::AudioProcessorValueTreeState&);

    const struct
    {
        const char* name;
        Maker make;
    } craftedCases[] {
        { "propertyCount0x7fffffff", [] (juce::AudioProcessorValueTreeState&) { return propertyCount (0x7fffffff); } },
        { "listCount0x7fffffff", [] (juce::AudioProcessorValueTreeState&) { return listCount (0x7fffffff); } },
        { "childCount1.2e9", [] (juce::AudioProcessorValueTreeState&) { return childCount (1200000000); } },
        { "nestedChildren200000", [] (juce::AudioProcessorValueTreeState&) { return nestedChildren (200000); } },
        { "nestedLists200000", [] (juce::AudioProcessorValueTreeState&) { return nestedLists (200000); } },
        { "truncatedCount",
          [] (juce::AudioProcessorValueTreeState&) {
              return Bytes().text ("Rovurod3").raw ({ 4, 0xff, 0xff }).block();
          } },
        { "png", [] (juce::AudioProcessorValueTreeState&) { return pngFile(); } },
        { "wav", [] (juce::AudioProcessorValueTreeState&) { return wavFile(); } },
        { "otherPlugin", otherPluginState },
        { "nanValue", [] (juce::AudioProcessorValueTreeState& t)
          { return withValue (t, "knob2", std::numeric_limits<double>::quiet_NaN()); } },
        { "infValue", [] (juce::AudioProcessorValueTreeState& t)
          { return withValue (t, "knob3", std::numeric_limits<double>::infinity()); } },
    };

    [[maybe_unused]] const int registered = []
    {
        for (const auto& c : craftedCases)
            benchmark::RegisterBenchmark ((std::string ("state/crafted/") + c.name).c_str(), restoreCase, c.make);

        benchmark::RegisterBenchmark ("state/valid", restoreCase,
                                      [] (juce::AudioProcessorValueTreeState& t)
                                      { return withValue (t, "knob2", 700.0); });

        benchmark::RegisterBenchmark ("state/scaled/propertyCount", restoreScaled, propertyCount)
            ->RangeMultiplier (16)
            ->Range (1 << 12, 1 << 20)
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("state/scaled/listCount", restoreScaled, listCount)
            ->RangeMultiplier (16)
            ->Range (1 << 12, 1 << 20)
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("state/scaled/childCount", restoreScaled, childCount)
            ->RangeMultiplier (16)
            ->Range (1 << 12, 1 << 20)
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("state/scaled/nestedChildren", restoreScaled, nestedChildren)
            ->RangeMultiplier (8)
            ->Range (1 << 6, 1 << 12)
            ->Unit (benchmark::kMicrosecond);

        benchmark::RegisterBenchmark ("state/fuzzBatch", fuzzBatch)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("state/randomBlobs", randomBlobs)->Unit (benchmark::kMicrosecond);
        return 0;
    }();
}
