/*
 * Sets up the follower's coefficients: an attack of 1, so it jumps to a peak at once, and a
 * one-pole release sized for the sample rate.
 */
#include "engine/PeakFollower.h"

#include <cmath>

PeakFollower::PeakFollower (float sampleRate) : releaseCoefficient (releaseCoefficientFor (sampleRate, 0.1f)) {}

void PeakFollower::prepare (float sampleRate)
{
    envelope = 0.0f;
    attackCoefficient = 1.0f;
    releaseCoefficient = releaseCoefficientFor (sampleRate, releaseTimeSeconds);
}

float PeakFollower::releaseCoefficientFor (float sampleRate, float releaseTimeSeconds)
{
    // At 48 kHz and 0.1 s this is 1 - exp(-1/4800), about 0.000208, so the envelope closes about
    // 63% of its gap in 4800 samples.
    return 1.0f - std::exp (-1.0f / (sampleRate * releaseTimeSeconds));
}
