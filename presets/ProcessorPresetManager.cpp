#include "presets/ProcessorPresetManager.h"

#include "presets/PresetBox.h"

#include <limits>

bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // Hidden, and without the preset extension, so that a leftover can never be listed as a preset.
    const auto temporary =
        target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName(), ".saving", false);
    juce::TemporaryFile replacement (target, temporary);

    {
        juce::FileOutputStream out (replacement.getFile(), 16384);

        if (! out.openedOk())
            return false;

        if (! out.write (data.getData(), data.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write leaves the stream's status untouched, so the size is the proof.
    if (replacement.getFile().getSize() != (juce::int64) data.getSize())
        return false;

    return replacement.overwriteTargetFileWithTemporary();
}

//==============================================================================
ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& valueTreeStateToUse,
                                                const juce::File& presetDirectoryToUse,
                                                const juce::String& fileExtensionToUse) :
    processor (processorToUse),
    valueTreeState (valueTreeStateToUse),
    presetDirectory (presetDirectoryToUse),
    fileExtension (fileExtensionToUse)
{
    chooseSaveTarget = [this] (const juce::File& suggestedFile)
    {
        juce::FileChooser chooser ("Choose output file location...", suggestedFile, "*" + fileExtension, true, false,
                                   nullptr);
        return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
    };

    choosePresetToLoad = [this]
    {
        juce::FileChooser chooser ("Choose preset...", presetDirectory, "*" + fileExtension, true, false, nullptr);
        return chooser.browseForFileToOpen (nullptr) ? chooser.getResult() : juce::File();
    };

    if (! presetDirectory.exists())
        presetDirectory.createDirectory();

    valueTreeState.state.setProperty (currentPresetId, "Default", nullptr);
    valueTreeState.state.setProperty (presetModifiedId, false, nullptr);

    const auto defaultPreset = presetDirectory.getChildFile ("Default" + fileExtension);

    if (! defaultPreset.existsAsFile())
        savePreset (nullptr, defaultPreset);
}

bool ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    auto target = file;

    if (target == juce::File())
    {
        target = chooseSaveTarget (presetDirectory.getNonexistentChildFile ("New Preset", fileExtension, true));

        // Cancelled: the name, the flag and every file stay as they were.
        if (target == juce::File())
            return false;
    }

    // Values changed since the tree's last refresh go into it now: the modified mark that
    // they raise in the box must come before the save clears it, not inside the saved file.
    valueTreeState.copyState();

    auto& state = valueTreeState.state;
    const auto name = target.getFileNameWithoutExtension();

    if (listenerToExclude != nullptr)
    {
        state.setPropertyExcludingListener (listenerToExclude, currentPresetId, name, nullptr);
        state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, false, nullptr);
    }
    else
    {
        state.setProperty (currentPresetId, name, nullptr);
        state.setProperty (presetModifiedId, false, nullptr);
    }

    // Taken after the properties, so the file carries its own name and a clear flag.
    juce::MemoryBlock content;
    processor.getStateInformation (content);

    // The old file is replaced only by complete new content; on failure it stays.
    replaceFileAtomically (target, content);
    return true;
}

void ProcessorPresetManager::loadPreset (juce::File file, PresetBox* box)
{
    // The dialog's nested message loop can close the editor and delete the box.
    const juce::Component::SafePointer<PresetBox> safeBox (box);

    if (! file.exists())
    {
        const auto picked = choosePresetToLoad();

        if (picked != juce::File())
            file = picked;
    }

    // A folder opens as a stream on this platform, so only a plain file counts.
    if (! file.existsAsFile())
        return;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return;

    // The state interface counts bytes in an int: a larger file cannot be handed over whole.
    if (in.getTotalLength() > (juce::int64) std::numeric_limits<int>::max())
        return;

    juce::MemoryBlock content;
    in.readIntoMemoryBlock (content);

    processor.setStateInformation (content.getData(), (int) content.getSize());

    if (safeBox != nullptr)
        safeBox->bindToStateProperties();
}

void ProcessorPresetManager::loadPresetAt (int index, PresetBox* box)
{
    if (index == -1)
        return;

    const auto file =
        juce::isPositiveAndBelow (index, presetFiles.size()) ? presetFiles.getReference (index) : juce::File();
    loadPreset (file, box);
}
