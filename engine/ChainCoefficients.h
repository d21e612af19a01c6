#pragma once

#include <juce_dsp/juce_dsp.h>

// Coefficients of the five filter kinds of the chain, computed with the framework's own
// formulas in double precision into plain arrays (b0, b1, b2, a0, a1, a2, not yet normalised),
// so the audio thread can refresh every filter per block without touching the heap.
struct ChainCoefficients
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<double>;

    std::array<double, 6> lowCut;
    std::array<double, 6> lowBand;
    std::array<double, 6> midBand;
    std::array<double, 6> highBand;
    std::array<double, 6> airBand;

    struct Settings
    {
        float lowCutFrequency;
        float lowBandFrequency, lowBandQ, lowBandGainDb;
        float midBandFrequency, midBandQ, midBandGainDb;
        float highBandFrequency, highBandQ, highBandGainDb;
        float airBandFrequency, airBandGainDb;
    };

    static constexpr double lowCutQ = 0.5;
    static constexpr double airBandQ = 0.2;

    // At and above half the processing rate these designs put their poles on or outside the unit
    // circle, where a filter rings at Nyquist for ever or blows up. Held at or below 0.45 times the
    // rate (90 % of Nyquist), a design keeps its poles within radius 0.983 at every Q and gain and
    // its response within the gain asked for. The highest frequency a parameter reaches, 16 kHz,
    // fits from 35.6 kHz up, so only lower host rates without oversampling are affected.
    static constexpr double highestDesignFraction = 0.45;

    // The frequency a filter is designed with: the one asked for whenever it fits, unchanged.
    static double designFrequency (double processingRate, float frequency) noexcept
    {
        return juce::jmin ((double) frequency, highestDesignFraction * processingRate);
    }

    static ChainCoefficients make (double processingRate, const Settings& s) noexcept
    {
        const auto f = [processingRate] (float hz) { return designFrequency (processingRate, hz); };
        const auto gain = [] (float db) { return juce::Decibels::decibelsToGain ((double) db); };

        return { Maker::makeHighPass (processingRate, f (s.lowCutFrequency), lowCutQ),
                 Maker::makePeakFilter (processingRate, f (s.lowBandFrequency), s.lowBandQ, gain (s.lowBandGainDb)),
                 Maker::makePeakFilter (processingRate, f (s.midBandFrequency), s.midBandQ, gain (s.midBandGainDb)),
                 Maker::makePeakFilter (processingRate, f (s.highBandFrequency), s.highBandQ, gain (s.highBandGainDb)),
                 Maker::makeHighShelf (processingRate, f (s.airBandFrequency), airBandQ, gain (s.airBandGainDb)) };
    }
};
