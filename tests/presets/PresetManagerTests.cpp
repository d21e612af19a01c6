#include "presets/PresetTestSupport.h"

#include "presets/PresetBox.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <limits>

using namespace presettest;

namespace
{
    using PresetManager = PresetFolderTest;

    // Records which of the two preset properties a tree listener heard.
    struct PropertyRecorder : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            heard.add (property.toString());
        }

        juce::StringArray heard;
    };

    // Lets this process write no file beyond a few bytes while it lives, so a write fails
    // part-way as on a full disk (the signal that would end the process is ignored meanwhile).
    struct FileSizeLimit
    {
        explicit FileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            rlimit limited = previous;
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Makes a folder read-only for this thread while it lives: its mode, and, for root, who
    // may write anywhere, the capability that overrides the mode.
    struct ReadOnlyFolder
    {
        explicit ReadOnlyFolder (const juce::File& folderToLock) : folder (folderToLock)
        {
            ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

            syscall (SYS_capget, &header, saved);
            __user_cap_data_struct lowered[2] { saved[0], saved[1] };
            lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            syscall (SYS_capset, &header, lowered);
        }

        ~ReadOnlyFolder()
        {
            syscall (SYS_capset, &header, saved);
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        juce::File folder;
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
    };

    // A name of exactly this many bytes in UTF-8: three-byte characters as far as they go.
    juce::String nameOfBytes (int bytes)
    {
        juce::String name;

        for (int i = 0; i < bytes / 3; ++i)
            name += juce::String::charToString ((juce::juce_wchar) 0x97f3);

        return name + juce::String::repeatedString ("a", bytes % 3);
    }
}

TEST_F (PresetManager, FirstConstructionCreatesFolderAndADefaultThatRestoresEveryDefault)
{
    ASSERT_FALSE (documentsFolder().getChildFile ("Harrowgate").exists());

    auto processor = makeProcessor();
    const auto defaultFile = presetFolder().getChildFile ("Default.rcp");

    ASSERT_TRUE (presetFolder().isDirectory());
    ASSERT_TRUE (defaultFile.existsAsFile());
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (flagIn (stateOfTree (*processor)), juce::var (false));

    const auto stored = treeIn (defaultFile);
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getType().toString(), "Rovurod3");
    EXPECT_EQ (nameIn (stored), "Default");
    EXPECT_EQ (flagIn (stored), juce::var (false));

    // One child per parameter, found by its ID.
    juce::StringArray storedIds;
    for (const auto& child : stored)
        storedIds.add (child.getProperty ("id").toString());

    const auto& parameters = processor->getParameters();
    EXPECT_EQ (storedIds.size(), parameters.size());
    for (auto* p : parameters)
        EXPECT_TRUE (storedIds.contains (dynamic_cast<juce::RangedAudioParameter&> (*p).paramID));

    moveEveryParameter (*processor);
    processor->getValueTreeState().copyState();
    stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Elsewhere", nullptr);

    processor->getPresetManager().loadPreset (defaultFile, nullptr);

    for (auto* p : parameters)
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (64);
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (dialogs.loadQuestions, 0);
}

TEST_F (PresetManager, LaterConstructionLeavesAnExistingDefaultUntouched)
{
    const auto defaultFile = presetFolder().getChildFile ("Default.rcp");
    writeBytes (defaultFile, textBytes ("the user's own default"));

    auto processor = makeProcessor();

    EXPECT_EQ (bytesOf (defaultFile), textBytes ("the user's own default"));
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (flagIn (stateOfTree (*processor)), juce::var (false));
}

TEST_F (PresetManager, FolderNamedLikeTheDefaultIsNeitherReplacedNorWrittenInto)
{
    const auto defaultFolder = presetFolder().getChildFile ("Default.rcp");
    ASSERT_TRUE (defaultFolder.createDirectory().wasOk());

    auto processor = makeProcessor();

    EXPECT_TRUE (defaultFolder.isDirectory());
    EXPECT_EQ (entriesOf (defaultFolder), juce::StringArray());
    EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp"));
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
}

TEST_F (PresetManager, SavedFileHoldsExactlyTheStateAsItIsRightAfterTheSave)
{
    auto processor = makeProcessor();
    auto& state = stateOfTree (*processor);
    setFirstParameter (*processor, 0.8f);
    state.setProperty ("Preset_Has_Been_Modified", true, nullptr);

    PropertyRecorder excluded, other;
    state.addListener (&excluded);
    state.addListener (&other);

    const auto target = presetFolder().getChildFile ("Warm Drive.rcp");
    EXPECT_TRUE (processor->getPresetManager().savePreset (&excluded, target));

    state.removeListener (&excluded);
    state.removeListener (&other);

    EXPECT_EQ (bytesOf (target), stateOf (*processor));
    EXPECT_EQ (nameIn (state), "Warm Drive");
    EXPECT_EQ (flagIn (state), juce::var (false));
    EXPECT_EQ (nameIn (treeIn (target)), "Warm Drive");
    EXPECT_EQ (flagIn (treeIn (target)), juce::var (false));

    EXPECT_EQ (excluded.heard, juce::StringArray());
    EXPECT_EQ (other.heard, juce::StringArray ("Current_Selected_Preset", "Preset_Has_Been_Modified"));
    EXPECT_EQ (dialogs.saveQuestions, 0);
}

TEST_F (PresetManager, SavingOverAPresetLeavesTheNewStreamAloneAndNoTemporaryFile)
{
    auto processor = makeProcessor();
    const auto target = presetFolder().getChildFile ("Keep.rcp");

    juce::MemoryBlock longOldContent;
    longOldContent.setSize (100000, true);
    writeBytes (target, longOldContent);

    processor->getPresetManager().savePreset (nullptr, target);

    EXPECT_EQ (bytesOf (target), stateOf (*processor));
    EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp", "Keep.rcp"));
}

TEST_F (PresetManager, FailedSaveKeepsNameFlagAndFilesAndSaysWhy)
{
    struct Case
    {
        const char* name;
        juce::String fileName;
        bool oldFileExists;
        // Puts the obstacle in place; it goes when the result is released.
        std::function<std::shared_ptr<void> (const juce::File& target)> obstruct;
        const char* expectedReason;
        bool writableOnceTheObstacleGoes;
    };

    const Case cases[] {
        { "read-only folder", "Warm.rcp", true,
          [] (const juce::File& target)
          {
              auto readOnly = std::make_shared<ReadOnlyFolder> (target.getParentDirectory());
              EXPECT_FALSE (target.getSiblingFile ("probe").create().wasOk()) << "the folder can still be written";
              return readOnly;
          },
          "Permission denied", true },
        { "name longer than the file system allows", nameOfBytes (252) + ".rcp", false,
          [] (const juce::File&) { return nullptr; }, "File name too long", false },
        { "write cut off, as on a full disk", "Warm.rcp", true,
          [] (const juce::File&) { return std::make_shared<FileSizeLimit> (64); }, "the disk may be full", true },
        { "folder in the way", "Warm.rcp", false,
          [] (const juce::File& target)
          {
              target.createDirectory();
              return std::shared_ptr<void> (nullptr, [target] (void*) { target.deleteRecursively(); });
          },
          "A folder of that name is in the way.", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessorAfresh();
        auto& manager = processor->getPresetManager();
        auto& state = stateOfTree (*processor);
        const auto target = presetFolder().getChildFile (c.fileName);

        juce::MemoryBlock oldContent;
        if (c.oldFileExists)
        {
            setFirstParameter (*processor, 0.2f);
            ASSERT_TRUE (manager.savePreset (nullptr, target));
            oldContent = bytesOf (target);
        }

        setFirstParameter (*processor, 0.7f);
        ASSERT_GT (stateOf (*processor).getSize(), 64u);
        state.setProperty ("Current_Selected_Preset", "Before", nullptr);
        state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
        dialogs.saveAnswer = target;

        PropertyRecorder excluded;
        bool saved = true;
        juce::StringArray entriesBefore, entriesAfter;
        {
            const auto obstacle = c.obstruct (target);
            entriesBefore = entriesOf (presetFolder());
            state.addListener (&excluded);
            saved = manager.savePreset (&excluded, juce::File());
            state.removeListener (&excluded);
            entriesAfter = entriesOf (presetFolder());
        }

        EXPECT_FALSE (saved);
        EXPECT_EQ (nameIn (state), "Before");
        EXPECT_EQ (flagIn (state), juce::var (true));
        EXPECT_EQ (excluded.heard, juce::StringArray());
        EXPECT_EQ (entriesAfter, entriesBefore);
        EXPECT_EQ (target.existsAsFile(), c.oldFileExists);
        if (c.oldFileExists)
        {
            EXPECT_EQ (bytesOf (target), oldContent);
        }

        ASSERT_EQ (dialogs.saveFailures.size(), 1);
        EXPECT_TRUE (dialogs.saveFailures[0].contains (target.getFullPathName())) << dialogs.saveFailures[0];
        EXPECT_TRUE (dialogs.saveFailures[0].contains (c.expectedReason)) << dialogs.saveFailures[0];

        // With the obstacle gone the same save writes the file.
        if (c.writableOnceTheObstacleGoes)
        {
            EXPECT_TRUE (manager.savePreset (nullptr, target));
            EXPECT_EQ (bytesOf (target), stateOf (*processor));
            EXPECT_EQ (dialogs.saveFailures.size(), 1);
        }
    }
}

TEST_F (PresetManager, NameAsLongAsTheFileSystemAllowsIsSavedListedAndKeptOnAFailedReplace)
{
    auto processor = makeProcessor();
    auto& manager = processor->getPresetManager();
    const auto name = nameOfBytes (255 - 4);
    const auto target = presetFolder().getChildFile (name + ".rcp");
    ASSERT_EQ (target.getFileName().getNumBytesAsUTF8(), 255u);

    setFirstParameter (*processor, 0.2f);
    EXPECT_TRUE (manager.savePreset (nullptr, target));
    EXPECT_EQ (bytesOf (target), stateOf (*processor));
    EXPECT_EQ (nameIn (treeIn (target)), name);
    const auto oldContent = bytesOf (target);

    setFirstParameter (*processor, 0.7f);
    {
        const FileSizeLimit limit (64);
        EXPECT_FALSE (manager.savePreset (nullptr, target));
    }

    EXPECT_EQ (bytesOf (target), oldContent);
    EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp", target.getFileName()));

    PresetBox box (manager);
    EXPECT_EQ (box.getText(), name);
    EXPECT_NE (box.getSelectedItemIndex(), -1);
}

TEST_F (PresetManager, LoadTakesTheNameStoredInsideAFileRenamedOnDisk)
{
    auto processor = makeProcessor();
    auto& manager = processor->getPresetManager();
    const auto saved = presetFolder().getChildFile ("Warm Drive.rcp");
    const auto renamed = presetFolder().getChildFile ("Renamed.rcp");

    manager.savePreset (nullptr, saved);
    ASSERT_TRUE (saved.moveFileTo (renamed));
    stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Other", nullptr);

    manager.loadPreset (renamed, nullptr);

    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Warm Drive");
}

TEST_F (PresetManager, ContentThatIsNoTreeLeavesTheState)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
    };

    const unsigned char noTypeName[] { 0x00, 0x02, 0x41, 0x00, 0x01 };
    const Case cases[] {
        { "empty file", {} },
        { "no type name", juce::MemoryBlock (noTypeName, sizeof (noTypeName)) },
    };

    auto processor = makeProcessor();
    setFirstParameter (*processor, 0.3f);
    stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Current", nullptr);
    const auto before = stateOf (*processor);
    const auto parameterBefore = firstParameter (*processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = presetFolder().getChildFile ("Broken.rcp");
        writeBytes (file, c.content);

        processor->getPresetManager().loadPreset (file, nullptr);

        EXPECT_EQ (stateOf (*processor), before);
        EXPECT_EQ (firstParameter (*processor), parameterBefore);
    }
}

TEST_F (PresetManager, FileTooLargeForTheStateInterfaceIsRefusedUnread)
{
    auto processor = makeProcessor();
    auto& manager = processor->getPresetManager();

    // A valid preset named "Big"; padded past the int range its size wraps to exactly the
    // preset's own length, so a file handed over with a cut-down count would load.
    const auto big = presetFolder().getChildFile ("Big.rcp");
    manager.savePreset (nullptr, big);
    const auto presetSize = big.getSize();

    struct Case
    {
        const char* name;
        std::uintmax_t size;
        const char* expectedName;
    };

    const Case cases[] {
        { "the preset alone loads", (std::uintmax_t) presetSize, "Big" },
        { "padded past the int range", ((std::uintmax_t) 1 << 32) + (std::uintmax_t) presetSize, "Current" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Current", nullptr);

        // Sparse: the padding takes no disk space.
        std::filesystem::resize_file (big.getFullPathName().toStdString(), c.size);
        ASSERT_EQ ((std::uintmax_t) big.getSize(), c.size);

        manager.loadPreset (big, nullptr);

        EXPECT_EQ (nameIn (stateOfTree (*processor)), c.expectedName);
    }
}

TEST_F (PresetManager, LoadByMenuPositionAsksOnlyWhenThereIsNoFileToLoad)
{
    struct Case
    {
        const char* name;
        int index;
        bool deleteFirstFile;
        const char* dialogAnswer; // file name in the preset folder, or nullptr for a cancel
        int expectedQuestions;
        const char* expectedName;
    };

    const Case cases[] {
        { "minus one does nothing", -1, false, nullptr, 0, "Current" },
        { "below minus one, cancelled", -2, false, nullptr, 1, "Current" },
        { "a listed file loads", 1, false, nullptr, 0, "B" },
        { "past the end, cancelled", 2, false, nullptr, 1, "Current" },
        { "past the end, picked", 2, false, "A.rcp", 1, "A" },
        { "vanished since the scan, cancelled", 0, true, nullptr, 1, "Current" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessorAfresh();
        auto& manager = processor->getPresetManager();

        const auto a = presetFolder().getChildFile ("A.rcp");
        const auto b = presetFolder().getChildFile ("B.rcp");
        manager.savePreset (nullptr, a);
        manager.savePreset (nullptr, b);
        manager.presetFiles = { a, b };

        if (c.deleteFirstFile)
            a.deleteFile();

        dialogs.loadAnswer = c.dialogAnswer != nullptr ? presetFolder().getChildFile (c.dialogAnswer) : juce::File();
        stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Current", nullptr);

        manager.loadPresetAt (c.index, nullptr);

        EXPECT_EQ (dialogs.loadQuestions, c.expectedQuestions);
        EXPECT_EQ (nameIn (stateOfTree (*processor)), c.expectedName);
    }
}

TEST_F (PresetManager, SaveDialogProposesTheFirstFreeNewPresetName)
{
    struct Case
    {
        juce::StringArray existing;
        const char* expectedSuggestion;
    };

    const Case cases[] {
        { {}, "New Preset.rcp" },
        { { "New Preset.rcp" }, "New Preset(2).rcp" },
        { { "New Preset.rcp", "New Preset(2).rcp" }, "New Preset(3).rcp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedSuggestion);
        auto processor = makeProcessorAfresh();

        for (const auto& name : c.existing)
            writeBytes (presetFolder().getChildFile (name), textBytes ("x"));

        processor->getPresetManager().savePreset (nullptr, juce::File());

        EXPECT_EQ (dialogs.saveQuestions, 1);
        EXPECT_EQ (dialogs.suggestedSaveFile, presetFolder().getChildFile (c.expectedSuggestion));
    }
}

TEST_F (PresetManager, FileChosenInTheDialogGetsTheExtensionWhenItLacksIt)
{
    struct Case
    {
        const char* typed;
        const char* expectedFile;
        const char* expectedName;
    };

    const Case cases[] {
        { "Chosen.rcp", "Chosen.rcp", "Chosen" },
        { "Warm", "Warm.rcp", "Warm" },
        { "Warm.v2", "Warm.v2.rcp", "Warm.v2" },
        // The preset list takes the extension in any case, so this one is a preset already.
        { "Loud.RCP", "Loud.RCP", "Loud" },
        { "Sub/Deep", "Sub/Deep.rcp", "Deep" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto processor = makeProcessorAfresh();
        presetFolder().getChildFile ("Sub").createDirectory();
        dialogs.saveAnswer = presetFolder().getChildFile (c.typed);

        EXPECT_TRUE (processor->getPresetManager().savePreset (nullptr, juce::File()));

        const auto written = presetFolder().getChildFile (c.expectedFile);
        EXPECT_EQ (bytesOf (written), stateOf (*processor));
        EXPECT_EQ (nameIn (stateOfTree (*processor)), c.expectedName);
        EXPECT_EQ (nameIn (treeIn (written)), c.expectedName);
        EXPECT_EQ (dialogs.saveAnswer.exists(), juce::String (c.typed) == c.expectedFile);
        EXPECT_EQ (dialogs.saveFailures, juce::StringArray());
    }
}

TEST_F (PresetManager, NameTypedWithoutTheExtensionNeverReplacesAPresetUnasked)
{
    auto processor = makeProcessor();
    auto& state = stateOfTree (*processor);
    const auto existing = presetFolder().getChildFile ("Warm.rcp");
    writeBytes (existing, textBytes ("the user's Warm"));
    state.setProperty ("Current_Selected_Preset", "Other", nullptr);
    state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    const auto entriesBefore = entriesOf (presetFolder());

    // The dialog asked about replacing "Warm", which does not exist.
    dialogs.saveAnswer = presetFolder().getChildFile ("Warm");

    EXPECT_FALSE (processor->getPresetManager().savePreset (nullptr, juce::File()));

    EXPECT_EQ (bytesOf (existing), textBytes ("the user's Warm"));
    EXPECT_EQ (entriesOf (presetFolder()), entriesBefore);
    EXPECT_EQ (nameIn (state), "Other");
    EXPECT_EQ (flagIn (state), juce::var (true));
    ASSERT_EQ (dialogs.saveFailures.size(), 1);
    EXPECT_TRUE (dialogs.saveFailures[0].contains (existing.getFullPathName())) << dialogs.saveFailures[0];
}

TEST_F (PresetManager, CancelledSaveDialogChangesNothing)
{
    auto processor = makeProcessor();
    auto& state = stateOfTree (*processor);
    state.setProperty ("Current_Selected_Preset", "Warm", nullptr);
    state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    const auto filesBefore = entriesOf (presetFolder());
    const auto defaultBefore = bytesOf (presetFolder().getChildFile ("Default.rcp"));

    PropertyRecorder recorder;
    state.addListener (&recorder);
    const auto saved = processor->getPresetManager().savePreset (nullptr, juce::File());
    state.removeListener (&recorder);

    EXPECT_FALSE (saved);
    EXPECT_EQ (dialogs.saveQuestions, 1);
    EXPECT_EQ (nameIn (state), "Warm");
    EXPECT_EQ (flagIn (state), juce::var (true));
    EXPECT_EQ (recorder.heard, juce::StringArray());
    EXPECT_EQ (entriesOf (presetFolder()), filesBefore);
    EXPECT_EQ (bytesOf (presetFolder().getChildFile ("Default.rcp")), defaultBefore);
}

TEST_F (PresetManager, FolderThatCannotBeCreatedLeavesThePlugInWithoutPresets)
{
    // A file where the folder's parent should be.
    const auto blocker = documentsFolder().getChildFile ("Harrowgate");
    writeBytes (blocker, textBytes ("not a folder"));

    auto processor = makeProcessor();

    EXPECT_FALSE (presetFolder().exists());
    EXPECT_EQ (bytesOf (blocker), textBytes ("not a folder"));
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (flagIn (stateOfTree (*processor)), juce::var (false));

    PresetBox box (processor->getPresetManager());
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getText(), "Default");
}
