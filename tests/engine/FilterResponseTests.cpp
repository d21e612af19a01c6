#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "engine/ChainCoefficients.h"

namespace
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using Settings = ChainCoefficients::Settings;

    //==============================================================================
    // Coefficients computed into arrays must equal what the framework's makers produce.

    bool sameBits (const Coefficients& a, const Coefficients& b)
    {
        return a.coefficients.size() == b.coefficients.size()
               && std::memcmp (a.coefficients.begin(), b.coefficients.begin(),
                               sizeof (float) * (size_t) a.coefficients.size())
                      == 0;
    }

    void expectSameAsMakers (double rate, const Settings& s)
    {
        using juce::Decibels;
        const auto c = ChainCoefficients::make (rate, s);

        // Each array lands in a coefficient set that already exists, as in the engine.
        struct Case
        {
            const char* filter;
            const std::array<float, 6>& computed;
            Coefficients::Ptr made;
        };
        const Case cases[] {
            { "low cut", c.lowCut, Coefficients::makeHighPass (rate, s.lowCutFrequency, 0.5f) },
            { "low band", c.lowBand,
              Coefficients::makePeakFilter (rate, s.lowBandFrequency, s.lowBandQ,
                                            Decibels::decibelsToGain (s.lowBandGainDb)) },
            { "mid band", c.midBand,
              Coefficients::makePeakFilter (rate, s.midBandFrequency, s.midBandQ,
                                            Decibels::decibelsToGain (s.midBandGainDb)) },
            { "high band", c.highBand,
              Coefficients::makePeakFilter (rate, s.highBandFrequency, s.highBandQ,
                                            Decibels::decibelsToGain (s.highBandGainDb)) },
            { "air band", c.airBand,
              Coefficients::makeHighShelf (rate, s.airBandFrequency, 0.2f,
                                           Decibels::decibelsToGain (s.airBandGainDb)) },
        };

        for (const auto& k : cases)
        {
            auto existing = Coefficients::makePeakFilter (44100.0, 20.0f, 1.0f, 1.0f);
            *existing = k.computed;
            EXPECT_TRUE (sameBits (*existing, *k.made)) << k.filter << " at " << rate << " Hz";
        }
    }

    //==============================================================================
    // Measured magnitude of the processor's filters against the analytic magnitude.

    // Even whole frequencies: each makes whole cycles in a window of half a second.
    const double toneFrequencies[] { 30, 60, 100, 200, 400, 800, 2000, 4000, 8000, 14000 };
    constexpr float toneAmplitude = 0.02f;

    struct FilterSetup
    {
        const char* name;
        const char* switchId;
        std::vector<std::pair<const char*, float>> settings;
        // The filter the engine should run, designed at the given processing rate.
        std::function<Coefficients::Ptr (double)> design;
    };

    std::vector<FilterSetup> filterSetups()
    {
        using juce::Decibels;
        return {
            { "low cut",
              "lcutswitcH power",
              { { "knob12", 60.0f } },
              [] (double r) { return Coefficients::makeHighPass (r, 60.0f, 0.5f); } },
            { "low band",
              "lswitcH power",
              { { "knob1", 100.0f }, { "knob9", 1.0f }, { "knob5", 9.0f } },
              [] (double r)
              { return Coefficients::makePeakFilter (r, 100.0f, 1.0f, Decibels::decibelsToGain (9.0f)); } },
            { "mid band",
              "mswitcH power",
              { { "knob2", 400.0f }, { "knob10", 2.0f }, { "knob6", -8.0f } },
              [] (double r)
              { return Coefficients::makePeakFilter (r, 400.0f, 2.0f, Decibels::decibelsToGain (-8.0f)); } },
            { "high band",
              "hswitcH power",
              { { "knob3", 4000.0f }, { "knob11", 0.7f }, { "knob7", 6.0f } },
              [] (double r)
              { return Coefficients::makePeakFilter (r, 4000.0f, 0.7f, Decibels::decibelsToGain (6.0f)); } },
            { "air band",
              "aswitcH power",
              { { "knob4", 10000.0f }, { "knob8", 8.0f } },
              [] (double r)
              { return Coefficients::makeHighShelf (r, 10000.0f, 0.2f, Decibels::decibelsToGain (8.0f)); } },
        };
    }

    // Renders the tones from the given sample position on, and returns each tone's amplitude
    // in the last half second (after the first part has let the filters settle).
    std::vector<double> measureTones (TestHost& host, double rate, juce::int64& position)
    {
        const int settle = (int) (0.3 * rate);
        const int window = (int) (0.5 * rate);
        const auto start = position;

        auto input = EngineTest::makeBuffer (2, settle + window,
                                             [&] (int, int i)
                                             {
                                                 double sum = 0.0;
                                                 for (auto f : toneFrequencies)
                                                     sum += std::sin (juce::MathConstants<double>::twoPi * f
                                                                      * (double) (start + i) / rate);
                                                 return (float) (toneAmplitude * sum);
                                             });
        position += input.getNumSamples();

        const auto output = EngineTest::render (host, input, 512);

        std::vector<double> amplitudes;
        for (auto f : toneFrequencies)
        {
            double re[2] {}, im[2] {};
            for (int i = settle; i < settle + window; ++i)
            {
                const auto phase = juce::MathConstants<double>::twoPi * f * (double) (start + i) / rate;
                for (int ch = 0; ch < 2; ++ch)
                {
                    re[ch] += output.getSample (ch, i) * std::cos (phase);
                    im[ch] += output.getSample (ch, i) * std::sin (phase);
                }
            }
            // Both channels run their own filters on the same signal: they must agree.
            const auto left = 2.0 * std::hypot (re[0], im[0]) / window;
            const auto right = 2.0 * std::hypot (re[1], im[1]) / window;
            EXPECT_NEAR (left, right, 1.0e-6) << f << " Hz";
            amplitudes.push_back (left);
        }
        return amplitudes;
    }

    double decibels (double gain)
    {
        return 20.0 * std::log10 (gain);
    }

    struct ResponseCase
    {
        double rate;
        int oversampling;
    };

    class FilterResponse : public testing::TestWithParam<ResponseCase>
    {
    };
}

TEST (FilterCoefficients, EqualTheFrameworkMakersBitForBit)
{
    const double rates[] { 44100.0,  48000.0,  88200.0,  96000.0,  176400.0,
                           192000.0, 352800.0, 384000.0, 705600.0, 768000.0 };

    const Settings settings[] {
        // The defaults.
        { 30.0f, 50.0f, 0.1f, 0.0f, 100.0f, 0.1f, 0.0f, 1000.0f, 0.1f, 0.0f, 8000.0f, 0.0f },
        // Lower ends.
        { 30.0f, 50.0f, 0.1f, -10.0f, 100.0f, 0.1f, -10.0f, 600.0f, 0.1f, -10.0f, 5000.0f, -10.0f },
        // Upper ends.
        { 80.0f, 200.0f, 2.0f, 10.0f, 820.0f, 2.0f, 10.0f, 8000.0f, 2.0f, 10.0f, 16000.0f, 10.0f },
        // Values between the steps a host may still send.
        { 47.0f, 133.0f, 0.777f, 3.3f, 411.0f, 1.234f, -6.1f, 2345.0f, 0.456f, 7.7f, 11111.0f, -2.9f },
    };

    for (auto rate : rates)
        for (const auto& s : settings)
            expectSameAsMakers (rate, s);
}

TEST_P (FilterResponse, MatchesTheAnalyticMagnitudeAtTheProcessingRate)
{
    const auto [rate, oversampling] = GetParam();
    const auto processingRate = rate * (double) (1 << oversampling);

    // Right and wrong differ by far more than this: a filter designed for the host rate
    // instead of the processing rate, a wrong Q or a wrong gain is off by a decibel or more.
    // The largest error of the right design is about 0.05 dB, at 30 Hz with the low cut at
    // 768 kHz, where single precision is at its weakest.
    constexpr double toleranceDb = 0.1;

    TestHost host (rate);
    EngineTest::switchStagesOff (host);
    host.setParameter ("os", (float) oversampling);
    EngineTest::passFadeIn (host, 2, rate);

    juce::int64 position = 0;

    // The same tones with every stage off: what the oversampler alone does to them.
    const auto reference = measureTones (host, rate, position);

    for (const auto& setup : filterSetups())
    {
        SCOPED_TRACE (setup.name);
        for (const auto& [id, value] : setup.settings)
            host.setParameter (id, value);
        for (auto* id : EngineTest::stageSwitches)
            host.setParameter (id, 0.0f);
        host.setParameter (setup.switchId, 1.0f);

        const auto measured = measureTones (host, rate, position);
        const auto designed = setup.design (processingRate);
        // The usual mistake: coefficients made for the host rate, run at the processing rate.
        const auto designedAtHostRate = setup.design (rate);

        double worstWrongDb = 0.0;
        for (size_t t = 0; t < std::size (toneFrequencies); ++t)
        {
            const auto f = toneFrequencies[t];
            const auto measuredDb = decibels (measured[t] / reference[t]);
            EXPECT_NEAR (measuredDb, decibels (designed->getMagnitudeForFrequency (f, processingRate)), toleranceDb)
                << f << " Hz";

            worstWrongDb = juce::jmax (
                worstWrongDb,
                std::abs (measuredDb - decibels (designedAtHostRate->getMagnitudeForFrequency (f, processingRate))));
        }

        // The tolerance tells the right design from that one by a wide margin.
        if (oversampling > 0)
        {
            EXPECT_GT (worstWrongDb, 5.0 * toleranceDb);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    RatesAndFactors, FilterResponse,
    testing::Values (ResponseCase { 44100.0, 0 }, ResponseCase { 44100.0, 1 }, ResponseCase { 44100.0, 2 },
                     ResponseCase { 44100.0, 3 }, ResponseCase { 48000.0, 0 }, ResponseCase { 48000.0, 1 },
                     ResponseCase { 48000.0, 2 }, ResponseCase { 48000.0, 3 }, ResponseCase { 96000.0, 0 },
                     ResponseCase { 96000.0, 1 }, ResponseCase { 96000.0, 2 }, ResponseCase { 96000.0, 3 }),
    [] (const testing::TestParamInfo<ResponseCase>& caseInfo)
    { return std::to_string ((int) caseInfo.param.rate) + "Hz_os" + std::to_string (caseInfo.param.oversampling); });
