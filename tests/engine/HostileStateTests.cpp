// State data from outside (a host's project, a preset file, Next/Previous in the preset box) is
// checked before the framework's value-tree reader sees it: crafted counts, deep nesting, foreign
// files and non-finite parameter values are refused quickly, without a large allocation, and
// change nothing; legitimate states still load as before.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CraftedStates.h"
#include "ScopedAllocationCount.h"
#include "StateTestSupport.h"
#include "engine/GuipluginAudioProcessor.h"
#include "engine/StateStreamValidator.h"
#include "presets/PresetBox.h"
#include "presets/ProcessorPresetManager.h"
#include "support/MessageLoop.h"
#include "support/TestHost.h"

namespace
{
    // Bounds for restoring one crafted case. A case the stream walk refuses allocates nothing at
    // all; one refused for a non-finite value after reading (a real state of about 1.2 KB) takes
    // about 400 blocks, none over 400 bytes. What the crafted counts claim would need gigabytes
    // in one block, or thousands of millions of blocks.
    constexpr std::size_t largestAllowedAllocation = 4096;
    constexpr long mostAllowedAllocations = 2000;

    using namespace CraftedStates;

    // Every parameter changed, the values in the tree, and a preset name and flag that no
    // restore of a crafted case could produce by accident.
    void prepareState (TestHost& host)
    {
        StateTest::applyChanged (host);

        auto& tree = host.processor().getValueTreeState();
        tree.state.setProperty (nameProperty, "Before The Attack", nullptr);
        tree.state.setProperty (flagProperty, true, nullptr);
    }

    juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // The bytes with count bytes at offset replaced by others.
    juce::MemoryBlock spliced (const juce::MemoryBlock& source, size_t offset, size_t count,
                               std::initializer_list<int> replacement)
    {
        const auto* bytes = static_cast<const char*> (source.getData());
        juce::MemoryOutputStream out;
        out.write (bytes, offset);
        for (auto b : replacement)
            out.writeByte ((char) b);
        out.write (bytes + offset + count, source.getSize() - offset - count);
        return out.getMemoryBlock();
    }

    size_t offsetOf (const juce::MemoryBlock& block, const char* text)
    {
        const auto* begin = static_cast<const char*> (block.getData());
        const std::string haystack (begin, block.getSize());
        const auto at = haystack.find (text);
        EXPECT_NE (at, std::string::npos) << text;
        return at == std::string::npos ? 0 : at;
    }

    juce::MemoryBlock randomBytes (juce::int64 seed, int size)
    {
        juce::Random random (seed);
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    }

    struct Case
    {
        std::string what;
        juce::MemoryBlock data;
    };

    // Every crafted case; state is a real state tree of the plug-in with values in it.
    std::vector<Case> craftedCases (const juce::ValueTree& state)
    {
        const auto real = streamOf (state);
        std::vector<Case> cases;

        // The counts of the issue.
        cases.push_back ({ "property count 0x7fffffff (14 bytes)", propertyCount (0x7fffffff) });
        cases.push_back ({ "list property claiming 0x7fffffff entries", listCount (0x7fffffff) });
        cases.push_back ({ "list property claiming 0x7fffffff entries, sized for its count",
                           Bytes()
                               .text ("Rovurod3")
                               .count (1)
                               .text ("list")
                               .count (6)
                               .raw ({ 7, 0x04, 0xff, 0xff, 0xff, 0x7f })
                               .count (0)
                               .block() });
        cases.push_back ({ "child count 1.2e9", childCount (1200000000) });
        cases.push_back ({ "real state with its child count raised to 0x7fffffff",
                           spliced (real, offsetOf (real, "PARAM") - 2, 2, { 0x04, 0xff, 0xff, 0xff, 0x7f }) });
        cases.push_back ({ "real state with a parameter's property count raised",
                           spliced (real, offsetOf (real, "PARAM") + 6, 2, { 0x04, 0x00, 0x00, 0x00, 0x40 }) });
        cases.push_back ({ "binary value claiming 1 GB", Bytes()
                                                             .text ("Rovurod3")
                                                             .count (1)
                                                             .text ("blob")
                                                             .raw ({ 0x04, 0x00, 0x00, 0x00, 0x40, 8, 1, 2, 3 })
                                                             .count (0)
                                                             .block() });
        cases.push_back ({ "string value claiming 1 GB", Bytes()
                                                             .text ("Rovurod3")
                                                             .count (1)
                                                             .text ("text")
                                                             .raw ({ 0x04, 0x00, 0x00, 0x00, 0x40, 5, 'a', 0 })
                                                             .count (0)
                                                             .block() });

        // Nesting.
        cases.push_back ({ "children nested 200000 deep", nestedChildren (200000) });
        cases.push_back (
            { "children nested one level past the limit", nestedChildren (StateStreamValidator::maxNestingDepth + 1) });
        cases.push_back (
            { "lists nested one level past the limit", nestedLists (StateStreamValidator::maxNestingDepth) });
        cases.push_back ({ "lists nested 200000 deep, sizes ignored", nestedListsIgnoringSizes (200000) });

        // Counts cut off or malformed.
        cases.push_back (
            { "truncated inside the property count", Bytes().text ("Rovurod3").raw ({ 0x04, 0xff, 0xff }).block() });
        cases.push_back ({ "truncated inside a value's size",
                           Bytes().text ("Rovurod3").count (1).text ("name").raw ({ 0x02, 0x10 }).block() });
        cases.push_back ({ "truncated inside the child count",
                           Bytes().text ("Rovurod3").count (0).raw ({ 0x03, 0x01, 0x00 }).block() });
        cases.push_back (
            { "truncated inside a list's count",
              Bytes().text ("Rovurod3").count (1).text ("list").raw ({ 0x03, 0x07, 0x02, 0x10 }).block() });
        cases.push_back ({ "real state cut in the middle of a count",
                           juce::MemoryBlock (real.getData(), offsetOf (real, "PARAM") - 1) });
        cases.push_back (
            { "count of five value bytes", Bytes().text ("Rovurod3").raw ({ 0x05, 1, 0, 0, 0, 0 }).count (0).block() });
        cases.push_back (
            { "negative property count", Bytes().text ("Rovurod3").raw ({ 0x81, 0x01 }).count (0).block() });
        cases.push_back ({ "negative child count", Bytes().text ("Rovurod3").count (0).raw ({ 0x81, 0x01 }).block() });
        cases.push_back ({ "no type at all", Bytes().raw ({ 0 }).count (0).count (0).block() });
        cases.push_back ({ "no terminating zero", juce::MemoryBlock ("Rovurod3", 8) });

        // Foreign files.
        cases.push_back ({ "PNG image", pngFile() });
        cases.push_back ({ "RIFF/WAV file", wavFile() });
        cases.push_back ({ "another plug-in's valid state", otherPluginState (state) });
        cases.push_back ({ "a tree of another type with this state's content",
                           spliced (real, 0, 8, { 'R', 'o', 'v', 'u', 'r', 'o', 'd', '2' }) });
        for (int i = 0; i < 12; ++i)
            cases.push_back ({ "random bytes " + std::to_string (i), randomBytes (1000 + i, 16 + 64 * i) });

        // Parameter values that are not finite numbers, in every form that converts to one.
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        const auto inf = std::numeric_limits<double>::infinity();
        cases.push_back ({ "NaN value", withValue (state, "knob2", nan) });
        cases.push_back ({ "+Inf value", withValue (state, "knob3", inf) });
        cases.push_back ({ "-Inf value", withValue (state, "knob13", -inf) });
        cases.push_back ({ "NaN value of a switch", withValue (state, "poweR power", nan) });
        cases.push_back ({ "NaN value of the oversampling choice", withValue (state, "os", nan) });
        cases.push_back ({ "double too large for a float", withValue (state, "knob4", 1.0e300) });
        cases.push_back ({ "string \"nan\"", withValue (state, "knob5", "nan") });
        cases.push_back ({ "string \"-inf\"", withValue (state, "knob6", "-inf") });
        cases.push_back ({ "string \"1e999\"", withValue (state, "knob7", "1e999") });
        {
            // The framework connects any child of the root whose "id" names a parameter.
            auto copy = state.createCopy();
            copy.appendChild (juce::ValueTree ("NotAParam", { { "id", "knob8" }, { "value", nan } }), nullptr);
            cases.push_back ({ "NaN value in a child of another type", streamOf (copy) });
        }
        {
            // An earlier NaN would reach the parameter before a later child of the same id.
            auto copy = state.createCopy();
            copy.addChild (juce::ValueTree ("PARAM", { { "id", "knob9" }, { "value", nan } }), 0, nullptr);
            cases.push_back ({ "NaN value followed by a finite one for the same parameter", streamOf (copy) });
        }

        // The right type, garbage inside.
        const auto property = [] (std::initializer_list<int> value)
        { return Bytes().text ("Rovurod3").count (1).text ("p").raw (value).count (0).block(); };
        cases.push_back ({ "value of an unknown kind", property ({ 0x01, 0x03, 0x0a, 1, 2 }) });
        cases.push_back ({ "value of kind 0", property ({ 0x01, 0x01, 0x00 }) });
        cases.push_back ({ "int value of the wrong size", property ({ 0x01, 0x03, 0x01, 1, 2, 3, 4 }) });
        cases.push_back ({ "double value of the wrong size", property ({ 0x01, 0x05, 0x04, 0, 0, 0, 0, 0, 0, 0, 0 }) });
        cases.push_back ({ "bool value with a size of 3", property ({ 0x01, 0x03, 0x02, 0, 0 }) });
        cases.push_back ({ "negative value size", property ({ 0x81, 0x05, 0x01, 0, 0, 0, 0 }) });
        cases.push_back ({ "list whose size is less than its elements",
                           property ({ 0x01, 0x03, 0x07, 0x01, 0x02, 0x01, 0x09, 0x01, 0x09 }) });
        cases.push_back ({ "list whose size is more than its elements",
                           property ({ 0x01, 0x06, 0x07, 0x01, 0x01, 0x01, 0x09, 0x00, 0x00 }) });
        cases.push_back ({ "list with a negative count", property ({ 0x01, 0x03, 0x07, 0x81, 0x01 }) });
        cases.push_back (
            { "empty property name", Bytes().text ("Rovurod3").count (1).raw ({ 0 }).value (1.0).count (0).block() });
        cases.push_back ({ "child with an empty type",
                           Bytes().text ("Rovurod3").count (0).count (2).raw ({ 0 }).count (0).count (0).block() });
        cases.push_back ({ "real state with a value's kind overwritten",
                           spliced (real, offsetOf (real, "value") + 8, 1, { 0x0b }) });

        return cases;
    }

    //==============================================================================
    // Everything a restore could change: each parameter (plain and normalised), both preset
    // properties, and the tree (the same object, with the same content).
    struct Snapshot
    {
        std::vector<float> plain, normalised;
        juce::var name, flag;
        juce::ValueTree object, content;

        explicit Snapshot (GuipluginAudioProcessor& processor)
        {
            auto& tree = processor.getValueTreeState();
            for (auto* p : processor.getParameters())
            {
                const auto id = static_cast<juce::RangedAudioParameter*> (p)->getParameterID();
                plain.push_back (tree.getRawParameterValue (id)->load());
                normalised.push_back (p->getValue());
            }
            name = tree.state.getProperty (nameProperty);
            flag = tree.state.getProperty (flagProperty);
            object = tree.state;
            content = tree.state.createCopy();
        }

        // Compares without gtest, for the fuzz loop; says what differs.
        juce::String differencesTo (GuipluginAudioProcessor& processor) const
        {
            const Snapshot now (processor);
            juce::String result;
            for (size_t i = 0; i < plain.size(); ++i)
                if (now.plain[i] != plain[i] || now.normalised[i] != normalised[i])
                    result << "parameter " << (int) i << " ";
            if (! now.name.equalsWithSameType (name))
                result << "name ";
            if (! now.flag.equalsWithSameType (flag))
                result << "flag ";
            if (now.object != object)
                result << "tree object ";
            if (! now.object.isEquivalentTo (content))
                result << "tree content ";
            return result;
        }
    };

    // What every accepted state must give: the state's type, each parameter finite and in range.
    juce::String problemsAfterAccepting (GuipluginAudioProcessor& processor)
    {
        auto& tree = processor.getValueTreeState();
        juce::String result;
        if (tree.state.getType().toString() != "Rovurod3")
            result << "type " << tree.state.getType().toString() << " ";
        for (auto* p : processor.getParameters())
        {
            auto& ranged = *static_cast<juce::RangedAudioParameter*> (p);
            const auto& range = ranged.getNormalisableRange();
            const auto plain = tree.getRawParameterValue (ranged.getParameterID())->load();
            const auto normalised = p->getValue();
            if (! std::isfinite (plain) || plain < range.start || plain > range.end || ! std::isfinite (normalised)
                || normalised < 0.0f || normalised > 1.0f)
                result << ranged.getParameterID() << "=" << plain << " ";
        }
        return result;
    }

    struct Measured
    {
        long allocations = 0;
        std::size_t largest = 0;
    };

    Measured restore (GuipluginAudioProcessor& processor, const juce::MemoryBlock& data)
    {
        Measured m;
        ScopedAllocationCount count;
        processor.setStateInformation (data.getData(), (int) data.getSize());
        m.allocations = count.count();
        m.largest = count.largest();
        return m;
    }

    // Honest counts at each limit (loads) and one past it (refused), and sizes far beyond; real is
    // the plug-in's own state stream, state its tree.
    struct LimitCase
    {
        std::string what;
        juce::MemoryBlock data;
        bool loads;
    };

    std::vector<LimitCase> limitCases (const juce::MemoryBlock& real, const juce::ValueTree& state)
    {
        using V = StateStreamValidator;

        // The limits count what a state holds besides the plug-in's own content, which its state
        // has whole: the root is the one tree of it that counts.
        const auto ownTrees = state.getNumChildren();

        return {
            { "distinct names at the root, at the limit", namesAtRoot (V::maxProperties), true },
            { "distinct names at the root, one past the limit", namesAtRoot (V::maxProperties + 1), false },
            { "100,000 distinct names at the root (1 MB)", namesAtRoot (100000), false },
            { "distinct names in children, at the limit", namesInChildren (V::maxProperties), true },
            { "distinct names in children, one past the limit", namesInChildren (V::maxProperties + 1), false },
            { "names in children, one child past the tree limit", namesInChildren (V::maxTrees, 1), false },
            { "empty children, at the limit", emptyChildren (V::maxTrees - 1), true },
            { "empty children, one past the limit", emptyChildren (V::maxTrees), false },
            { "250,000 empty children (1 MB)", emptyChildren (250000), false },
            { "the plug-in's state and empty children, at the limit", withEmptyChildren (state, V::maxTrees - 1),
              true },
            { "the plug-in's state and empty children, one past the limit", withEmptyChildren (state, V::maxTrees),
              false },
            { "the plug-in's state and empty children up to the limit in all trees",
              withEmptyChildren (state, V::maxTrees - 1 - ownTrees), true },
            { "a list of void values, at the limit", longList (V::maxListElements), true },
            { "a list of void values, one past the limit", longList (V::maxListElements + 1), false },
            { "a list of 1,000,000 void values (1 MB)", longList (1000000), false },
            { "a list of lists, at the limit", listOfLists (V::maxListElements / 2), true },
            { "a list of lists, one element past the limit", listOfLists (V::maxListElements / 2 + 1), false },
            { "a valid state padded to the size limit", paddedTo (real, V::maxStreamBytes), true },
            { "a valid state padded one byte past the size limit", paddedTo (real, V::maxStreamBytes + 1), false },
            { "a valid state followed by 16 MB", paddedTo (real, real.getSize() + (16 << 20)), false },
        };
    }

    class HostileState : public testing::Test
    {
    protected:
        void SetUp() override { prepareState (host); }

        GuipluginAudioProcessor& processor() { return host.processor(); }

        TestHost host;
    };
}

//==============================================================================
TEST_F (HostileState, CraftedDataIsRefusedQuicklyAndChangesNothing)
{
    const auto cases = craftedCases (processor().getValueTreeState().copyState());
    const auto bytesBefore = stateOf (processor());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Snapshot before (processor());

        const auto measured = restore (processor(), c.data);

        EXPECT_EQ (before.differencesTo (processor()), juce::String());
        EXPECT_EQ (stateOf (processor()), bytesBefore);

        // Few and small allocations: the reader never worked through a claimed count.
        if (ScopedAllocationCount::isAvailable())
        {
            EXPECT_LE (measured.largest, largestAllowedAllocation);
            EXPECT_LE (measured.allocations, mostAllowedAllocations);
        }
    }
}

TEST_F (HostileState, NestingUpToTheLimitIsReadable)
{
    const auto atLimit = nestedChildren (StateStreamValidator::maxNestingDepth);
    const auto pastLimit = nestedChildren (StateStreamValidator::maxNestingDepth + 1);
    EXPECT_TRUE (StateStreamValidator::isReadableTree (atLimit.getData(), atLimit.getSize(), "Rovurod3"));
    EXPECT_FALSE (StateStreamValidator::isReadableTree (pastLimit.getData(), pastLimit.getSize(), "Rovurod3"));

    const auto listsAtLimit = nestedLists (StateStreamValidator::maxNestingDepth - 1);
    const auto listsPastLimit = nestedLists (StateStreamValidator::maxNestingDepth);
    EXPECT_TRUE (StateStreamValidator::isReadableTree (listsAtLimit.getData(), listsAtLimit.getSize(), "Rovurod3"));
    EXPECT_FALSE (
        StateStreamValidator::isReadableTree (listsPastLimit.getData(), listsPastLimit.getSize(), "Rovurod3"));

    // Within the limit it loads: the tree is the reader's, every parameter takes its default.
    host.restoreState (atLimit);
    auto& tree = processor().getValueTreeState();
    EXPECT_TRUE (tree.state.getChildWithName ("a").isValid());
    EXPECT_EQ (problemsAfterAccepting (processor()), juce::String());
}

TEST_F (HostileState, EveryKindOfValueTheWriterWritesIsReadable)
{
    // A state of the right type as another version might write it: extra properties of every
    // kind the framework writes, lists in lists, extra children, and a NaN where no parameter
    // reads it. It loads, and the parameter it names takes its value.
    auto tree = processor().getValueTreeState().copyState();
    juce::MemoryBlock blob;
    blob.setSize (300, true);
    blob[7] = 42;
    juce::Array<juce::var> inner { 1, "two", 3.5 };
    juce::Array<juce::var> outer { juce::var (inner), juce::var(), true, (juce::int64) 1 << 40 };
    tree.setProperty ("int", 7, nullptr);
    tree.setProperty ("int64", -((juce::int64) 5 << 35), nullptr);
    tree.setProperty ("double", -0.25, nullptr);
    tree.setProperty ("true", true, nullptr);
    tree.setProperty ("false", false, nullptr);
    tree.setProperty ("string", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), nullptr);
    tree.setProperty ("empty string", juce::String(), nullptr);
    tree.setProperty ("binary", blob, nullptr);
    tree.setProperty ("empty binary", juce::MemoryBlock(), nullptr);
    tree.setProperty ("list", outer, nullptr);
    tree.setProperty ("empty list", juce::Array<juce::var>(), nullptr);
    tree.setProperty ("void", juce::var(), nullptr);
    tree.setProperty ("undefined", juce::var::undefined(), nullptr);
    tree.appendChild (juce::ValueTree ("Notes", { { "text", "kept" } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "noSuchParameter" },
                                                  { "value", std::numeric_limits<double>::quiet_NaN() } }),
                      nullptr);
    tree.getChildWithProperty ("id", "knob2").setProperty ("value", 700.0f, nullptr);
    tree.getChildWithProperty ("id", "knob3").setProperty ("value", "5000", nullptr);

    const auto bytes = streamOf (tree);
    ASSERT_TRUE (StateStreamValidator::isReadableTree (bytes.getData(), bytes.getSize(), "Rovurod3"));

    host.restoreState (bytes);
    auto& restored = processor().getValueTreeState();
    // Exactly the reader's tree (which reads "undefined" as void).
    EXPECT_EQ (stateOf (processor()), streamOf (juce::ValueTree::readFromData (bytes.getData(), bytes.getSize())));
    EXPECT_EQ (restored.getRawParameterValue ("knob2")->load(), 700.0f);
    EXPECT_EQ (restored.getRawParameterValue ("knob3")->load(), 5000.0f);
    EXPECT_EQ (restored.state.getProperty ("binary"), juce::var (blob));
    EXPECT_EQ (problemsAfterAccepting (processor()), juce::String());
}

TEST_F (HostileState, BytesAfterTheTreeAreStillIgnored)
{
    auto tree = processor().getValueTreeState().copyState();
    tree.getChildWithProperty ("id", "knob1").setProperty ("value", 150.0f, nullptr);
    const auto bytes = Bytes().tree (tree).raw ({ 0x04, 0xff, 0xff, 0xff, 0x7f, 0 }).block();

    host.restoreState (bytes);
    EXPECT_EQ (processor().getValueTreeState().getRawParameterValue ("knob1")->load(), 150.0f);
}

TEST_F (HostileState, HonestCountsBeyondTheLimitsAreRefusedAndJustInsideLoad)
{
    // Every count is true, yet a megabyte of distinct names kept the reader busy for seconds and
    // a few megabytes of children or list elements took hundreds of megabytes. Beyond a limit the
    // state is refused before the reader runs (so nothing at all is allocated); at the limit it
    // loads, with memory in proportion to its bytes.
    const auto real = stateOf (processor());
    const auto cases = limitCases (real, processor().getValueTreeState().copyState());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        prepareState (host);
        const Snapshot before (processor());
        const auto bytesBefore = stateOf (processor());

        ScopedAllocationCount count;
        processor().setStateInformation (c.data.getData(), (int) c.data.getSize());
        const auto allocations = count.count();
        const auto peakBytes = count.peakBytes();

        if (! c.loads)
        {
            EXPECT_EQ (before.differencesTo (processor()), juce::String());
            EXPECT_EQ (stateOf (processor()), bytesBefore);
            EXPECT_EQ (allocations, 0);
            continue;
        }

        // Loaded as the reader reads it: every property and child of the data is in the state.
        const auto read = juce::ValueTree::readFromData (c.data.getData(), c.data.getSize());
        const auto& state = processor().getValueTreeState().state;
        EXPECT_EQ (state.getNumProperties(), read.getNumProperties());
        EXPECT_GE (state.getNumChildren(), read.getNumChildren());
        EXPECT_EQ (problemsAfterAccepting (processor()), juce::String());

        // At a limit the reader takes up to about 25,000 blocks and 1 MB at its peak; what the
        // limits stop took hundreds of megabytes.
        if (ScopedAllocationCount::isAvailable())
        {
            EXPECT_LE (peakBytes, (std::size_t) 2 << 20);
            EXPECT_LE (allocations, 40000);
        }
    }

    // The framework pools every name it reads for the whole process; the thousands of names read
    // here go, so that later tests do not see the pool's growth among their allocations.
    host.restoreState (real);
    juce::StringPool::getGlobalPool().garbageCollect();
}

namespace
{
    // How many bytes more the framework writes of the tree it reads from data than it read (less
    // than 0 when it writes it shorter).
    juce::int64 bytesWrittenBeyondRead (const void* data, size_t numBytes)
    {
        juce::MemoryInputStream in (data, numBytes, false);
        const auto read = juce::ValueTree::readFromStream (in);
        juce::MemoryOutputStream written;
        read.writeToStream (written);
        return (juce::int64) written.getDataSize() - in.getPosition();
    }

    // Whether restoring data into host takes it (a refused state leaves the tree object as it was).
    bool takes (TestHost& host, const juce::MemoryBlock& data)
    {
        const auto before = host.processor().getValueTreeState().state;
        host.restoreState (data);
        return host.processor().getValueTreeState().state != before;
    }

    // Restores data into a fresh instance, which must take it, and grows the state there as far as
    // the plug-in ever does: every parameter moved (each value then written as a double), a preset
    // saved under a name as long as the file system allows (which the state then holds), the
    // preset marked modified. The host's save and the preset file must then each load in another
    // fresh instance, whole and with every parameter as it was, and save there as the same bytes.
    // Says what went wrong, if anything.
    juce::String roundTripProblems (const juce::MemoryBlock& data)
    {
        TestHost first;

        if (! takes (first, data))
            return "refused";

        StateTest::applyChanged (first);
        auto& manager = first.processor().getPresetManager();
        const auto presetFile =
            manager.getPresetDirectory().getChildFile (juce::String::repeatedString ("n", 251) + ".rcp");
        juce::String problems;

        if (! manager.savePreset (nullptr, presetFile))
            problems << "preset not saved; ";

        auto& firstState = first.processor().getValueTreeState().state;
        firstState.setProperty (flagProperty, true, nullptr);
        const auto saved = first.saveState();
        const Snapshot expected (first.processor());

        TestHost fromHost, fromPreset;

        if (! takes (fromHost, saved))
            problems << "host's save refused; ";
        else if (Snapshot (fromHost.processor()).plain != expected.plain)
            problems << "host's save: parameters differ; ";
        else if (! fromHost.processor().getValueTreeState().state.isEquivalentTo (firstState))
            problems << "host's save: content differs; ";
        else if (fromHost.saveState() != saved)
            problems << "host's save: saved again as other bytes; ";

        juce::MemoryBlock presetBytes;
        presetFile.loadFileAsData (presetBytes);
        const auto beforePreset = fromPreset.processor().getValueTreeState().state;
        fromPreset.processor().getPresetManager().loadPreset (presetFile, nullptr);
        presetFile.deleteFile();

        if (fromPreset.processor().getValueTreeState().state == beforePreset)
            problems << "preset refused; ";
        else if (Snapshot (fromPreset.processor()).plain != expected.plain)
            problems << "preset: parameters differ; ";
        else if (fromPreset.saveState() != presetBytes)
            problems << "preset: saved again as other bytes; ";

        return problems;
    }
}

TEST_F (HostileState, EveryStateTakenAtTheLimitsSavesAsAStateThatLoads)
{
    // A restore adds a tree with an ID and a value for each parameter that the data lacks, and
    // saves rewrite the values and the preset's name: a state taken at a limit went beyond it,
    // and the host's next save and every preset saved after it were refused. A save must load.
    const auto real = stateOf (processor());
    const auto state = processor().getValueTreeState().copyState();
    auto cases = limitCases (real, state);

    // The plug-in's own state with one parameter left out, and empty trees up to the limit in all.
    {
        auto lacking = state.createCopy();
        lacking.removeChild (lacking.getChildWithProperty ("id", "knob7"), nullptr);
        cases.push_back ({ "the plug-in's state without one parameter, and empty children up to the limit in all",
                           withEmptyChildren (lacking, StateStreamValidator::maxTrees - 1 - lacking.getNumChildren()),
                           true });
    }

    // One binary value filling the limit on what a state holds, and the largest one taken.
    cases.push_back (
        { "one binary value filling the content limit", oneBinaryValue (StateStreamValidator::maxContentBytes), true });
    {
        TestHost probe;
        auto taken = StateStreamValidator::maxContentBytes, refused = StateStreamValidator::maxStreamBytes + 1;
        ASSERT_TRUE (takes (probe, oneBinaryValue (taken)));
        ASSERT_FALSE (takes (probe, oneBinaryValue (refused)));

        while (refused - taken > 1)
        {
            const auto middle = taken + (refused - taken) / 2;
            (takes (probe, oneBinaryValue (middle)) ? taken : refused) = middle;
        }

        cases.push_back ({ "the largest binary value taken", oneBinaryValue (taken), true });
    }

    for (const auto& c : cases)
    {
        if (! c.loads)
            continue;

        SCOPED_TRACE (c.what);
        EXPECT_EQ (roundTripProblems (c.data), juce::String());
    }

    juce::StringPool::getGlobalPool().garbageCollect();
}

namespace
{
    struct NamedBytes
    {
        const char* what;
        std::string bytes;
    };

    // Byte sequences that are not strict UTF-8, each of a kind.
    const NamedBytes notStrictUtf8[] {
        { "a lone continuation byte", "x\x80y" },
        { "a continuation byte first", "\xbfx" },
        { "an overlong two-byte form", "\xc0\xaf" },
        { "an overlong two-byte form of 0x7f", "\xc1\xbf" },
        { "an overlong three-byte form", "\xe0\x80\xaf" },
        { "an overlong four-byte form", "\xf0\x80\x80\xaf" },
        { "a two-byte sequence cut off at the end", "x\xc3" },
        { "a three-byte sequence cut off", "\xe2\x82x" },
        { "a four-byte sequence cut off at the end", "\xf0\x9f\x98" },
        { "a surrogate", "\xed\xa0\x80" },
        { "the last surrogate", "\xed\xbf\xbf" },
        { "a code point above U+10FFFF", "\xf4\x90\x80\x80" },
        { "lead byte 0xf5", "\xf5\x80\x80\x80" },
        { "a five-byte form", "\xf8\x88\x80\x80\x80" },
        { "byte 0xff", "a\xff" },
    };

    // Names as the plug-in's state may hold them: at the root, as a child's type, in a child.
    std::vector<Case> withNameEverywhere (const juce::ValueTree& state, const std::string& name)
    {
        return {
            { "a property at the root", extended (state, [&] (Bytes& b) { b.name (name).count (0); }, {}) },
            { "a child's type", extended (state, {}, [&] (Bytes& b) { b.name (name).count (0).count (0); }) },
            { "a property of a child",
              extended (state, {}, [&] (Bytes& b) { b.text ("Notes").count (1).name (name).count (0).count (0); }) },
        };
    }

    // A string value as the writer writes one, but of any bytes: its size, the string marker, the
    // bytes and a zero (or, as the writer never writes it, without the zero).
    juce::MemoryBlock stringValue (const std::string& bytes, bool withZero = true)
    {
        Bytes b;
        b.count ((int) bytes.size() + (withZero ? 2 : 1)).raw ({ 5 });
        b.raw (juce::MemoryBlock (bytes.data(), bytes.size()));
        if (withZero)
            b.raw ({ 0 });
        return b.block();
    }
}

TEST_F (HostileState, NamesAreTakenOnlyAsStrictUtf8)
{
    // The writer writes a name's bytes, but counts them by the name's text: a name that is not
    // strict UTF-8 was taken and then written out of step, so the host's next save and every
    // preset saved after it no longer loaded. Such a name is refused wherever it stands; strict
    // names, up to the largest code point, are taken and saved as they came.
    const auto state = processor().getValueTreeState().copyState();

    for (const auto& name : notStrictUtf8)
    {
        for (const auto& c : withNameEverywhere (state, name.bytes))
        {
            SCOPED_TRACE (std::string (name.what) + " in " + c.what);
            const Snapshot before (processor());
            processor().setStateInformation (c.data.getData(), (int) c.data.getSize());
            EXPECT_EQ (before.differencesTo (processor()), juce::String());
        }
    }

    const NamedBytes strict[] {
        { "U+0080", "\xc2\x80" },
        { "U+07FF", "\xdf\xbf" },
        { "U+0800", "\xe0\xa0\x80" },
        { "U+D7FF, below the surrogates", "\xed\x9f\xbf" },
        { "U+E000, above them", "\xee\x80\x80" },
        { "U+FFFF", "\xef\xbf\xbf" },
        { "U+10000", "\xf0\x90\x80\x80" },
        { "U+10FFFF", "\xf4\x8f\xbf\xbf" },
        { "words with accents", "d\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac" },
    };

    for (const auto& name : strict)
    {
        for (const auto& c : withNameEverywhere (state, name.bytes))
        {
            SCOPED_TRACE (std::string (name.what) + " in " + c.what);
            EXPECT_EQ (roundTripProblems (c.data), juce::String());

            const auto read = juce::ValueTree::readFromData (c.data.getData(), c.data.getSize());
            EXPECT_EQ (streamOf (read), c.data);
        }
    }

    juce::StringPool::getGlobalPool().garbageCollect();
}

TEST (StateNames, OfOneAndTwoBytesAreTakenExactlyWhenTheFrameworkWritesThemBackAsTheyCame)
{
    // The framework is the judge here. Its reader and writer must give the stream back byte for
    // byte, and the name's text as the framework reads it must be written as the same bytes (a
    // lone lead byte at the end comes back as it came, yet it is a cut-off sequence read as
    // another character).
    int taken = 0;

    for (int first = 1; first < 256; ++first)
    {
        for (int second = 0; second < 256; ++second)
        {
            std::string name (1, (char) first);
            if (second != 0)
                name += (char) second;

            const auto data = Bytes().text ("Rovurod3").count (1).name (name).count (0).count (0).block();
            const auto read = juce::ValueTree::readFromData (data.getData(), data.getSize());
            const juce::String text (juce::CharPointer_UTF8 (name.data()),
                                     juce::CharPointer_UTF8 (name.data() + name.size()));
            const auto writtenBack = streamOf (read) == data && juce::String (text.toUTF32()).toStdString() == name;
            const auto accepted = StateStreamValidator::isReadableTree (data.getData(), data.getSize(), "Rovurod3");

            ASSERT_EQ (accepted, writtenBack) << "name of bytes " << first << " " << second;
            taken += accepted ? 1 : 0;
        }
    }

    // Every one-byte name below 0x80, every pair of them, and the 30 * 64 two-byte characters.
    EXPECT_EQ (taken, 127 + 127 * 127 + 30 * 64);
    juce::StringPool::getGlobalPool().garbageCollect();
}

TEST (StateNames, EveryCharacterIsTakenAndWrittenBackAsItCame)
{
    // Every code point from U+0001 to U+10FFFF but the surrogates, in names of some thousands each.
    std::string name;
    int numNames = 0;

    const auto check = [&]
    {
        const auto data = Bytes().text ("Rovurod3").count (1).name (name).count (0).count (0).block();
        EXPECT_TRUE (StateStreamValidator::isReadableTree (data.getData(), data.getSize(), "Rovurod3")) << numNames;
        EXPECT_EQ (streamOf (juce::ValueTree::readFromData (data.getData(), data.getSize())), data) << numNames;
        name.clear();
        ++numNames;
    };

    for (juce::juce_wchar c = 1; c <= 0x10ffff; ++c)
    {
        if (c >= 0xd800 && c <= 0xdfff)
            continue;

        char encoded[8] = {};
        juce::CharPointer_UTF8 (encoded).write (c);
        name += encoded;

        if (name.size() > 200000)
            check();
    }

    check();
    EXPECT_GT (numNames, 10);
    juce::StringPool::getGlobalPool().garbageCollect();
}

TEST_F (HostileState, StringValuesOfAnyBytesAreTakenAndSavedAsAStateThatLoads)
{
    // Unlike a name, a string value is written with the length of what is written, even when its
    // bytes are read as other text and written anew (never in more bytes): a state holding one
    // still saves as a state that loads, so such values are taken, as long as they end with a zero.
    const auto state = processor().getValueTreeState().copyState();

    std::vector<Case> cases;
    for (const auto& bytes : notStrictUtf8)
        cases.push_back (
            { bytes.what, extended (state, [&] (Bytes& b) { b.text ("text").raw (stringValue (bytes.bytes)); }, {}) });

    cases.push_back (
        { "a zero inside",
          extended (state, [] (Bytes& b) { b.text ("text").raw (stringValue (std::string ("a\0b", 3))); }, {}) });
    {
        // As a parameter's ID: the framework takes text up to the first character it reads as 0.
        auto copy = state.createCopy();
        copy.removeChild (copy.getChildWithProperty ("id", "knob7"), nullptr);
        cases.push_back ({ "a parameter's ID followed by a lone continuation byte",
                           extended (copy, {},
                                     [] (Bytes& b) {
                                         b.text ("PARAM")
                                             .count (2)
                                             .text ("id")
                                             .raw (stringValue ("knob7\x80"))
                                             .text ("value")
                                             .value (-3.5)
                                             .count (0);
                                     }) });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (roundTripProblems (c.data), juce::String());
    }

    // That child is the parameter's: it holds the value knob7 takes, and no other child is added.
    host.restoreState (cases.back().data);
    EXPECT_FLOAT_EQ (processor().getValueTreeState().getRawParameterValue ("knob7")->load(), -3.5f);
    EXPECT_EQ (processor().getValueTreeState().state.getNumChildren(), state.getNumChildren());
}

TEST_F (HostileState, StringsWithoutTheirFinalZeroAreRefusedWhereverTheyStand)
{
    // The reader takes a string value whose bytes do not end with a zero, and the writer adds the
    // zero: such a state saved longer than it came, so one near the byte limit was taken and its
    // host's save and every preset saved after it (reported as saved) did not load. The writer
    // never writes one, so it is refused wherever it stands; with its zero the same state is taken
    // and saves as a state that loads.
    const auto state = processor().getValueTreeState().copyState();
    auto withoutKnob7 = state.createCopy();
    withoutKnob7.removeChild (withoutKnob7.getChildWithProperty ("id", "knob7"), nullptr);

    const auto atRoot = [&] (const std::string& text, bool withZero)
    { return extended (state, [&] (Bytes& b) { b.text ("text").raw (stringValue (text, withZero)); }, {}); };

    // A root of the state's type with an empty string and a binary value of padBytes.
    const auto emptyStringAndPad = [] (bool withZero, size_t padBytes)
    {
        return Bytes()
            .text ("Rovurod3")
            .count (2)
            .text ("s")
            .raw (stringValue ("", withZero))
            .text ("pad")
            .value (juce::MemoryBlock (padBytes, true))
            .count (0)
            .block();
    };

    struct StringCase
    {
        const char* what;
        std::function<juce::MemoryBlock (bool withZero)> make;
    };

    const StringCase cases[] {
        { "an empty string beside an empty binary value (24 bytes)",
          // With its zero, beside a binary value of one byte: the framework compares two empty
          // binary values (as the round trip does) by handing memcmp a null pointer.
          [&] (bool withZero) { return emptyStringAndPad (withZero, withZero ? 1 : 0); } },
        { "at the byte limit: an empty string and a binary value of 1,048,551 bytes",
          // With its zero the string takes one byte more, and the binary value one less.
          [&] (bool withZero) { return emptyStringAndPad (withZero, withZero ? 1048550 : 1048551); } },
        { "at the root", [&] (bool withZero) { return atRoot ("ab", withZero); } },
        { "of 254 characters, whose size then takes one byte more",
          [&] (bool withZero) { return atRoot (std::string (254, 'x'), withZero); } },
        { "in a child's property",
          [&] (bool withZero)
          {
              return extended (
                  state, {},
                  [&] (Bytes& b)
                  { b.text ("Notes").count (1).text ("text").raw (stringValue ("ab", withZero)).count (0); });
          } },
        { "8,000 in one child",
          [&] (bool withZero)
          {
              return extended (state, {},
                               [&] (Bytes& b)
                               {
                                   b.text ("Notes").count (8000);
                                   for (int i = 0; i < 8000; ++i)
                                       b.text (distinctName (i).toRawUTF8()).raw (stringValue ("", withZero));
                                   b.count (0);
                               });
          } },
        { "in a list, after one with its zero",
          [&] (bool withZero)
          {
              Bytes elements;
              elements.raw (stringValue ("a")).raw (stringValue ("bc", withZero));
              return extended (state, [&] (Bytes& b) { b.text ("list").raw (listValue (2, elements.block())); }, {});
          } },
        { "in a list in a list",
          [&] (bool withZero)
          {
              const auto inner = listValue (1, stringValue ("bc", withZero));
              return extended (state, [&] (Bytes& b) { b.text ("lists").raw (listValue (1, inner)); }, {});
          } },
        { "as a parameter's ID, which it still names",
          [&] (bool withZero)
          {
              return extended (withoutKnob7, {},
                               [&] (Bytes& b)
                               {
                                   b.text ("PARAM")
                                       .count (2)
                                       .text ("id")
                                       .raw (stringValue ("knob7", withZero))
                                       .text ("value")
                                       .value (-3.5)
                                       .count (0);
                               });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto without = c.make (false);

        // The framework's own round trip writes it longer than it came.
        const auto read = juce::ValueTree::readFromData (without.getData(), without.getSize());
        ASSERT_TRUE (read.isValid());
        EXPECT_GT (streamOf (read).getSize(), without.getSize());

        const Snapshot before (processor());
        processor().setStateInformation (without.getData(), (int) without.getSize());
        EXPECT_EQ (before.differencesTo (processor()), juce::String());

        EXPECT_EQ (roundTripProblems (c.make (true)), juce::String());
    }

    EXPECT_EQ (cases[0].make (false).getSize(), 24u);
    EXPECT_EQ (cases[1].make (false).getSize(), 1048577u);
    EXPECT_EQ (cases[1].make (true).getSize(), 1048577u);
    juce::StringPool::getGlobalPool().garbageCollect();
}

TEST_F (HostileState, EveryPieceIsWrittenNoLongerThanItCameOrRefused)
{
    // The limits count a state as the bytes it came in, with only the plug-in's own content
    // growing: every piece the check takes must be written back in no more bytes than it came,
    // and a state of them must save as a state that loads. A string without its zero, which the
    // writer would write longer, is the piece it refuses.
    const auto state = processor().getValueTreeState().copyState();
    const auto atRoot = [&] (std::initializer_list<int> nameAndValue)
    { return extended (state, [&] (Bytes& b) { b.raw (nameAndValue); }, {}); };

    std::vector<Case> cases {
        { "a count in more bytes than it needs",
          Bytes().text ("Rovurod3").raw ({ 0x03, 0x01, 0x00, 0x00 }).text ("p").value (1).count (0).block() },
        { "counts of minus zero", Bytes().text ("Rovurod3").raw ({ 0x80, 0x80 }).block() },
        { "a value's size in more bytes than it needs", atRoot ({ 'p', 0, 0x02, 0x05, 0x00, 1, 7, 0, 0, 0 }) },
        { "a list's size and count in more bytes than they need",
          atRoot ({ 'p', 0, 0x02, 0x05, 0x00, 7, 0x02, 0x01, 0x00, 0x00 }) },
        { "an undefined value", atRoot ({ 'p', 0, 0x01, 0x01, 0x09 }) },
        { "a name given twice, the longer value last", Bytes()
                                                           .text ("Rovurod3")
                                                           .count (2)
                                                           .text ("p")
                                                           .value (1)
                                                           .text ("p")
                                                           .value (juce::String::repeatedString ("z", 300))
                                                           .count (0)
                                                           .block() },
        { "strings not strict UTF-8 and with a zero inside, in a list in a list",
          extended (state,
                    [] (Bytes& b)
                    {
                        Bytes strings;
                        for (const auto& bytes : notStrictUtf8)
                            strings.raw (stringValue (bytes.bytes));
                        strings.raw (stringValue (std::string ("a\0b", 3)));
                        const auto inner = listValue ((int) std::size (notStrictUtf8) + 1, strings.block());
                        b.text ("lists").raw (listValue (1, inner));
                    },
                    {}) },
        { "bytes after the tree", Bytes().tree (state).raw ({ 0x04, 0xff, 0xff, 0xff, 0x7f, 0 }).block() },
        { "a string without its zero", atRoot ({ 'p', 0, 0x01, 0x02, 0x05, 'a' }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto beyond = bytesWrittenBeyondRead (c.data.getData(), c.data.getSize());

        if (processor().passesStateCheck (c.data.getData(), c.data.getSize()))
        {
            EXPECT_LE (beyond, 0);
            EXPECT_EQ (roundTripProblems (c.data), juce::String());
        }
        else
        {
            EXPECT_GT (beyond, 0) << "refused, though written no longer";
        }
    }
}

TEST_F (HostileState, ARefusedStateLeavesTheAudioClean)
{
    // A NaN filter value used to make the output NaN, for good. Refused, the output stays clean,
    // and a valid state restored after it still takes effect.
    host.setParameter ("poweR power", 1.0f);
    host.setParameter ("mswitcH power", 1.0f);
    host.prepare();
    const auto valid = stateOf (processor());
    host.restoreState (withValue (processor().getValueTreeState().copyState(), "knob6", std::nan ("")));
    EXPECT_EQ (processor().getValueTreeState().getRawParameterValue ("knob6")->load(), 7.5f);

    juce::AudioBuffer<float> block (2, 512);
    for (int n = 0; n < 50; ++n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                block.setSample (ch, i, 0.25f * std::sin (0.05f * (float) (n * 512 + i)));
        host.process (block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << "block " << n;
    }

    host.restoreState (valid);
    EXPECT_EQ (problemsAfterAccepting (processor()), juce::String());
}

//==============================================================================
TEST_F (HostileState, HostilePresetFilesChangeNothing)
{
    // Picked from the menu or loaded by the manager, with the box re-binding afterwards: the
    // parameters, the name and the flag stay as they were.
    auto& manager = processor().getPresetManager();
    manager.choosePresetToLoad = [] { return juce::File(); };
    const auto folder = manager.getPresetDirectory();

    const auto state = processor().getValueTreeState().copyState();
    const Case files[] {
        { "Huge Count", Bytes().text ("Rovurod3").raw ({ 0x04, 0xff, 0xff, 0xff, 0x7f }).block() },
        { "Not A Number", withValue (state, "knob2", std::nan ("")) },
        { "Picture", pngFile() },
        { "Other Plugin", otherPluginState (state) },
    };

    for (const auto& f : files)
        ASSERT_TRUE (
            folder.getChildFile (juce::String (f.what) + ".rcp").replaceWithData (f.data.getData(), f.data.getSize()));

    {
        PresetBox box (manager);
        box.refreshPresetList();
        MessageLoop::deliverPendingMessages();

        for (const auto& f : files)
        {
            SCOPED_TRACE (f.what);
            const auto file = folder.getChildFile (juce::String (f.what) + ".rcp");
            const auto index = manager.presetFiles.indexOf (file);
            ASSERT_GE (index, 0);

            const Snapshot before (processor());

            // Through the manager with the box to re-bind, then as a pick in the menu.
            manager.loadPreset (file, &box);
            EXPECT_EQ (before.differencesTo (processor()), juce::String());

            box.setSelectedItemIndex (index, juce::sendNotificationSync);
            MessageLoop::deliverPendingMessages();
            EXPECT_EQ (before.differencesTo (processor()), juce::String());
            EXPECT_EQ (processor().getValueTreeState().state.getProperty (nameProperty).toString(),
                       "Before The Attack");
            EXPECT_TRUE ((bool) processor().getValueTreeState().state.getProperty (flagProperty));
        }
    }

    for (const auto& f : files)
        folder.getChildFile (juce::String (f.what) + ".rcp").deleteFile();
}

//==============================================================================
namespace
{
    // Where a string value stands in a well-formed stream: the offset of its size, and those of the
    // sizes of the lists that hold it, outermost first.
    struct StringSite
    {
        size_t sizeOffset;
        std::vector<size_t> listSizeOffsets;
    };

    struct Seed
    {
        juce::MemoryBlock bytes;
        std::vector<size_t> countOffsets; // every compressed count and size, for the fuzz's pokes
        std::vector<StringSite> strings;
    };

    void collectValue (juce::InputStream& in, Seed& seed, std::vector<size_t>& lists)
    {
        const auto at = (size_t) in.getPosition();
        seed.countOffsets.push_back (at);
        const auto numBytes = in.readCompressedInt();
        if (numBytes <= 0)
            return;

        const auto marker = in.readByte();

        if (marker == 7)
        {
            seed.countOffsets.push_back ((size_t) in.getPosition());
            lists.push_back (at);
            for (int i = in.readCompressedInt(); --i >= 0;)
                collectValue (in, seed, lists);
            lists.pop_back();
            return;
        }

        if (marker == 5)
            seed.strings.push_back ({ at, lists });

        in.skipNextBytes (numBytes - 1);
    }

    void collectTree (juce::InputStream& in, Seed& seed)
    {
        in.readString();
        seed.countOffsets.push_back ((size_t) in.getPosition());
        for (int i = in.readCompressedInt(); --i >= 0;)
        {
            in.readString();
            std::vector<size_t> lists;
            collectValue (in, seed, lists);
        }
        seed.countOffsets.push_back ((size_t) in.getPosition());
        for (int i = in.readCompressedInt(); --i >= 0;)
            collectTree (in, seed);
    }

    Seed seedFrom (const juce::MemoryBlock& bytes)
    {
        Seed seed { bytes, {}, {} };
        juce::MemoryInputStream in (bytes, false);
        collectTree (in, seed);
        return seed;
    }

    // The compressed count at offset in d, and the bytes it takes.
    int countAt (const std::vector<std::uint8_t>& d, size_t offset, size_t& numBytes)
    {
        juce::MemoryInputStream in (d.data() + offset, d.size() - offset, false);
        const auto value = in.readCompressedInt();
        numBytes = (size_t) in.getPosition();
        return value;
    }

    // Writes value over the compressed count at offset in d; gives how many bytes shorter d is now.
    int rewriteCount (std::vector<std::uint8_t>& d, size_t offset, int value)
    {
        size_t oldBytes = 0;
        countAt (d, offset, oldBytes);
        juce::MemoryOutputStream out;
        out.writeCompressedInt (value);
        const auto* bytes = static_cast<const std::uint8_t*> (out.getData());
        d.erase (d.begin() + (std::ptrdiff_t) offset, d.begin() + (std::ptrdiff_t) (offset + oldBytes));
        d.insert (d.begin() + (std::ptrdiff_t) offset, bytes, bytes + out.getDataSize());
        return (int) oldBytes - (int) out.getDataSize();
    }

    // Takes the final zero off the string value at site, and makes its size and those of the lists
    // holding it honest again: the stream stays well-formed but for the missing zero. The innermost
    // size comes first, so that the offsets before it still hold.
    void dropFinalZero (std::vector<std::uint8_t>& d, const StringSite& site)
    {
        size_t sizeBytes = 0;
        const auto size = countAt (d, site.sizeOffset, sizeBytes);
        d.erase (d.begin() + (std::ptrdiff_t) (site.sizeOffset + sizeBytes + (size_t) size - 1));
        auto shorter = 1 + rewriteCount (d, site.sizeOffset, size - 1);

        for (auto list = site.listSizeOffsets.rbegin(); list != site.listSizeOffsets.rend(); ++list)
        {
            size_t listSizeBytes = 0;
            const auto listSize = countAt (d, *list, listSizeBytes);
            shorter += rewriteCount (d, *list, listSize - shorter);
        }
    }

    // One fuzz input: a seed with one to four changes, the first of them perhaps a lying count or a
    // string value without its zero.
    std::vector<std::uint8_t> mutate (const Seed& seed, const Seed& other, juce::Random& random)
    {
        const auto* start = static_cast<const std::uint8_t*> (seed.bytes.getData());
        std::vector<std::uint8_t> d (start, start + seed.bytes.getSize());

        const auto randomByte = [&] { return (std::uint8_t) random.nextInt (256); };
        const auto position = [&] (size_t size) { return size == 0 ? 0 : (size_t) random.nextInt ((int) size); };

        // These first, while the seed's offsets still hold: a lying count in a well-formed stream,
        // or a string value without its zero in a stream that is well-formed but for that.
        const auto structural = random.nextInt (12);
        auto numMutations = 1 + random.nextInt (4);

        if (structural < 3 && ! seed.strings.empty())
        {
            dropFinalZero (d, seed.strings[position (seed.strings.size())]);
            --numMutations;
        }
        else if (structural >= 8 && ! seed.countOffsets.empty())
        {
            --numMutations;
            const auto at = seed.countOffsets[position (seed.countOffsets.size())];
            const auto oldLength = (size_t) 1 + (d[at] & 0x7f);
            static const std::vector<std::vector<std::uint8_t>> pokes {
                { 0x04, 0xff, 0xff, 0xff, 0x7f },
                { 0x04, 0x00, 0x2c, 0x86, 0x47 },
                { 0x04, 0x00, 0x00, 0x00, 0x80 },
                { 0x84, 0x01, 0x00, 0x00, 0x00 },
                { 0x05, 0x01, 0x02, 0x03, 0x04 },
                { 0x81, 0x01 },
                { 0x80 },
                { 0x00 },
                { 0x01, 0x01 },
                { 0x01, 0xff },
                { 0x02, 0x00, 0x01 },
                { 0x03, 0x00, 0x00, 0x01 },
            };
            std::vector<std::uint8_t> poke = pokes[position (pokes.size())];
            if (random.nextBool())
                poke = { 0x02, randomByte(), randomByte() };
            d.erase (d.begin() + (std::ptrdiff_t) at, d.begin() + (std::ptrdiff_t) std::min (at + oldLength, d.size()));
            d.insert (d.begin() + (std::ptrdiff_t) at, poke.begin(), poke.end());
        }

        static const std::uint8_t interesting[] {
            0x00, 0x01, 0x02, 0x04, 0x05, 0x07, 0x08, 0x09, 0x7f, 0x80, 0x84, 0xff
        };

        for (int m = 0; m < numMutations; ++m)
        {
            switch (random.nextInt (8))
            {
                case 0: // flip a bit
                    if (! d.empty())
                        d[position (d.size())] ^= (std::uint8_t) (1 << random.nextInt (8));
                    break;
                case 1: // replace a byte
                    if (! d.empty())
                        d[position (d.size())] =
                            random.nextBool() ? randomByte() : interesting[position (sizeof (interesting))];
                    break;
                case 2: // insert bytes
                {
                    const auto at = position (d.size() + 1);
                    std::vector<std::uint8_t> extra ((size_t) 1 + (size_t) random.nextInt (8));
                    for (auto& b : extra)
                        b = random.nextBool() ? randomByte() : interesting[position (sizeof (interesting))];
                    d.insert (d.begin() + (std::ptrdiff_t) at, extra.begin(), extra.end());
                    break;
                }
                case 3: // delete bytes
                    if (! d.empty())
                    {
                        const auto at = position (d.size());
                        const auto n = std::min (d.size() - at, (size_t) 1 + (size_t) random.nextInt (16));
                        d.erase (d.begin() + (std::ptrdiff_t) at, d.begin() + (std::ptrdiff_t) (at + n));
                    }
                    break;
                case 4: // truncate
                    d.resize (position (d.size() + 1));
                    break;
                case 5: // duplicate a piece elsewhere
                    if (! d.empty())
                    {
                        const auto from = position (d.size());
                        const auto n = std::min (d.size() - from, (size_t) 1 + (size_t) random.nextInt (64));
                        const std::vector<std::uint8_t> piece (d.begin() + (std::ptrdiff_t) from,
                                                               d.begin() + (std::ptrdiff_t) (from + n));
                        const auto at = position (d.size() + 1);
                        d.insert (d.begin() + (std::ptrdiff_t) at, piece.begin(), piece.end());
                    }
                    break;
                case 6: // the tail of the other seed
                {
                    const auto* o = static_cast<const std::uint8_t*> (other.bytes.getData());
                    const auto from = position (other.bytes.getSize());
                    d.resize (position (d.size() + 1));
                    d.insert (d.end(), o + from, o + other.bytes.getSize());
                    break;
                }
                default: // overwrite a run with one byte
                    if (! d.empty())
                    {
                        const auto at = position (d.size());
                        const auto n = std::min (d.size() - at, (size_t) 1 + (size_t) random.nextInt (8));
                        std::fill (d.begin() + (std::ptrdiff_t) at, d.begin() + (std::ptrdiff_t) (at + n),
                                   interesting[position (sizeof (interesting))]);
                    }
                    break;
            }
        }

        return d;
    }
}

namespace
{
    // Trees, properties and list elements of a tree, counted as the state check counts them.
    void countInto (const juce::var& value, StateStreamValidator::Extent& extent)
    {
        if (const auto* list = value.getArray())
        {
            extent.listElements += list->size();
            for (const auto& element : *list)
                countInto (element, extent);
        }
    }

    void countInto (const juce::ValueTree& tree, StateStreamValidator::Extent& extent)
    {
        ++extent.trees;
        extent.properties += tree.getNumProperties();
        for (int i = 0; i < tree.getNumProperties(); ++i)
            countInto (tree[tree.getPropertyName (i)], extent);
        for (const auto& child : tree)
            countInto (child, extent);
    }

    // The state with strings of every kind: empty, short, long enough for a size of two or three
    // bytes, in a list and in a list in a list, at the root and in a child.
    juce::ValueTree withStrings (const juce::ValueTree& state)
    {
        auto tree = state.createCopy();
        const juce::Array<juce::var> inner { "bc", juce::String(), 3 };
        const juce::Array<juce::var> outer { "a", juce::var (inner), juce::String::repeatedString ("y", 300) };
        tree.setProperty ("text", "ab", nullptr);
        tree.setProperty ("empty", juce::String(), nullptr);
        tree.setProperty ("long", juce::String::repeatedString ("x", 254), nullptr);
        tree.setProperty ("list", outer, nullptr);
        tree.appendChild (juce::ValueTree ("Notes", { { "text", "kept" }, { "more", juce::String() } }), nullptr);
        return tree;
    }

    // The tree's stream with a binary value that makes it the largest state the processor takes:
    // any growth on a save goes past the limits.
    juce::MemoryBlock paddedToTheLimit (GuipluginAudioProcessor& processor, const juce::ValueTree& tree)
    {
        const auto withPad = [&] (size_t bytes)
        {
            auto copy = tree.createCopy();
            copy.setProperty ("pad", juce::MemoryBlock (bytes, true), nullptr);
            return streamOf (copy);
        };
        const auto passes = [&] (size_t bytes)
        {
            const auto data = withPad (bytes);
            return processor.passesStateCheck (data.getData(), data.getSize());
        };

        size_t taken = 0, refused = StateStreamValidator::maxStreamBytes;
        while (refused - taken > 1)
        {
            const auto middle = taken + (refused - taken) / 2;
            (passes (middle) ? taken : refused) = middle;
        }
        return withPad (taken);
    }
}

TEST_F (HostileState, FuzzedStatesAreRefusedOrLoadSafely)
{
    // Each input is refused and changes nothing, or is taken with every parameter finite and in
    // range, and saves as a state that loads again. Nothing the framework reads is written longer
    // than it came, and the plug-in's save, grown as far as it ever grows, stays within what the
    // check counted for the input: any growth beyond that fails here at any size.
    // The seeds: a real state with every parameter moved (values present), the Default.rcp bytes
    // the preset manager writes (children without values), the real state with strings of every
    // kind, and that padded to the limit (for its size, a few hundred inputs).
    const auto baseline = stateOf (processor());
    const auto defaultFile = processor().getPresetManager().getPresetDirectory().getChildFile ("Default.rcp");
    juce::MemoryBlock defaultBytes;
    ASSERT_TRUE (defaultFile.loadFileAsData (defaultBytes));
    const auto strings = withStrings (processor().getValueTreeState().copyState());

    const Seed seeds[] { seedFrom (baseline), seedFrom (defaultBytes), seedFrom (streamOf (strings)),
                         seedFrom (paddedToTheLimit (processor(), strings)) };
    ASSERT_GT (seeds[0].countOffsets.size(), 50u);
    ASSERT_GT (seeds[1].countOffsets.size(), 50u);
    ASSERT_GE (seeds[2].strings.size(), 30u);
    ASSERT_GT (seeds[3].bytes.getSize(), StateStreamValidator::maxContentBytes);

    juce::Random random (0x5eedf00d);
    const int numInputs = 30000;
    int accepted = 0, failures = 0;
    auto before = std::make_unique<Snapshot> (processor());
    GuipluginAudioProcessor other;

    for (int n = 0; n < numInputs && failures < 10; ++n)
    {
        // The padded seed is a megabyte: one input in 100. The tail of another seed comes from a
        // small one.
        const auto which = random.nextInt (100) == 0 ? 3 : random.nextInt (3);
        const auto otherSeed = (which + 1 + random.nextInt (2)) % 3;
        const auto input = mutate (seeds[which], seeds[otherSeed], random);

        Measured measured;
        {
            ScopedAllocationCount count;
            processor().setStateInformation (input.data(), (int) input.size());
            measured.allocations = count.count();
            measured.largest = count.largest();
        }

        juce::String problem;

        // An accepted input may allocate for what it holds, in proportion to its size, never more:
        // a list of void values, for one, holds a 16-byte value for each byte of input, in an
        // array that grows by half again.
        if (ScopedAllocationCount::isAvailable()
            && (measured.largest > largestAllowedAllocation + 32 * input.size()
                || measured.allocations > mostAllowedAllocations + 4 * (long) input.size()))
            problem << "allocated " << (int) measured.allocations << " blocks, largest " << (int) measured.largest
                    << " ";

        const bool refused = processor().getValueTreeState().state == before->object;

        if (refused)
        {
            problem << before->differencesTo (processor());
        }
        else
        {
            ++accepted;
            problem << problemsAfterAccepting (processor());

            // What it saves loads again, with the same parameter values.
            const auto saved = stateOf (processor());
            const auto otherBefore = other.getValueTreeState().state;
            other.setStateInformation (saved.getData(), (int) saved.getSize());

            if (other.getValueTreeState().state == otherBefore)
                problem << "its save is refused ";
            else if (Snapshot (other).plain != Snapshot (processor()).plain)
                problem << "its save loads other values ";

            // The framework writes what it read in no more bytes than it read.
            if (const auto beyond = bytesWrittenBeyondRead (input.data(), input.size()); beyond > 0)
                problem << "the framework writes " << (int) beyond << " bytes more than it read ";

            // Grown as far as the plug-in grows a state (every parameter moved, the longest preset
            // name, the flag), it stays within what the check counted.
            StateStreamValidator::Extent counted;
            processor().passesStateCheck (input.data(), input.size(), &counted);
            StateTest::applyChanged (host);
            auto& state = processor().getValueTreeState().state;
            state.setProperty (nameProperty,
                               juce::String::repeatedString ("x", ProcessorPresetManager::longestNameBytes), nullptr);
            state.setProperty (flagProperty, true, nullptr);
            const auto grown = stateOf (processor());
            StateStreamValidator::Extent saves;
            saves.bytes = (std::int64_t) grown.getSize();
            countInto (juce::ValueTree::readFromData (grown.getData(), grown.getSize()), saves);

            if (saves.bytes > counted.bytes || saves.trees > counted.trees || saves.properties > counted.properties
                || saves.listElements > counted.listElements)
                problem << "grown, it saves " << (int) saves.bytes << " bytes, " << saves.trees << " trees, "
                        << saves.properties << " properties, " << saves.listElements << " list elements; counted "
                        << (int) counted.bytes << ", " << counted.trees << ", " << counted.properties << ", "
                        << counted.listElements << " ";
        }

        if (problem.isNotEmpty())
        {
            ++failures;
            ADD_FAILURE() << "input " << n << " (" << input.size() << " bytes, " << (refused ? "refused" : "accepted")
                          << "): " << problem;
        }

        if (! refused)
        {
            host.restoreState (baseline);
            before = std::make_unique<Snapshot> (processor());
        }
    }

    // Both outcomes were exercised.
    EXPECT_GT (accepted, numInputs / 100);
    EXPECT_LT (accepted, numInputs);
    juce::StringPool::getGlobalPool().garbageCollect();
}
