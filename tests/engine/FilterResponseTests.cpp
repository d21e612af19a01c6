#include <gtest/gtest.h>

#include <complex>
#include <cstring>

#include "EngineTestSupport.h"
#include "engine/ChainCoefficients.h"

namespace
{
    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    using Settings = ChainCoefficients::Settings;

    //==============================================================================
    // Coefficients computed into arrays must equal what the framework's double precision makers
    // produce for the frequency that the filter is designed with.

    bool sameBits (const Coefficients& a, const Coefficients& b)
    {
        return a.coefficients.size() == b.coefficients.size()
               && std::memcmp (a.coefficients.begin(), b.coefficients.begin(),
                               sizeof (double) * (size_t) a.coefficients.size())
                      == 0;
    }

    // designedAt gives the frequency a filter asked for at the given frequency must be made with.
    void expectSameAsMakers (double rate, const Settings& s, const std::function<double (float)>& designedAt)
    {
        const auto gain = [] (float db) { return juce::Decibels::decibelsToGain ((double) db); };
        const auto c = ChainCoefficients::make (rate, s);

        // Each array lands in a coefficient set that already exists, as in the engine.
        struct Case
        {
            const char* filter;
            const std::array<double, 6>& computed;
            Coefficients::Ptr made;
        };
        const Case cases[] {
            { "low cut", c.lowCut, Coefficients::makeHighPass (rate, designedAt (s.lowCutFrequency), 0.5) },
            { "low band", c.lowBand,
              Coefficients::makePeakFilter (rate, designedAt (s.lowBandFrequency), s.lowBandQ,
                                            gain (s.lowBandGainDb)) },
            { "mid band", c.midBand,
              Coefficients::makePeakFilter (rate, designedAt (s.midBandFrequency), s.midBandQ,
                                            gain (s.midBandGainDb)) },
            { "high band", c.highBand,
              Coefficients::makePeakFilter (rate, designedAt (s.highBandFrequency), s.highBandQ,
                                            gain (s.highBandGainDb)) },
            { "air band", c.airBand,
              Coefficients::makeHighShelf (rate, designedAt (s.airBandFrequency), 0.2, gain (s.airBandGainDb)) },
        };

        for (const auto& k : cases)
        {
            auto existing = Coefficients::makePeakFilter (44100.0, 20.0, 1.0, 1.0);
            *existing = k.computed;
            EXPECT_TRUE (sameBits (*existing, *k.made)) << k.filter << " at " << rate << " Hz";
        }
    }

    const Settings coefficientSettings[] {
        // The defaults.
        { 30.0f, 50.0f, 0.1f, 0.0f, 100.0f, 0.1f, 0.0f, 1000.0f, 0.1f, 0.0f, 8000.0f, 0.0f },
        // Lower ends.
        { 30.0f, 50.0f, 0.1f, -10.0f, 100.0f, 0.1f, -10.0f, 600.0f, 0.1f, -10.0f, 5000.0f, -10.0f },
        // Upper ends.
        { 80.0f, 200.0f, 2.0f, 10.0f, 820.0f, 2.0f, 10.0f, 8000.0f, 2.0f, 10.0f, 16000.0f, 10.0f },
        // Values between the steps a host may still send.
        { 47.0f, 133.0f, 0.777f, 3.3f, 411.0f, 1.234f, -6.1f, 2345.0f, 0.456f, 7.7f, 11111.0f, -2.9f },
    };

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
              [] (double r) { return Coefficients::makeHighPass (r, 60.0, 0.5); } },
            { "low band",
              "lswitcH power",
              { { "knob1", 100.0f }, { "knob9", 1.0f }, { "knob5", 9.0f } },
              [] (double r) { return Coefficients::makePeakFilter (r, 100.0, 1.0, Decibels::decibelsToGain (9.0)); } },
            { "mid band",
              "mswitcH power",
              { { "knob2", 400.0f }, { "knob10", 2.0f }, { "knob6", -8.0f } },
              [] (double r) { return Coefficients::makePeakFilter (r, 400.0, 2.0, Decibels::decibelsToGain (-8.0)); } },
            { "high band",
              "hswitcH power",
              { { "knob3", 4000.0f }, { "knob11", 0.7f }, { "knob7", 6.0f } },
              [] (double r)
              { return Coefficients::makePeakFilter (r, 4000.0, (double) 0.7f, Decibels::decibelsToGain (6.0)); } },
            { "air band",
              "aswitcH power",
              { { "knob4", 10000.0f }, { "knob8", 8.0f } },
              [] (double r) { return Coefficients::makeHighShelf (r, 10000.0, 0.2, Decibels::decibelsToGain (8.0)); } },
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
    // Every frequency the parameters reach fits below these rates' Nyquist frequency: it is used
    // as it is.
    const double rates[] { 44100.0,  48000.0,  64000.0,  88200.0,  96000.0,  128000.0, 176400.0,
                           192000.0, 256000.0, 352800.0, 384000.0, 705600.0, 768000.0 };

    for (auto rate : rates)
        for (const auto& s : coefficientSettings)
            expectSameAsMakers (rate, s, [] (float hz) { return (double) hz; });
}

TEST (FilterCoefficients, DesignFrequenciesAreHeldBelowNyquistAtLowRates)
{
    // At 0.45 times the processing rate at most; below that the frequency is used as it is.
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 35000.0 })
    {
        SCOPED_TRACE (rate);
        for (const auto& s : coefficientSettings)
            expectSameAsMakers (rate, s, [rate] (float hz) { return juce::jmin ((double) hz, 0.45 * rate); });
    }

    EXPECT_EQ (ChainCoefficients::designFrequency (32000.0, 16000.0f), 14400.0);
    EXPECT_EQ (ChainCoefficients::designFrequency (32000.0, 14400.0f), 14400.0);
    EXPECT_EQ (ChainCoefficients::designFrequency (32000.0, 11111.0f), 11111.0);
    EXPECT_EQ (ChainCoefficients::designFrequency (35600.0, 16000.0f), 16000.0);
}

TEST (FilterCoefficients, EveryDesignIsStableAndWithinItsGainAtEveryRate)
{
    // The largest pole radius of the denominator a0 + a1/z + a2/z^2.
    const auto poleRadius = [] (const std::array<double, 6>& c)
    {
        const auto a1 = c[4] / c[3];
        const auto a2 = c[5] / c[3];
        const auto d = std::sqrt (std::complex<double> (a1 * a1 - 4.0 * a2));
        return juce::jmax (std::abs ((-a1 + d) / 2.0), std::abs ((-a1 - d) / 2.0));
    };

    const float frequencies[] { 30.0f, 80.0f, 820.0f, 5000.0f, 8000.0f, 12000.0f, 16000.0f };
    const float qs[] { 0.1f, 2.0f };
    const float gainsDb[] { -10.0f, 0.0f, 10.0f };

    for (const double hostRate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 192000.0 })
    {
        for (const int factor : { 1, 2, 8 })
        {
            const auto rate = hostRate * factor;
            for (auto f : frequencies)
            {
                for (auto q : qs)
                {
                    for (auto g : gainsDb)
                    {
                        SCOPED_TRACE (testing::Message() << hostRate << " Hz x" << factor << ", " << f << " Hz, Q " << q
                                                         << ", " << g << " dB");
                        const auto c = ChainCoefficients::make (rate, { f, f, q, g, f, q, g, f, q, g, f, g });
                        const auto highestGain = juce::jmax (1.0, juce::Decibels::decibelsToGain ((double) g));

                        for (const auto* design : { &c.lowCut, &c.lowBand, &c.midBand, &c.highBand, &c.airBand })
                        {
                            ASSERT_LT (poleRadius (*design), 1.0);

                            // No resonance anywhere up to Nyquist: the response never exceeds the
                            // gain asked for (1 for the low cut and for a cut).
                            Coefficients made (*design);
                            std::vector<double> probes { rate / 2.0, ChainCoefficients::designFrequency (rate, f) };
                            for (int i = 0; i <= 200; ++i)
                                probes.push_back (std::pow (rate / 2.0, i / 200.0));
                            for (auto probe : probes)
                                ASSERT_LE (made.getMagnitudeForFrequency (probe, rate), highestGain * (1.0 + 1.0e-9))
                                    << probe << " Hz";
                        }
                    }
                }
            }
        }
    }
}

TEST_P (FilterResponse, MatchesTheAnalyticMagnitudeAtTheProcessingRate)
{
    const auto [rate, oversampling] = GetParam();
    const auto processingRate = rate * (double) (1 << oversampling);

    // Right and wrong differ by far more than this: a filter designed for the host rate
    // instead of the processing rate, a wrong Q or a wrong gain is off by a decibel or more.
    // With the filters in double precision the largest error of the right design is about
    // 2e-6 dB (the air band at 14 kHz at 352.8 kHz); single precision filters were off by up to
    // 0.05 dB, at 30 Hz with the low cut at 768 kHz.
    constexpr double toleranceDb = 0.001;

    TestHost host (rate);
    EngineTest::switchStagesOffPastTheFadeIn (host, rate, oversampling);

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

        // That one is off by half a decibel or more somewhere.
        if (oversampling > 0)
        {
            EXPECT_GT (worstWrongDb, 0.5);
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

//==============================================================================
namespace
{
    // A 1 kHz tone at -6 dBFS, starting at sample 0.
    juce::AudioBuffer<float> tone (double rate, int numSamples)
    {
        return EngineTest::makeBuffer (
            2, numSamples,
            [rate] (int, int i)
            { return (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)); });
    }

    // How far below the 1 kHz tone everything else in the window is, in dB: the tone is fitted
    // (amplitude and phase) and taken away, and the rest measured against it.
    double restBelowToneDb (const juce::AudioBuffer<float>& output, int channel, int start, int length, double rate)
    {
        double re = 0.0, im = 0.0;
        for (int i = start; i < start + length; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 1000.0 * i / rate;
            re += output.getSample (channel, i) * std::cos (phase);
            im += output.getSample (channel, i) * std::sin (phase);
        }
        re *= 2.0 / length;
        im *= 2.0 / length;

        double toneEnergy = 0.0, restEnergy = 0.0;
        for (int i = start; i < start + length; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 1000.0 * i / rate;
            const auto fitted = re * std::cos (phase) + im * std::sin (phase);
            toneEnergy += fitted * fitted;
            restEnergy += juce::square (output.getSample (channel, i) - fitted);
        }
        return 10.0 * std::log10 (restEnergy / toneEnergy);
    }
}

TEST (FilterPrecision, LowCutAddsNothingWithin120dBOfATone)
{
    // Single precision filters added an error only 66 to 88 dB below the tone here; the chain
    // without the low cut stays 140 dB and more below it.
    constexpr double rate = 48000.0;
    const int settle = (int) (0.3 * rate);
    const int window = (int) (0.5 * rate); // whole cycles of the tone

    for (int os = 0; os < 4; ++os)
    {
        for (const float cutOff : { 30.0f, 60.0f, 80.0f })
        {
            SCOPED_TRACE (testing::Message() << "choice " << os << ", low cut at " << cutOff << " Hz");
            TestHost host (rate);
            EngineTest::switchStagesOff (host);
            host.setParameter ("lcutswitcH power", 1.0f);
            host.setParameter ("knob12", cutOff);
            host.setParameter ("os", (float) os);
            EngineTest::passFadeIn (host, 2, rate);

            const auto output = EngineTest::render (host, tone (rate, settle + window), 512);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_LE (restBelowToneDb (output, ch, settle, window, rate), -120.0) << "channel " << ch;
        }
    }
}

TEST (FilterPrecision, LowCutAtTheHighestProcessingRatesStaysFinite)
{
    // At 8x of 176.4 and 192 kHz the low cut runs at 1.4 to 1.5 MHz; in single precision it
    // turned the output to NaN for good after about 0.4 s, at the default 30 Hz too.
    for (const double rate : { 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        TestHost host (rate);
        EngineTest::switchStagesOff (host);
        host.setParameter ("lcutswitcH power", 1.0f);
        host.setParameter ("os", 3.0f);
        EngineTest::passFadeIn (host, 2, rate);

        const auto output = EngineTest::render (host, tone (rate, (int) rate), 512);
        EXPECT_TRUE (EngineTest::allFinite (output));
        EXPECT_LE (restBelowToneDb (output, 0, (int) (0.5 * rate), (int) (0.5 * rate), rate), -120.0);
    }
}

TEST (FilterPrecision, AirBandAboveNyquistOfALowHostRateStaysWithinItsBoost)
{
    // Noise at -12 dBFS through the air band boosted by 10 dB, the other bands flat: nothing may
    // come out louder than the boost allows. Unclamped, the design turned almost every sample to
    // NaN at 22.05 kHz and peaked at +34 dBFS at 32 kHz.
    const auto boost = juce::Decibels::decibelsToGain (10.0);

    for (const double rate : { 22050.0, 32000.0 })
    {
        for (const float air : { 12000.0f, 16000.0f })
        {
            for (int os = 0; os < 2; ++os)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, air band at " << air << " Hz, choice " << os);
                TestHost host (rate);
                host.setParameter ("knob4", air);
                host.setParameter ("knob8", 10.0f);
                host.setParameter ("os", (float) os);
                EngineTest::passFadeIn (host, 2, rate);

                // From zero states, the output's energy is at most the largest gain squared times
                // the input's.
                const auto input = EngineTest::noise (2, (int) rate, 0.25f, 11);
                const auto output = EngineTest::render (host, input, 512);
                ASSERT_TRUE (EngineTest::allFinite (output));

                const auto energy = [] (const juce::AudioBuffer<float>& b)
                {
                    double sum = 0.0;
                    for (int i = 0; i < b.getNumSamples(); ++i)
                        sum += juce::square ((double) b.getSample (0, i));
                    return sum;
                };
                EXPECT_LE (std::sqrt (energy (output) / energy (input)), boost * 1.001);
                EXPECT_GT (std::sqrt (energy (output) / energy (input)), 1.1);
            }
        }
    }
}
