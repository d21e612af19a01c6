#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class PresetBox;

// Preset files: the folder, the ".rcp" content (the processor's state stream), the "Default"
// preset, and the current preset's name and modified flag kept on the parameter tree.
class ProcessorPresetManager
{
public:
    // stateLoads tells whether the processor's setStateInformation would take a state's bytes;
    // a save writes only a state that it takes.
    ProcessorPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& valueTreeState,
                            const juce::File& presetDirectory, const juce::String& fileExtension,
                            std::function<bool (const juce::MemoryBlock& state)> stateLoads);

    // Saves the current state to file; an empty file asks the user for the target, and a
    // chosen file without the preset extension gets it (a chosen folder is refused).
    // listenerToExclude (if any) does not hear the name and flag being set. True when the file
    // was written and is on the disk; otherwise the name and the flag stay as they were, and a
    // failure is reported through showSaveFailure (a cancelled dialog is not a failure). A state
    // that would not load again is a failure too, and is not written. Every file stays as it was
    // too, unless only the folder could not be written to the disk after the new file took its
    // place, which the report then says.
    bool savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file);

    // Loads file (asking the user when it does not exist) and re-binds box, if given. Only a
    // regular file (or a link to one) of at most StateStreamValidator::maxStreamBytes is loaded;
    // anything else changes nothing.
    void loadPreset (juce::File file, PresetBox* box);

    // Loads presetFiles[index]; -1 does nothing, an index out of range asks the user.
    void loadPresetAt (int index, PresetBox* box);

    // The longest preset name a save stores, in UTF-8 bytes. A name is a file name: at most 255
    // UTF-16 units on Windows and macOS (up to 765 bytes), 255 bytes on Linux.
    static constexpr int longestNameBytes = 1024;

    // The names of the two properties the manager and the preset box set on the tree.
    static constexpr const char* presetModifiedProperty = "Preset_Has_Been_Modified";
    static constexpr const char* currentPresetProperty = "Current_Selected_Preset";

    // Those two properties, each with the largest value they are given.
    static juce::NamedValueSet largestProperties();

    const juce::File& getPresetDirectory() const noexcept { return presetDirectory; }
    const juce::String& getFileExtension() const noexcept { return fileExtension; }

private:
    juce::AudioProcessor& processor;

public:
    juce::AudioProcessorValueTreeState& valueTreeState;

    const juce::Identifier presetModifiedId { presetModifiedProperty };
    const juce::Identifier currentPresetId { currentPresetProperty };

    // Filled by the preset box's scan, in menu order: entry i is the file of menu item index i.
    juce::Array<juce::File> presetFiles;

    // The two native dialogs. Each returns the chosen file, or juce::File() when cancelled.
    // They start as the modal file choosers; tests replace them, as no one can click headless.
    std::function<juce::File (const juce::File& suggestedFile)> chooseSaveTarget;
    std::function<juce::File()> choosePresetToLoad;

    // Tells the user why a save failed, without waiting for an answer. It starts as a
    // non-modal alert window; tests replace it.
    std::function<void (const juce::String& message)> showSaveFailure;

private:
    // Writes the state to target with the name and a clear flag in it. On failure the name
    // and flag are put back, so nothing shows a preset that was not saved; targetReplaced is
    // as replaceFileAtomically sets it.
    juce::Result writePreset (juce::ValueTree::Listener* listenerToExclude, const juce::File& target,
                              bool& targetReplaced);

    // Tells the user, through showSaveFailure, that the preset could not be saved to target,
    // and whether the file there is still the earlier one.
    void reportSaveFailure (const juce::File& target, const juce::String& reason, bool targetReplaced);

    void setPresetProperties (juce::ValueTree::Listener* listenerToExclude, const juce::var& name,
                              const juce::var& modified);

    juce::File presetDirectory;
    juce::String fileExtension;
    std::function<bool (const juce::MemoryBlock&)> stateLoads;

    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetManager)
};

// Writes data to a temporary file beside target and moves it over target only once it is
// completely written and on the disk, so a failed write leaves any old target as it was. On
// Linux and macOS the folder is then written to the disk too, so that a power cut right after
// a save keeps the new file. On failure the result says why; targetReplaced is true when the
// move was made (only the folder could not be written to the disk then).
juce::Result replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& data, bool& targetReplaced);

// The file a preset chosen as `chosen` is saved to: chosen itself when its name ends in the
// extension (in any case, as the preset list counts it), else chosen with the extension added
// ("Warm.v2" becomes "Warm.v2.rcp").
juce::File withPresetExtension (const juce::File& chosen, const juce::String& extension);
