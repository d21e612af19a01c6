#pragma once

#include <cmath>
#include <limits>

// Peak envelope with instant attack and a 0.1 s exponential release.
// The coefficients are always made for the rate given to the constructor or to prepare;
// a caller that feeds it at a multiple of that rate gets a proportionally faster release.
// A non-finite sample is ignored.
class PeakFollower
{
public:
    explicit PeakFollower (float sampleRate);

    void prepare (float sampleRate);

    // Inline: the chain runs it for every processed sample of each channel.
    float process (float sample) noexcept
    {
        const auto x = std::fabs (sample);

        // NaN or infinity leaves the level as it was, so the published level never turns non-finite.
        if (! (x <= std::numeric_limits<float>::max()))
            return envelope;

        const auto c = x > envelope ? attackCoefficient : releaseCoefficient;
        envelope = (x - envelope) * c + envelope;
        return envelope;
    }

    // Clears the level, keeping the coefficients.
    void reset() noexcept { envelope = 0.0f; }

    float getEnvelope() const noexcept { return envelope; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    static float releaseCoefficientFor (float sampleRate, float releaseTimeSeconds);

    float envelope = 0.0f;
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 0.0f;
    float releaseTimeSeconds = 0.1f;
};
