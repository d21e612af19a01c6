#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/ProcessorPresetManager.h"

#include <set>
#include <string>

// Order of the presets within one menu: full paths compared case-blind, character by
// character after conversion to upper case, by code point ("A B" before "A.", "_" after "Z").
bool presetFileComesBefore (const juce::File& first, const juce::File& second);

// The preset menu: lists the preset folder (sub-folders as sub-menus), shows the current
// preset's name with "*" once it has been changed, loads what the user picks, and carries
// the save, delete, previous and next actions of the editor's preset bar.
class PresetBox : public juce::ComboBox, public juce::ValueTree::Listener
{
public:
    explicit PresetBox (ProcessorPresetManager& presetManager);
    ~PresetBox() override;

    void saveCurrentPreset();
    void deleteSelectedPreset();
    void selectPreviousPreset();
    void selectNextPreset();

    // Points the two values at the tree's current name and flag properties.
    void bindToStateProperties();

    // Rescans the folder and shows the current name (with "*" when modified).
    void refreshPresetList();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // The host replaced the whole tree (a state restore): follow it.
    void valueTreeRedirected (juce::ValueTree& tree) override;

private:
    void rebuildPresetList (juce::NotificationType clearNotification);
    void addPresetsFromDirectory (juce::PopupMenu& menu, const juce::File& directory);
    void addPresetsFromDirectory (juce::PopupMenu& menu, const juce::File& directory, std::set<std::string>& visited);
    void showModifiedMark();

    ProcessorPresetManager& presetManager;
    bool ignoreCallbacks = false;
    int nextItemId = 1;
    juce::File presetDirectory;
    juce::String fileExtension;
    juce::Value presetModifiedValue;
    juce::Value currentPresetValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
