/*
 * Keeps one ring of past input per channel, shared by remember and process: remember writes a
 * block's tail unchanged, process writes each sample and returns the one written delay samples
 * before. prepare must run first; every channel starts at writePosition, which advances once per
 * block.
 */
#include "engine/BypassDelay.h"

void BypassDelay::prepare (int numChannels, int maximumDelay)
{
    history.setSize (juce::jmax (1, numChannels), juce::jmax (0, maximumDelay) + 1);
    history.clear();
    writePosition = 0;
}

void BypassDelay::remember (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto size = history.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), history.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    // Only the last `size` samples can still be read back.
    const auto first = juce::jmax (0, numSamples - size);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* in = buffer.getReadPointer (ch);
        auto* ring = history.getWritePointer (ch);
        auto position = writePosition;
        for (int i = first; i < numSamples; ++i)
        {
            ring[position] = in[i];
            position = position + 1 == size ? 0 : position + 1;
        }
    }

    writePosition = (writePosition + (numSamples - first)) % size;
}

void BypassDelay::process (juce::AudioBuffer<float>& buffer, int delay) noexcept
{
    const auto size = history.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), history.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    // Reading at position plus readOffset, modulo size, is position minus delay: size 5, delay 2
    // gives offset 3, so position 4 reads slot 2. Delay 0 returns the sample just written.
    const auto readOffset = size - juce::jlimit (0, size - 1, delay);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        auto* ring = history.getWritePointer (ch);
        auto position = writePosition;
        for (int i = 0; i < numSamples; ++i)
        {
            ring[position] = data[i];
            data[i] = ring[(position + readOffset) % size];
            position = position + 1 == size ? 0 : position + 1;
        }
    }

    writePosition = (writePosition + numSamples) % size;
}
