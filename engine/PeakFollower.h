#pragma once

// Peak envelope with instant attack and a 0.1 s exponential release.
// The coefficients are always made for the rate given to the constructor or to prepare;
// a caller that feeds it at a multiple of that rate gets a proportionally faster release.
// A non-finite sample is ignored.
class PeakFollower
{
public:
    explicit PeakFollower (float sampleRate);

    void prepare (float sampleRate);
    float process (float sample);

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
