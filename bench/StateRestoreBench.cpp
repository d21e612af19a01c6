// setStateInformation on hostile state data: the crafted cases of the hostile-state tests (lying
// counts, deep nesting, foreign files, non-finite values), states whose counts are honest but costly
// to read (distinct names, children, lists) at sizes up to 16 MB, a valid state for comparison, and
// batches of mutated states and random blobs. The honest cases also report the most heap memory one
// restore held at once beyond what the processor held before ("peakMB").
//
// The file builds against any version of the processor. A version that reads state data without
// walking it first hangs, exhausts memory or overflows its stack on the full-size cases, so on
// such a version run only the scaled ones (--benchmark_filter=state/scaled/ or state/valid),
// whose claimed counts grow in steps: their times show how the full size would go.

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CraftedStates.h"
#include "ScopedAllocationCount.h"
#include "engine/GuipluginAudioProcessor.h"
#include "engine/StateStreamValidator.h"

namespace
{
    using namespace CraftedStates;

    // Makes a case's data; gets the state of the processor whose restores are measured.
    using Maker = juce::MemoryBlock (*) (const juce::ValueTree& processorState);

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

    // Restores the same bytes over and over; a refused case leaves the state as it was, so every
    // iteration does the same work.
    void restoreCase (benchmark::State& state, Maker make)
    {
        auto processor = makeProcessor();
        const auto data = make (processor->getValueTreeState().copyState());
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

    // A state of an honest case filling about state.range (0) bytes. After the timed restores one
    // more is measured for memory.
    void restoreHonest (benchmark::State& state, juce::MemoryBlock (*make) (int count), int bytesPerItem)
    {
        auto processor = makeProcessor();
        const auto data = make ((int) (state.range (0) / bytesPerItem));
        const auto before = processor->getValueTreeState().state;

        for (auto _ : state)
            processor->setStateInformation (data.getData(), (int) data.getSize());

        state.counters["bytes"] = (double) data.getSize();
        state.counters["refused"] = processor->getValueTreeState().state == before ? 1.0 : 0.0;

        std::size_t peakBytes = 0;
        long allocations = 0;
        {
            ScopedAllocationCount count;
            processor->setStateInformation (data.getData(), (int) data.getSize());
            peakBytes = count.peakBytes();
            allocations = count.count();
        }
        state.counters["peakMB"] = (double) peakBytes / (1024.0 * 1024.0);
        state.counters["allocations"] = (double) allocations;
    }

    // Every limit of the state check reached at once: the most a state can make the reader do.
    juce::MemoryBlock atEveryLimit (int)
    {
        using V = StateStreamValidator;
        Bytes b;
        b.text ("Rovurod3").count (V::maxProperties);
        b.text ("list").raw (listValue (V::maxListElements, juce::MemoryBlock ((size_t) V::maxListElements, true)));
        for (int i = 1; i < V::maxProperties; ++i)
            b.text (distinctName (i).toRawUTF8()).count (0);
        b.count (V::maxTrees - 1);
        for (int i = 1; i < V::maxTrees; ++i)
            b.text (distinctName (i).toRawUTF8()).count (0).count (0);
        return b.block();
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

    const struct
    {
        const char* name;
        Maker make;
    } craftedCases[] {
        { "propertyCount0x7fffffff", [] (const juce::ValueTree&) { return propertyCount (0x7fffffff); } },
        { "listCount0x7fffffff", [] (const juce::ValueTree&) { return listCount (0x7fffffff); } },
        { "childCount1.2e9", [] (const juce::ValueTree&) { return childCount (1200000000); } },
        { "nestedChildren200000", [] (const juce::ValueTree&) { return nestedChildren (200000); } },
        { "nestedLists200000", [] (const juce::ValueTree&) { return nestedListsIgnoringSizes (200000); } },
        { "truncatedCount",
          [] (const juce::ValueTree&) {
              return Bytes().text ("Rovurod3").raw ({ 4, 0xff, 0xff }).block();
          } },
        { "png", [] (const juce::ValueTree&) { return pngFile(); } },
        { "wav", [] (const juce::ValueTree&) { return wavFile(); } },
        { "otherPlugin", otherPluginState },
        { "nanValue",
          [] (const juce::ValueTree& t) { return withValue (t, "knob2", std::numeric_limits<double>::quiet_NaN()); } },
        { "infValue",
          [] (const juce::ValueTree& t) { return withValue (t, "knob3", std::numeric_limits<double>::infinity()); } },
    };

    [[maybe_unused]] const int registered = []
    {
        for (const auto& c : craftedCases)
            benchmark::RegisterBenchmark ((std::string ("state/crafted/") + c.name).c_str(), restoreCase, c.make);

        benchmark::RegisterBenchmark ("state/valid", restoreCase,
                                      [] (const juce::ValueTree& t) { return withValue (t, "knob2", 700.0); });

        // Claimed counts in steps from the smallest to the largest.
        const struct
        {
            const char* name;
            juce::MemoryBlock (*make) (int claimed);
            int step, smallest, largest;
        } scaledCases[] {
            { "propertyCount", propertyCount, 16, 1 << 12, 1 << 20 },
            { "listCount", listCount, 16, 1 << 12, 1 << 20 },
            { "childCount", childCount, 16, 1 << 12, 1 << 20 },
            { "nestedChildren", nestedChildren, 8, 1 << 6, 1 << 12 },
        };

        for (const auto& c : scaledCases)
            benchmark::RegisterBenchmark ((std::string ("state/scaled/") + c.name).c_str(), restoreScaled, c.make)
                ->RangeMultiplier (c.step)
                ->Range (c.smallest, c.largest)
                ->Unit (benchmark::kMicrosecond);

        // Honest counts, by the size of the data: 16 KB to 16 MB.
        const struct
        {
            const char* name;
            juce::MemoryBlock (*make) (int count);
            int bytesPerItem;
        } honestCases[] {
            { "namesAtRoot", namesAtRoot, 10 },
            { "namesInChildren", [] (int count) { return namesInChildren (count); }, 10 },
            { "emptyChildren", emptyChildren, 4 },
            { "longList", longList, 1 },
            { "listOfLists", listOfLists, 6 },
            { "paddedState",
              [] (int count)
              { return paddedTo (Bytes().text ("Rovurod3").count (0).count (0).block(), (size_t) count); },
              1 },
        };

        for (const auto& c : honestCases)
            benchmark::RegisterBenchmark ((std::string ("state/honest/") + c.name).c_str(), restoreHonest, c.make,
                                          c.bytesPerItem)
                ->RangeMultiplier (4)
                ->Range (16 << 10, 16 << 20)
                ->Unit (benchmark::kMillisecond);

        benchmark::RegisterBenchmark ("state/honest/atEveryLimit", restoreHonest, atEveryLimit, 1)
            ->Arg (1)
            ->Unit (benchmark::kMillisecond);

        benchmark::RegisterBenchmark ("state/fuzzBatch", fuzzBatch)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("state/randomBlobs", randomBlobs)->Unit (benchmark::kMicrosecond);
        return 0;
    }();
}
