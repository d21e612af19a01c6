#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/GuipluginAudioProcessor.h"
#include "presets/ProcessorPresetManager.h"
#include "support/MessageLoop.h"

#include <filesystem>

// Readable failure messages for the framework's types.
namespace juce
{
    inline void PrintTo (const String& s, std::ostream* os)
    {
        *os << '"' << s.toStdString() << '"';
    }
    inline void PrintTo (const StringArray& a, std::ostream* os)
    {
        *os << "{ " << a.joinIntoString (" | ").toStdString() << " }";
    }
    inline void PrintTo (const var& v, std::ostream* os)
    {
        *os << v.toString().toStdString();
    }
    inline void PrintTo (const File& f, std::ostream* os)
    {
        *os << f.getFullPathName().toStdString();
    }
}

namespace presettest
{
    inline juce::File documentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    inline juce::File presetFolder()
    {
        return documentsFolder().getChildFile ("Harrowgate/Presets/Rovurod3");
    }

    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    inline void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
    }

    inline juce::MemoryBlock textBytes (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    inline juce::ValueTree treeIn (const juce::File& file)
    {
        const auto bytes = bytesOf (file);
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    }

    inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Names of the entries directly in folder, sorted, so a stray temporary file shows up.
    inline juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    // What the message loop does for a preset test in a moment: every message posted so far
    // arrives (the box's change messages and the loads they start), then the tree's timer copies
    // any changed parameter value into the tree, and what that posts arrives too. Each step is
    // made to happen rather than waited for, so a busy machine cannot leave one out.
    inline void deliverPendingWork (GuipluginAudioProcessor& processor)
    {
        MessageLoop::deliverPendingMessages();
        MessageLoop::fireTimer (processor.getValueTreeState());
        MessageLoop::deliverPendingMessages();
    }

    // Stands in for the two file dialogs, counting the questions and giving scripted answers
    // (juce::File() is a cancel), and for the message that tells of a failed save.
    struct DialogScript
    {
        int saveQuestions = 0;
        int loadQuestions = 0;
        juce::File suggestedSaveFile;
        juce::File saveAnswer;
        juce::File loadAnswer;
        juce::StringArray saveFailures;

        void attachTo (ProcessorPresetManager& manager)
        {
            manager.chooseSaveTarget = [this] (const juce::File& suggested)
            {
                ++saveQuestions;
                suggestedSaveFile = suggested;
                return saveAnswer;
            };

            manager.choosePresetToLoad = [this]
            {
                ++loadQuestions;
                return loadAnswer;
            };

            manager.showSaveFailure = [this] (const juce::String& message) { saveFailures.add (message); };
        }
    };

    // Every test starts and ends without the preset folder (HOME is temporary for the run).
    class PresetFolderTest : public testing::Test
    {
    protected:
        void SetUp() override { removeHarrowgateFolder(); }
        void TearDown() override { removeHarrowgateFolder(); }

        static void removeHarrowgateFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all (documentsFolder().getChildFile ("Harrowgate").getFullPathName().toStdString(),
                                         ignored);
        }

        // A processor as the plug-in makes it, with the dialogs scripted.
        std::unique_ptr<GuipluginAudioProcessor> makeProcessor()
        {
            auto processor = std::make_unique<GuipluginAudioProcessor>();
            dialogs.attachTo (processor->getPresetManager());
            return processor;
        }

        // For the next case of a table: no preset folder, no answers scripted, a new processor.
        std::unique_ptr<GuipluginAudioProcessor> makeProcessorAfresh()
        {
            removeHarrowgateFolder();
            dialogs = {};
            return makeProcessor();
        }

        static juce::String nameIn (const juce::ValueTree& tree)
        {
            return tree.getProperty ("Current_Selected_Preset").toString();
        }

        static juce::var flagIn (const juce::ValueTree& tree) { return tree.getProperty ("Preset_Has_Been_Modified"); }

        static juce::ValueTree& stateOfTree (GuipluginAudioProcessor& processor)
        {
            return processor.getValueTreeState().state;
        }

        // Moves every parameter away from its default (switches and choices flip to the far end).
        static void moveEveryParameter (juce::AudioProcessor& processor)
        {
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
        }

        // Sets the first parameter to a normalised value and copies values into the tree.
        static void setFirstParameter (GuipluginAudioProcessor& processor, float normalised)
        {
            processor.getParameters()[0]->setValueNotifyingHost (normalised);
            processor.getValueTreeState().copyState();
        }

        static float firstParameter (juce::AudioProcessor& processor)
        {
            return processor.getParameters()[0]->getValue();
        }

        DialogScript dialogs;
    };
}
