/*
 * Checks the processor's published parameters against a table of expected rows kept in host order.
 * Each test builds its own TestHost, which owns the processor, so every test starts with all
 * parameters at their defaults. kindOf uses dynamic casts to recover which wrapped framework class
 * backs each parameter. The tests cover metadata and ranges, the oversampling choice stored as an
 * index, how skew moves normalised positions, snapping to the interval, text precision, and
 * rejection of non-finite values followed by a state round trip.
 */
#include <gtest/gtest.h>

#include "engine/FiniteValueParameter.h"
#include "engine/GuipluginAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestHost.h"

#include <cmath>
#include <limits>

namespace
{
    // The three wrapped framework classes a parameter may be built on.
    enum class Kind
    {
        floating,
        toggle,
        choice
    };

    // One expected parameter. start, end, interval and skew are compared exactly with the
    // NormalisableRange, and defaultValue is in plain units.
    struct Row
    {
        const char* id;
        const char* name;
        const char* label;
        Kind kind;
        float start, end, interval, skew, defaultValue;
    };

    // Host order. Switches and the choice carry their plain range (0..1, 0..3) and default.
    const Row rows[] {
        { "knob13", "Input Gain", "Knob13", Kind::floating, -12.0f, 12.0f, 0.1f, 1.8f, 0.0f },
        { "knob14", "Output Gain", "Knob14", Kind::floating, -12.0f, 12.0f, 0.1f, 1.8f, 0.0f },
        { "knob15", "Dry/Wet", "Knob15", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 100.0f },
        { "knob1", "LBandFreq", "Knob1", Kind::floating, 50.0f, 200.0f, 1.0f, 1.0f, 50.0f },
        { "knob2", "MBandFreq", "Knob2", Kind::floating, 100.0f, 820.0f, 1.0f, 1.0f, 100.0f },
        { "knob3", "HBandFreq", "Knob3", Kind::floating, 600.0f, 8000.0f, 1.0f, 1.0f, 1000.0f },
        { "knob4", "AirBandFreq", "Knob4", Kind::floating, 5000.0f, 16000.0f, 1.0f, 1.0f, 8000.0f },
        { "knob5", "LBandGain", "Knob5", Kind::floating, -10.0f, 10.0f, 0.1f, 1.0f, 0.0f },
        { "knob6", "MBandGain", "Knob6", Kind::floating, -10.0f, 10.0f, 0.1f, 1.0f, 0.0f },
        { "knob7", "HBandGain", "Knob7", Kind::floating, -10.0f, 10.0f, 0.1f, 1.0f, 0.0f },
        { "knob8", "AirBandGain", "Knob8", Kind::floating, -10.0f, 10.0f, 0.1f, 1.0f, 0.0f },
        { "knob9", "LBandQ", "Knob9", Kind::floating, 0.1f, 2.0f, 0.001f, 1.0f, 0.1f },
        { "knob10", "MBandQ", "Knob10", Kind::floating, 0.1f, 2.0f, 0.001f, 1.0f, 0.1f },
        { "knob11", "HBandQ", "Knob11", Kind::floating, 0.1f, 2.0f, 0.001f, 1.0f, 0.1f },
        { "knob12", "LoFreq Cut", "Knob12", Kind::floating, 30.0f, 80.0f, 1.0f, 1.0f, 30.0f },
        { "knob16", "Heat", "Knob16", Kind::floating, 1.0f, 2.0f, 0.01f, 1.0f, 1.0f },
        { "poweR power", "poweR  Power", "poweR  Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "driveType power", "driveType Power", "driveType Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "prePost power", "prePost Power", "prePost Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "dswitcH power", "dswitcH Power", "dswitcH Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "lcutswitcH power", "lcutswitcH Power", "lcutswitcH Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "lswitcH power", "lwitcH Power", "lswitcH Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "mswitcH power", "mswitcH Power", "mswitcH Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "hswitcH power", "hswitcH Power", "hswitcH Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "aswitcH power", "aswitcH Power", "aswitcH Power", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "os", "OverSampling", "Oversampling Factor", Kind::choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f },
    };

    // The framework's parameter type that holds the value.
    Kind kindOf (juce::AudioProcessorParameter* p)
    {
        // The casts are tried in turn, and the first match decides the kind.
        if (dynamic_cast<FiniteValueParameter<juce::AudioParameterFloat>*> (p) != nullptr)
            return Kind::floating;
        if (dynamic_cast<FiniteValueParameter<juce::AudioParameterBool>*> (p) != nullptr)
            return Kind::toggle;
        if (dynamic_cast<FiniteValueParameter<juce::AudioParameterChoice>*> (p) != nullptr)
            return Kind::choice;
        // ADD_FAILURE records a non-fatal failure. Returning a kind lets the caller keep checking
        // the row's other fields.
        ADD_FAILURE() << "unexpected parameter class";
        return Kind::floating;
    }
}

TEST (Parameters, EveryRowInHostOrder)
{
    TestHost host;
    auto& processor = host.processor();
    const auto& params = processor.getParameters();
    // Fatal on purpose: with a different count, the loop below would index past the end of rows.
    ASSERT_EQ (params.size(), (int) std::size (rows));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        // A parameter that is not ranged stops the test here, before it is dereferenced.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);

        // The index must match the parameter's position in getParameters, so the host order is the
        // table's order.
        EXPECT_EQ (ranged->getParameterIndex(), i);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getVersionHint(), 0);
        // 100 is a length limit longer than every name in the table, so the whole name is
        // compared.
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), row.label);
        EXPECT_EQ (kindOf (ranged), row.kind);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = ranged->getNormalisableRange();
        // Exact float comparison: the range values must come out as written in the table.
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // The default, and a fresh instance standing at it, as plain and as raw value.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
        // The tree's raw value is in plain units, so it compares directly with the row's default.
        // Nothing has moved yet in a fresh host.
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (row.id)->load(), row.defaultValue);
    }

    // No groups: every parameter sits at the top level of the tree.
    EXPECT_EQ (processor.getParameterTree().getSubgroups (false).size(), 0);
}

TEST (Parameters, OversamplingChoicesAndRawIndex)
{
    TestHost host;
    auto& processor = host.processor();
    const juce::StringArray expected { "off", "2x", "4x", "8x" };
    // The processor's choice list must match both the held parameter's choices and the text shown
    // for each index.
    EXPECT_EQ (processor.oversamplingChoices, expected);

    auto* os = dynamic_cast<FiniteValueParameter<juce::AudioParameterChoice>*> (
        processor.getValueTreeState().getParameter ("os"));
    ASSERT_NE (os, nullptr);
    // getHeld exposes the wrapped choice parameter, whose own choices must be the same list.
    EXPECT_EQ (os->getHeld().choices, expected);

    // The raw value is the index, not the factor.
    for (int index = 0; index < 4; ++index)
    {
        // setParameter takes a plain value, here the choice index itself.
        host.setParameter ("os", (float) index);
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue ("os")->load(), (float) index);
        EXPECT_EQ (os->getHeld().getCurrentChoiceName(), expected[index]);
        EXPECT_EQ (os->getCurrentValueAsText(), expected[index]);
    }
}

TEST (Parameters, SkewedGainsPutZeroDecibelsOffCentre)
{
    TestHost host;
    for (auto* id : { "knob13", "knob14" })
    {
        SCOPED_TRACE (id);
        auto& p = host.parameter (id);
        // With range -12..12 and skew 1.8, 0 dB is proportion 0.5, and 0.5^1.8 ≈ 0.2872 is its
        // normalised position.
        EXPECT_NEAR (p.getValue(), 0.2872f, 0.00005f);
        // Going back from 0.5: 0.5^(1/1.8) ≈ 0.6804, and -12 + 24 × 0.6804 ≈ 4.33 snaps to the 0.1
        // interval as 4.3.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (0.5f), 4.3f);

        // Setting through the normalised path must leave the same snapped plain value in the
        // engine's raw value.
        p.setValueNotifyingHost (0.5f);
        EXPECT_FLOAT_EQ (host.processor().getValueTreeState().getRawParameterValue (id)->load(), 4.3f);
    }
}

TEST (Parameters, PlainValuesSnapToTheInterval)
{
    struct Case
    {
        const char* id;
        float set;
        float stored;
    };
    // Each value snaps to the nearest step counted from the range start. For knob13, (-3.04 + 12)
    // / 0.1 = 89.6 rounds to 90, which gives -3.0.
    const Case cases[] {
        { "knob1", 50.4f, 50.0f },   { "knob1", 50.6f, 51.0f },   { "knob9", 0.1234f, 0.123f },
        { "knob16", 1.456f, 1.46f }, { "knob15", 33.33f, 33.3f }, { "knob13", -3.04f, -3.0f },
    };

    TestHost host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- " + juce::String (c.set));
        host.setParameter (c.id, c.set);
        // A tolerance is used because steps such as 0.123 have no exact float form.
        EXPECT_NEAR (host.processor().getValueTreeState().getRawParameterValue (c.id)->load(), c.stored, 1.0e-5f);
    }
}

TEST (Parameters, TextHasTheIntervalsDecimals)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const Case cases[] {
        { "knob3", 1234.0f, "1234" },
        { "knob5", -2.5f, "-2.5" },
        { "knob16", 1.25f, "1.25" },
        { "knob9", 0.707f, "0.707" },
    };

    TestHost host;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = host.parameter (c.id);
        // The value goes to normalised and back to text. Interval 1 gives no decimals and 0.001
        // gives three, as for knob3 and knob9.
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 100), c.text);
    }
}

TEST (Parameters, ValuesThatAreNotFiniteChangeNothing)
{
    // A host's NaN used to become the parameter's value (every block non-finite while a band's
    // frequency, Q or gain held it, and a saved state that no longer loaded); an infinity moved
    // the parameter to the end of its range. Each is ignored: the value, the engine's raw value
    // and the saved state keep what they had, and listeners, told the host's value, are told the
    // kept one again.
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        // Keeps the last value reported to the listener. It starts at -1, outside 0..1, so a
        // missing notification shows.
        void parameterValueChanged (int, float newValue) override { last = newValue; }
        void parameterGestureChanged (int, bool) override {}
        float last = -1.0f;
    };

    const auto inf = std::numeric_limits<float>::infinity();
    // NaN and infinity are each tried with both signs.
    const float notFinite[] { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), inf,
                              -inf };

    TestHost host;
    auto& tree = host.processor().getValueTreeState();

    for (auto* p : host.processor().getParameters())
    {
        // The static cast relies on every parameter being ranged, which EveryRowInHostOrder
        // asserts.
        const auto id = static_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        SCOPED_TRACE (id);

        // Away from the default, so that a fall back to it would show.
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.75f : 0.25f);
        // Taken after the move, as the baseline that each non-finite value must leave untouched.
        const auto normalised = p->getValue();
        const auto raw = tree.getRawParameterValue (id)->load();

        Heard heard;
        p->addListener (&heard);

        for (const auto value : notFinite)
        {
            SCOPED_TRACE (value);
            p->setValueNotifyingHost (value);
            EXPECT_EQ (p->getValue(), normalised);
            EXPECT_EQ (tree.getRawParameterValue (id)->load(), raw);

            // Queued messages are delivered first, so a notification posted through the message
            // loop is counted before the check.
            MessageLoop::deliverPendingMessages();
            EXPECT_EQ (heard.last, normalised);
        }

        // Removed before heard goes out of scope at the end of this iteration.
        p->removeListener (&heard);
    }

    // The state saved now restores every value in another instance.
    const auto saved = host.saveState();
    // A separate instance, so the restored values come only from the saved state.
    TestHost other;
    other.restoreState (saved);
    // The ids come from the first host's parameters; both instances publish the same ids.
    for (auto* p : host.processor().getParameters())
    {
        const auto id = static_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        EXPECT_EQ (other.processor().getValueTreeState().getRawParameterValue (id)->load(),
                   tree.getRawParameterValue (id)->load())
            << id;
    }
}
