#include "engine/PeakFollower.h"

#include <cmath>
#include <limits>

PeakFollower::PeakFollower (float sampleRate) : releaseCoefficient (releaseCoefficientFor (sampleRate, 0.1f)) {}

void PeakFollower::prepare (float sampleRate)
{
    envelope = 0.0f;
    attackCoefficient = 1.0f;
    releaseCoefficient = releaseCoefficientFor (sampleRate, releaseTimeSeconds);
}

float PeakFollower::process (float sample)
{
    const auto x = std::fabs (sample);

    // NaN or infinity leaves the level as it was, so the published level never turns non-finite.
    if (! (x <= std::numeric_limits<float>::max()))
        return envelope;

    const auto c = x > envelope ? attackCoefficient : releaseCoefficient;
    envelope = (x - envelope) * c + envelope;
    return envelope;
}

float PeakFollower::releaseCoefficientFor (float sampleRate, float releaseTimeSeconds)
{
    return 1.0f - std::exp (-1.0f / (sampleRate * releaseTimeSeconds));
}
