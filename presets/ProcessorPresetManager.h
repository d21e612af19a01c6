#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PresetBox;

// Preset files: the folder, the ".rcp" content (the processor's state stream), the "Default"
// preset, and the current preset's name and modified flag kept on the parameter tree.
class ProcessorPresetManager
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState& valueTreeState,
                            const juce::File& presetDirectory,
                            const juce::String& fileExtension);

    void savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file);
    void loadPreset (juce::File file, PresetBox* box);
    void loadPresetAt (int index, PresetBox* box);

    const juce::File& getPresetDirectory() const noexcept { return presetDirectory; }
    const juce::String& getFileExtension() const noexcept { return fileExtension; }

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;

public:
    const juce::Identifier presetModifiedId { "Preset_Has_Been_Modified" };
    const juce::Identifier currentPresetId { "Current_Selected_Preset" };

    // Filled by the preset box's scan, in menu order: entry i is the file of menu item index i.
    juce::Array<juce::File> presetFiles;

private:
    juce::File presetDirectory;
    juce::String fileExtension;

    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetManager)
};
