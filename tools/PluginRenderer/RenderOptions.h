#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What one run of the renderer does, as given on its command line.
struct RenderOptions
{
    juce::File plugin;
    juce::File input;    // a WAV or AIFF file; empty when a signal is generated
    juce::File output;   // the WAV file written; required unless only listing parameters
    juce::String signal; // "sine", "noise" or "sweep" when no input file is given

    double sampleRate = 0.0; // 0: the input file's rate, or 48000 for a generated signal
    int blockSize = 512;
    double seconds = 1.0;   // length of a generated signal
    int channels = 2;       // channels of a generated signal
    int bitsPerSample = 32; // 32 writes float samples

    // (parameter ID or name, value text) in the order given
    std::vector<std::pair<juce::String, juce::String>> parameters;

    bool listParameters = false;
};

// Parses the arguments after the program name. On failure returns nothing and sets error.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

juce::String renderUsage();
