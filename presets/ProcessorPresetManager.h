#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class PresetBox;

// Preset files: the folder, the ".rcp" content (the processor's state stream), the "Default"
// preset, and the current preset's name and modified flag kept on the parameter tree.
class ProcessorPresetManager
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState,
                            const juce::File& presetDirectory, const juce::String& fileExtension);

    // Saves the current state to file; an empty file asks the user for the target.
    // listenerToExclude (if any) does not hear the name and flag being set.
    // False only when the user cancelled the dialog: then nothing was changed.
    bool savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file);

    // Loads file (asking the user when it does not exist) and re-binds box, if given.
    void loadPreset (juce::File file, PresetBox* box);

    // Loads presetFiles[index]; -1 does nothing, an index out of range asks the user.
    void loadPresetAt (int index, PresetBox* box);

    const juce::File& getPresetDirectory() const noexcept { return presetDirectory; }
    const juce::String& getFileExtension() const noexcept { return fileExtension; }

private:
    juce::AudioProcessor& processor;

public:
    juce::AudioProcessorValueTreeState& valueTreeState;

    const juce::Identifier presetModifiedId { "Preset_Has_Been_Modified" };
    const juce::Identifier currentPresetId { "Current_Selected_Preset" };

    // Filled by the preset box's scan, in menu order: entry i is the file of menu item index i.
    juce::Array<juce::File> presetFiles;

    // The two native dialogs. Each returns the chosen file, or juce::File() when cancelled.
    // They start as the modal file choosers; tests replace them, as no one can click headless.
    std::function<juce::File (const juce::File& suggestedFile)> chooseSaveTarget;
    std::function<juce::File()> choosePresetToLoad;

private:
    juce::File presetDirectory;
    juce::String fileExtension;

    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetManager)
};

// Writes data to a temporary file beside target and moves it over target only once it is
// completely written, so a failed write leaves any old target as it was. True on success.
bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& data);
