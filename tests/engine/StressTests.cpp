// The processor under a hostile host, straight through its own calls: random block sizes up to
// four times the prepared size, a random parameter change every 32 samples (the oversampling
// choice among them, so it switches while audio runs), spells of host bypass, at every common
// rate from 22.05 to 192 kHz, with loud, odd and non-finite input.
//
// What must hold:
//  - a processed block whose input is finite comes out finite, also right after one that was not;
//  - a bypassed block is its input delayed by the reported latency, sample for sample;
//  - no output sample exceeds the bound below, and the published levels stay finite;
//  - processing and bypass allocate nothing.
//
// The bound: every input here stays within [-1, 1]. The input gain raises that by at most 12 dB
// (x3.98). Where the three peak bands (at Q 0.1 each spans more than six octaves) and the air
// shelf overlap, each adds at most 10 dB, together 40 dB (x100); the low cut adds nothing, and
// the drive never gives more than 2 (curve B's ceiling at Heat 1). The output gain adds at most
// 12 dB more, and the dry/wet mix never exceeds the larger of its two parts. A full-scale signal
// can so reach 3.98 x 100 x 3.98 = 1585 in steady state. Overshoot at a square's edges, in the
// oversampling filters and after a coefficient jump adds to that; four times the steady-state
// figure (+12 dB) covers them: 6400. A filter or oversampler state that grows without bound, as
// single precision filters at 1.5 MHz or a design above Nyquist did, passes any bound.

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "EngineTestSupport.h"
#include "ScopedAllocationCount.h"

namespace
{
    constexpr float outputBound = 6400.0f;
    constexpr int preparedSize = 256;

    enum class Kind
    {
        noise,
        square,
        sine20k,
        nonFinite,
        denormal
    };

    const char* nameOf (Kind k)
    {
        switch (k)
        {
            case Kind::noise:
                return "noise";
            case Kind::square:
                return "square";
            case Kind::sine20k:
                return "20 kHz sine";
            case Kind::nonFinite:
                return "non-finite";
            case Kind::denormal:
                return "denormal";
        }
        return "";
    }

    // One stretch of each kind of input, in this order, each as long as the given time.
    juce::AudioBuffer<float> makeStream (double rate, double secondsPerKind, juce::Random& random,
                                         std::vector<Kind>& kindAt)
    {
        const Kind kinds[] { Kind::noise, Kind::square, Kind::sine20k, Kind::nonFinite, Kind::denormal, Kind::noise };
        const auto length = (int) (secondsPerKind * rate);
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        const auto inf = std::numeric_limits<float>::infinity();

        juce::AudioBuffer<float> stream (2, length * (int) std::size (kinds));
        kindAt.clear();
        for (size_t k = 0; k < std::size (kinds); ++k)
        {
            for (int i = 0; i < length; ++i)
            {
                const auto t = (int) k * length + i;
                kindAt.push_back (kinds[k]);
                for (int ch = 0; ch < 2; ++ch)
                {
                    float x = 0.0f;
                    switch (kinds[k])
                    {
                        case Kind::noise:
                            x = 2.0f * random.nextFloat() - 1.0f;
                            break;
                        case Kind::square:
                            x = std::fmod (t * 110.0 / rate, 1.0) < 0.5 ? 1.0f : -1.0f;
                            break;
                        case Kind::sine20k:
                            x = (float) std::sin (juce::MathConstants<double>::twoPi * 20000.0 * t / rate + ch);
                            break;
                        case Kind::nonFinite:
                        {
                            x = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                            const auto pick = random.nextInt (2000);
                            x = pick == 0 ? nan : pick == 1 ? inf : pick == 2 ? -inf : x;
                            break;
                        }
                        case Kind::denormal:
                        {
                            const auto tiny =
                                std::numeric_limits<float>::denorm_min() * (float) random.nextInt (1 << 20);
                            x = random.nextBool() ? tiny : -tiny;
                            break;
                        }
                    }
                    stream.setSample (ch, t, x);
                }
            }
        }
        return stream;
    }

    bool sameSample (float a, float b)
    {
        return a == b || (std::isnan (a) && std::isnan (b));
    }

    // Full range, with the two ends more often than chance would pick them.
    void changeARandomParameter (GuipluginAudioProcessor& p, juce::Random& random)
    {
        const auto& parameters = p.getParameters();
        auto* parameter = parameters[random.nextInt (parameters.size())];
        const auto r = random.nextFloat();
        auto value = r < 0.2f ? 0.0f : r < 0.4f ? 1.0f : random.nextFloat();

        // The power switch mostly on, so that most blocks are processed.
        if (static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID() == "poweR power")
            value = random.nextFloat() < 0.85f ? 1.0f : 0.0f;

        parameter->setValueNotifyingHost (value);
    }

    class Stress : public testing::TestWithParam<double>
    {
    };
}

TEST_P (Stress, RandomBlocksParametersAndInputStayFiniteBoundedAndOffTheHeap)
{
    const auto rate = GetParam();
    juce::Random random ((juce::int64) rate);

    std::vector<Kind> kindAt;
    const auto stream = makeStream (rate, 0.5, random, kindAt);

    EngineTest::DirectProcessor p;
    p.prepare (rate, preparedSize);
    auto& processor = *p.instance;

    std::set<int> choicesProcessed;
    int choiceSwitches = 0, lastChoice = -1, bypassedBlocks = 0, nonFiniteBlocks = 0, largerBlocks = 0;
    float loudest = 0.0f;
    long allocations = 0;
    bool bypassed = false;

    for (int start = 0; start < stream.getNumSamples();)
    {
        const auto n = juce::jmin (1 + random.nextInt (4 * preparedSize), stream.getNumSamples() - start);

        // One change for every 32 samples passed since the last block.
        for (int boundary = (start + 31) / 32 * 32; boundary < start + n; boundary += 32)
            changeARandomParameter (processor, random);
        // Short spells of bypass, now and then.
        if (random.nextInt (bypassed ? 5 : 25) == 0)
            bypassed = ! bypassed;

        juce::AudioBuffer<float> block (2, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, stream, ch, start, n);

        {
            ScopedAllocationCount count;
            p.process (block, bypassed);
            allocations += count.count();
        }

        SCOPED_TRACE (testing::Message() << rate << " Hz, samples " << start << " to " << start + n << " ("
                                         << nameOf (kindAt[(size_t) start]) << (bypassed ? ", bypassed" : "") << ")");

        const auto choice = (int) processor.getValueTreeState().getRawParameterValue ("os")->load();
        if (bypassed)
        {
            ++bypassedBlocks;
            const auto latency = processor.getLatencySamples();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto source = start + i - latency;
                    ASSERT_TRUE (
                        sameSample (block.getSample (ch, i), source < 0 ? 0.0f : stream.getSample (ch, source)))
                        << "channel " << ch << ", sample " << start + i;
                }
        }
        else
        {
            juce::AudioBuffer<float> input (2, n);
            for (int ch = 0; ch < 2; ++ch)
                input.copyFrom (ch, 0, stream, ch, start, n);

            if (EngineTest::allFinite (input))
            {
                ASSERT_TRUE (EngineTest::allFinite (block));
                const auto peak = block.getMagnitude (0, n);
                ASSERT_LE (peak, outputBound);
                loudest = juce::jmax (loudest, peak);
            }
            else
            {
                ++nonFiniteBlocks;
            }

            choicesProcessed.insert (choice);
            largerBlocks += n > preparedSize ? 1 : 0;
        }
        choiceSwitches += choice != lastChoice ? 1 : 0;
        lastChoice = choice;

        ASSERT_TRUE (std::isfinite (processor.outputMeterLeft[1].load()));
        ASSERT_TRUE (std::isfinite (processor.outputMeterRight[1].load()));

        start += n;
    }

    if (ScopedAllocationCount::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
    }

    // The run did what it claims.
    EXPECT_EQ (choicesProcessed.size(), 4u);
    EXPECT_GT (choiceSwitches, 10);
    EXPECT_GT (bypassedBlocks, 5);
    EXPECT_GT (nonFiniteBlocks, 3);
    EXPECT_GT (largerBlocks, 20);
    RecordProperty ("loudest", std::to_string (loudest));
}

INSTANTIATE_TEST_SUITE_P (Rates, Stress,
                          testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 176400.0, 192000.0),
                          [] (const testing::TestParamInfo<double>& paramInfo)
                          { return std::to_string ((int) paramInfo.param) + "Hz"; });
