/*
 * Tests that the processor's state survives a save and restore through a streamed value tree of
 * type "Rovurod3". A changed state is saved from one host and restored into a fresh one, and the
 * saved block must hold exactly the streamed tree. Bad data or a tree of another type must leave
 * both values and saved bytes untouched. Partial trees restore defaults for absent or valueless
 * children, and unknown properties and children are written back.
 */
#include <gtest/gtest.h>

#include "StateTestSupport.h"
#include "engine/GuipluginAudioProcessor.h"
#include "support/TestHost.h"

namespace
{
    using StateTest::applyChanged;
    using StateTest::changed;

    float raw (TestHost& host, const char* id)
    {
        // The raw value is in the parameter's own units, not 0 to 1, so it compares directly with
        // the entries of changed.
        return host.processor().getValueTreeState().getRawParameterValue (id)->load();
    }

    float defaultOf (TestHost& host, const char* id)
    {
        auto& p = host.parameter (id);
        // The default is normalised; converting it puts it in the same units as raw, so the two
        // can be compared exactly.
        return p.convertFrom0to1 (p.getDefaultValue());
    }

    juce::MemoryBlock streamOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        // Test StreamIsTheTreeAloneAndReplacesTheBlock checks that getStateInformation writes
        // exactly these bytes, so trees built here read like a real saved state.
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
}

TEST (State, RoundTripRestoresEveryParameter)
{
    TestHost source;
    applyChanged (source);
    const auto chunk = source.saveState();

    TestHost target;
    target.restoreState (chunk);

    for (const auto& s : changed)
    {
        SCOPED_TRACE (s.id);
        // Checked against both the source's live value and the listed one, so a restore that
        // matched neither but agreed with a wrong source would still fail.
        EXPECT_NEAR (raw (target, s.id), source.getParameter (s.id), 1.0e-4f);
        EXPECT_NEAR (raw (target, s.id), s.value, 1.0e-4f);
    }
    // The restored tree keeps the root type that restoring accepts, as TreeOfAnotherTypeIsRefused
    // shows.
    EXPECT_EQ (target.processor().getValueTreeState().state.getType().toString(), "Rovurod3");
}

TEST (State, SaveRightAfterAChangeStoresTheNewValue)
{
    // No message loop runs between the changes and the save, so the tree's timer never fired.
    TestHost source;
    // Unlike applyChanged there is no copyState here, so the save itself must pick up values the
    // tree has not yet received.
    for (const auto& s : changed)
        source.setParameter (s.id, s.value);
    const auto chunk = source.saveState();

    TestHost target;
    target.restoreState (chunk);

    for (const auto& s : changed)
        EXPECT_FLOAT_EQ (raw (target, s.id), source.getParameter (s.id)) << s.id;
}

TEST (State, StreamIsTheTreeAloneAndReplacesTheBlock)
{
    TestHost host;
    applyChanged (host);
    const auto stream = streamOf (host.processor().getValueTreeState().state);

    // Whatever the block held before, shorter or longer than the stream, it holds the stream
    // alone afterwards: nothing before or after the tree.
    for (const size_t sizeBefore : { (size_t) 10, stream.getSize(), (size_t) 100000 })
    {
        // Sizes 10, the stream's own size and 100000 cover a block shorter than, equal to and
        // longer than the stream; the 0xab fill makes any leftover byte break the equality.
        SCOPED_TRACE (sizeBefore);
        juce::MemoryBlock block (sizeBefore);
        block.fillWith (0xab);
        host.processor().getStateInformation (block);
        EXPECT_EQ (block, stream);
    }

    const auto tree = juce::ValueTree::readFromData (stream.getData(), stream.getSize());
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "Rovurod3");

    int params = 0;
    for (const auto& child : tree)
        if (child.hasType ("PARAM"))
            ++params;
    // 26 is the number of entries in changed, one PARAM child each.
    EXPECT_EQ (params, 26);
    // The tree stores values in real units: knob2 was set to 640, not a normalised figure.
    EXPECT_EQ ((float) tree.getChildWithProperty ("id", "knob2").getProperty ("value"), 640.0f);
}

TEST (State, InvalidDataChangesNothing)
{
    TestHost host;
    applyChanged (host);
    const auto before = host.saveState();

    const juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    const char garbage[] = "not a value tree at all";
    const unsigned char foreign[] = { 0xff, 0xff, 0xff, 0xff, 0x00, 0x01 };

    struct Case
    {
        const char* what;
        const void* data;
        int size;
    };
    // Empty, null, null with a count, negative size, a tree cut in half, plain text and bytes that
    // are no tree.
    const Case cases[] {
        { "zero bytes", before.getData(), 0 },
        { "null pointer", nullptr, 0 },
        { "null pointer with a count", nullptr, 64 },
        { "negative count", before.getData(), -5 },
        { "truncated", truncated.getData(), (int) truncated.getSize() },
        { "text", garbage, (int) sizeof (garbage) },
        { "foreign bytes", foreign, (int) sizeof (foreign) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.processor().setStateInformation (c.data, c.size);

        for (const auto& s : changed)
            EXPECT_NEAR (raw (host, s.id), s.value, 1.0e-4f) << s.id;
        // Identical saved bytes show the tree itself is untouched, not only the parameter values.
        EXPECT_EQ (host.saveState(), before);
    }
}

TEST (State, ChildrenWithoutValuesRestoreDefaults)
{
    // What a freshly built tree streams before the framework's first copy of the values:
    // one child per parameter with its id and nothing else.
    juce::ValueTree tree ("Rovurod3");
    for (const auto& s : changed)
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", s.id } }), nullptr);

    TestHost host;
    applyChanged (host);
    host.restoreState (streamOf (tree));

    for (const auto& s : changed)
    {
        SCOPED_TRACE (s.id);
        EXPECT_EQ (raw (host, s.id), defaultOf (host, s.id));
    }
}

TEST (State, MissingChildrenTakeDefaultsAndOthersTheirValues)
{
    juce::ValueTree tree ("Rovurod3");
    // Only knob2 and os are present; every other parameter is missing from the tree.
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "knob2" }, { "value", 300.0f } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "os" }, { "value", 2.0f } }), nullptr);

    TestHost host;
    applyChanged (host);
    host.restoreState (streamOf (tree));

    EXPECT_EQ (raw (host, "knob2"), 300.0f);
    EXPECT_EQ (raw (host, "os"), 2.0f);
    // These had other values from applyChanged, so a default here shows the missing child reset
    // them instead of leaving them alone.
    for (const auto* id : { "knob13", "knob3", "poweR power", "lswitcH power" })
        EXPECT_EQ (raw (host, id), defaultOf (host, id)) << id;
}

TEST (State, TreeOfAnotherTypeIsRefused)
{
    // Another plug-in's state, or a foreign file that happens to read as a tree, would reset
    // every parameter and the preset name.
    juce::ValueTree tree ("SomethingElse");
    tree.setProperty ("extra", "kept", nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "knob16" }, { "value", 1.5f } }), nullptr);

    TestHost host;
    applyChanged (host);
    const auto before = host.saveState();
    host.restoreState (streamOf (tree));

    EXPECT_NEAR (raw (host, "knob16"), 1.73f, 1.0e-4f);
    // Byte-identical saved state shows the foreign tree's "extra" property was not merged in
    // either.
    EXPECT_EQ (host.saveState(), before);
}

TEST (State, UnknownPropertiesAndChildrenAreKeptAndWrittenBack)
{
    juce::ValueTree tree ("Rovurod3");
    tree.setProperty ("extra", "kept", nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "knob16" }, { "value", 1.5f } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "noSuchParameter" }, { "value", 7.0f } }), nullptr);
    tree.appendChild (juce::ValueTree ("Notes", { { "text", "hello" } }), nullptr);

    TestHost host;
    // No applyChanged here, so knob16 at 1.5 can only come from the restored tree.
    host.restoreState (streamOf (tree));
    EXPECT_EQ (raw (host, "knob16"), 1.5f);

    const auto saved = host.saveState();
    const auto back = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    ASSERT_TRUE (back.isValid());
    EXPECT_EQ (back.getType().toString(), "Rovurod3");
    EXPECT_EQ (back.getProperty ("extra").toString(), "kept");
    // A child naming no known parameter is kept, not dropped.
    EXPECT_TRUE (back.getChildWithProperty ("id", "noSuchParameter").isValid());
    EXPECT_EQ (back.getChildWithName ("Notes").getProperty ("text").toString(), "hello");

    // The framework added a child for every parameter the tree lacked.
    EXPECT_TRUE (back.getChildWithProperty ("id", "knob13").isValid());
}
