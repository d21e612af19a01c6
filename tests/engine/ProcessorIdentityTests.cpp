/*
 * Checks the fixed answers the processor gives a host: its name, a single program at index 0, an
 * empty name for another index, no tail, no MIDI, an editor.
 */
#include <gtest/gtest.h>

#include "engine/GuipluginAudioProcessor.h"
#include "support/TestHost.h"

TEST (ProcessorIdentity, AnswersTheHostsSimpleQuestions)
{
    TestHost host;
    auto& p = host.processor();
    EXPECT_EQ (p.getName(), "Rovurod3");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (3).isEmpty());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
}
