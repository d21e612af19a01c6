#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// A plug-in loaded from a VST3 or LV2 bundle, with the format object that loaded it (kept alive
// for as long as the instance).
struct LoadedPlugin
{
    // Removes its folder (not what links in it point to) when it goes.
    struct PrivateFolder
    {
        explicit PrivateFolder (juce::File f) : folder (std::move (f)) {}
        ~PrivateFolder() { folder.deleteRecursively (false); }
        const juce::File folder;
    };

    // An LV2 bundle is offered to the LV2 world through a private folder holding a link to it,
    // so that no character of the given path is read as a search-path separator or variable.
    std::unique_ptr<PrivateFolder> lv2SearchFolder;
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance; // declared last, so destroyed first
};

// Loads the plug-in in a ".vst3" or ".lv2" bundle. On failure returns nothing and sets error.
std::optional<LoadedPlugin> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize,
                                        juce::String& error);

// The parameter a user means by key: a parameter ID as the plug-in declares it (which each format
// presents in its own form), or a parameter's name. Null, with error set, when none or several match.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& key,
                                              juce::String& error);

// The normalised value for a value text: one of a switch's or choice's texts, or a plain number
// for a continuous parameter. Nothing, with error set, when the text fits neither.
std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& text,
                                         juce::String& error);

// The parameter's texts in order when it has a small set of them (switches, choices), else empty.
juce::StringArray valueTextsOf (const juce::AudioProcessorParameter& parameter);
