#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/GuipluginAudioProcessorEditor.h"
#include "engine/GuipluginAudioProcessor.h"

// Points every editor opened during its life at a settings file of its own in the test's
// temporary HOME (the all-users and the per-user file both resolve to it), which does not exist
// at first; afterwards editors go back to their usual file and the folder is removed. So no test
// reads or writes the machine's real settings, and tests running at once don't share a file.
class TemporarySettingsFile
{
public:
    TemporarySettingsFile();
    ~TemporarySettingsFile();

    // Writes a settings file in the framework's format whose "sizeRatio" holds this text.
    void storeRatioText (const juce::String& text) const;

    // Replaces the settings file with these raw bytes.
    void storeRawContent (const juce::String& content) const;

    // What the file on disk holds now, read afresh: the stored ratio, -1 without one.
    double storedRatio() const;

    const juce::PropertiesFile::Options options;
    const juce::File file;
};

// A processor with an editor opened through createEditorIfNeeded, as a host's wrapper does, and
// closed the way the wrapper does (editorBeingDeleted, then deletion through the base class).
class EditorTest : public testing::Test
{
protected:
    void TearDown() override;

    GuipluginAudioProcessorEditor& openEditor();
    void closeEditor();

    juce::AudioProcessorEditor& editor() const { return *openedEditor; }

    // Child by adding order (the framework's corner resizer comes after the editor's own).
    template<typename ComponentType>
    ComponentType& child (int index) const
    {
        auto* c = dynamic_cast<ComponentType*> (openedEditor->getChildComponent (index));
        if (c == nullptr)
            throw std::runtime_error ("child " + std::to_string (index) + " is not of the expected type");
        return *c;
    }

    // Host automation on the message thread, as a plain value of the parameter.
    void setParameter (const juce::String& id, float plainValue);
    float parameterValue (const juce::String& id) const;

    static void runMessageLoop (int milliseconds);

    TemporarySettingsFile settings;
    std::unique_ptr<GuipluginAudioProcessor> processor = std::make_unique<GuipluginAudioProcessor>();

private:
    std::unique_ptr<juce::AudioProcessorEditor> openedEditor;
};

// An image of the given size onto which the callback draws, starting fully transparent.
juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw);

// The number of pixels in which two images of the same size differ by more than the tolerance in
// any channel; every pixel counts when the sizes differ.
int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0);

// The image of a resource from the framework's cache, as the editor and the controls take it.
juce::Image resourceImage (const char* resourceName);
