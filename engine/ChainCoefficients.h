#pragma once

#include <juce_dsp/juce_dsp.h>

// Coefficients of the five filter kinds of the chain, computed with the framework's own
// formulas into plain arrays. Assigning such an array to a filter's coefficient set reuses its
// storage, so the audio thread can refresh every filter per block without touching the heap.
struct ChainCoefficients
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;

    std::array<float, 6> lowCut;
    std::array<float, 6> lowBand;
    std::array<float, 6> midBand;
    std::array<float, 6> highBand;
    std::array<float, 6> airBand;

    struct Settings
    {
        float lowCutFrequency;
        float lowBandFrequency, lowBandQ, lowBandGainDb;
        float midBandFrequency, midBandQ, midBandGainDb;
        float highBandFrequency, highBandQ, highBandGainDb;
        float airBandFrequency, airBandGainDb;
    };

    static constexpr float lowCutQ = 0.5f;
    static constexpr float airBandQ = 0.2f;

    static ChainCoefficients make (double processingRate, const Settings& s) noexcept
    {
        using juce::Decibels;
        return { Maker::makeHighPass (processingRate, s.lowCutFrequency, lowCutQ),
                 Maker::makePeakFilter (processingRate, s.lowBandFrequency, s.lowBandQ,
                                        Decibels::decibelsToGain (s.lowBandGainDb)),
                 Maker::makePeakFilter (processingRate, s.midBandFrequency, s.midBandQ,
                                        Decibels::decibelsToGain (s.midBandGainDb)),
                 Maker::makePeakFilter (processingRate, s.highBandFrequency, s.highBandQ,
                                        Decibels::decibelsToGain (s.highBandGainDb)),
                 Maker::makeHighShelf (processingRate, s.airBandFrequency, airBandQ,
                                       Decibels::decibelsToGain (s.airBandGainDb)) };
    }
};
