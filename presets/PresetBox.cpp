#include "presets/PresetBox.h"

#include <algorithm>
#include <filesystem>
#include <vector>

bool presetFileComesBefore (const juce::File& first, const juce::File& second)
{
    return first.getFullPathName().compareIgnoreCase (second.getFullPathName()) < 0;
}

namespace
{
    // The folder's real path (links and "." / ".." resolved), or empty when it cannot be found.
    std::string realPathOf (const juce::File& folder)
    {
        std::error_code error;
        const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? std::string() : real.string();
    }
}

//==============================================================================
PresetBox::PresetBox (ProcessorPresetManager& manager) :
    presetManager (manager),
    presetDirectory (manager.getPresetDirectory()),
    fileExtension (manager.getFileExtension())
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");

    onChange = [this]
    {
        // A load may open the load dialog, whose nested message loop can close the editor and
        // delete this box; the flag is put back only on a box that still exists.
        struct RestoreIgnoring
        {
            juce::Component::SafePointer<PresetBox> box;
            bool previous;
            ~RestoreIgnoring()
            {
                if (box != nullptr)
                    box->ignoreCallbacks = previous;
            }
        };

        const RestoreIgnoring restore { this, ignoreCallbacks };

        // The load replaces the tree; its property changes are not the user's edits.
        ignoreCallbacks = true;
        presetManager.loadPresetAt (getSelectedItemIndex(), this);
    };

    bindToStateProperties();
    presetManager.valueTreeState.state.addListener (this);

    // Nothing is shown yet, so the clearing posts no change message and nothing is loaded.
    refreshPresetList();
}

PresetBox::~PresetBox()
{
    presetManager.valueTreeState.state.removeListener (this);
}

//==============================================================================
void PresetBox::bindToStateProperties()
{
    auto& state = presetManager.valueTreeState.state;
    currentPresetValue.referTo (state.getPropertyAsValue (presetManager.currentPresetId, nullptr, true));
    presetModifiedValue.referTo (state.getPropertyAsValue (presetManager.presetModifiedId, nullptr, true));
}

void PresetBox::refreshPresetList()
{
    rebuildPresetList (juce::sendNotificationAsync);
}

void PresetBox::rebuildPresetList (juce::NotificationType clearNotification)
{
    presetManager.presetFiles.clearQuick();
    clear (clearNotification);

    addPresetsFromDirectory (*getRootMenu(), presetDirectory);
    nextItemId = 1;

    setText (currentPresetValue.toString(), juce::dontSendNotification);

    if ((bool) presetModifiedValue.getValue())
        showModifiedMark();
}

void PresetBox::showModifiedMark()
{
    // The marked text matches no item, so nothing counts as selected while it shows.
    setText (getItemText (getSelectedItemIndex()) + "*", juce::dontSendNotification);
}

void PresetBox::addPresetsFromDirectory (juce::PopupMenu& menu, const juce::File& directory)
{
    std::set<std::string> visited { realPathOf (directory) };
    addPresetsFromDirectory (menu, directory, visited);
}

void PresetBox::addPresetsFromDirectory (juce::PopupMenu& menu, const juce::File& directory,
                                         std::set<std::string>& visited)
{
    std::vector<juce::File> presets;

    for (const auto& entry : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        if (file.hasFileExtension (fileExtension))
        {
            presets.insert (std::upper_bound (presets.begin(), presets.end(), file, presetFileComesBefore), file);
        }
        else if (file.isDirectory())
        {
            // Links are followed, but a folder already entered in this scan is not entered
            // again, so a link back to a parent cannot make the scan descend without end.
            const auto realPath = realPathOf (file);

            if (realPath.empty() || ! visited.insert (realPath).second)
                continue;

            // The sub-folder numbers and records its presets before this folder's own.
            juce::PopupMenu subMenu;
            addPresetsFromDirectory (subMenu, file, visited);
            menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu, true);
        }
    }

    for (const auto& file : presets)
    {
        menu.addItem (nextItemId++, file.getFileNameWithoutExtension(), true, false);
        presetManager.presetFiles.add (file);
    }
}

//==============================================================================
void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (ignoreCallbacks)
        return;

    auto& state = presetManager.valueTreeState.state;
    const bool modified = state.getProperty (presetManager.presetModifiedId);

    if (property == presetManager.presetModifiedId)
    {
        if (modified)
            showModifiedMark();
        else
            setText (state.getProperty (presetManager.currentPresetId).toString(), juce::sendNotificationAsync);
    }
    else if (property == presetManager.currentPresetId)
    {
        state.setProperty (presetManager.presetModifiedId, false, nullptr);
        refreshPresetList();
    }
    else if (! modified)
    {
        // A parameter value reached the tree: the preset no longer matches its file.
        state.setProperty (presetManager.presetModifiedId, true, nullptr);
    }
}

void PresetBox::valueTreeRedirected (juce::ValueTree&)
{
    // A load through this box re-binds by itself and keeps the picked item shown.
    if (ignoreCallbacks)
        return;

    bindToStateProperties();

    // Without a change message: the restored state must not be overwritten by reloading
    // the preset file of the same name.
    rebuildPresetList (juce::dontSendNotification);
}

//==============================================================================
void PresetBox::saveCurrentPreset()
{
    // The save dialog's nested message loop can close the editor and delete this box.
    const juce::Component::SafePointer<PresetBox> safeThis (this);

    if (presetManager.savePreset (this, juce::File()) && safeThis != nullptr)
        refreshPresetList();
}

void PresetBox::deleteSelectedPreset()
{
    const auto index = getSelectedItemIndex();
    const auto file = juce::isPositiveAndBelow (index, presetManager.presetFiles.size())
                          ? presetManager.presetFiles.getReference (index)
                          : juce::File();

    if (! file.existsAsFile())
        return;

    file.deleteFile();

    presetModifiedValue = false;
    currentPresetValue = juce::String();

    refreshPresetList();
    setSelectedItemIndex (-1, juce::sendNotificationSync);
}

void PresetBox::selectNextPreset()
{
    const auto numItems = getNumItems();

    if (numItems == 0)
    {
        setSelectedItemIndex (-1, juce::sendNotificationAsync);
        return;
    }

    setSelectedItemIndex ((getSelectedItemIndex() + 1) % numItems, juce::sendNotificationAsync);
}

void PresetBox::selectPreviousPreset()
{
    auto index = getSelectedItemIndex();

    if (index <= 0)
        index = getNumItems();

    setSelectedItemIndex (index - 1, juce::sendNotificationAsync);
}
