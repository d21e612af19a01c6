/*
 * Checks the processor's buses through a TestHost. By default there is exactly one input bus and
 * one output bus, named, stereo and enabled. isBusesLayoutSupported is expected to accept only a
 * mono or a stereo input matched by the same output, and to refuse mismatches, disabled buses,
 * multichannel sets and a layout with no buses.
 */
#include <gtest/gtest.h>

#include "engine/GuipluginAudioProcessor.h"
#include "support/TestHost.h"

TEST (Buses, OneStereoInputAndOutputByDefault)
{
    TestHost host;
    auto& p = host.processor();
    // ASSERT rather than EXPECT, so getBus (…, 0) below is dereferenced only when that bus exists.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
}

TEST (Buses, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set in;
        Set out;
        bool accepted;
    };
    const Case cases[] {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled input, stereo output", Set::disabled(), Set::stereo(), false },
        { "disabled input, mono output", Set::disabled(), Set::mono(), false },
        { "stereo input, disabled output", Set::stereo(), Set::disabled(), false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "quadraphonic to quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "LCR to LCR", Set::createLCR(), Set::createLCR(), false },
    };

    TestHost host;
    for (const auto& c : cases)
    {
        // Names the failing case in the test output.
        SCOPED_TRACE (c.what);
        // Built fresh for each case, with exactly one input and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (host.processor().isBusesLayoutSupported (layout), c.accepted);
    }

    // A layout without any bus at all has no mono or stereo output.
    EXPECT_FALSE (host.processor().isBusesLayoutSupported ({}));
}
