/*
 * Tests the preset combo box against a real processor and its preset folder. Each test shapes the
 * folder's files, sets the preset name and modified flag in the processor's tree, opens a box over
 * the processor's preset manager, then checks the box's text, selection and menu, the tree and the
 * files. Loads come from asynchronous change messages, not from the triggering call, so most
 * checks are split around deliverPendingWork or MessageLoop::runUntil. Dialog answers and counts
 * go through the fixture's dialogs object, and the box is always dropped before the processor and
 * the folder.
 */
#include "presets/PresetTestSupport.h"

#include "presets/PresetBox.h"

#include <cmath>
#include <map>

using namespace presettest;

namespace
{
    // Owns one processor for the whole test and at most one box, which is built on that
    // processor's preset manager.
    class PresetBoxTest : public PresetFolderTest
    {
    protected:
        void SetUp() override
        {
            PresetFolderTest::SetUp();
            // Made after the base set-up, so the processor is constructed against the folder that
            // set-up leaves.
            processor = makeProcessor();
        }

        void TearDown() override
        {
            // The box holds the processor's manager, so it must go before the processor, and both
            // before the base tear-down touches the folder.
            box.reset();
            processor.reset();
            PresetFolderTest::TearDown();
        }

        ProcessorPresetManager& manager() { return processor->getPresetManager(); }
        // Looked up on every call rather than kept, so after a preset load or a host restore
        // replaces the tree this returns the current one.
        juce::ValueTree& state() { return stateOfTree (*processor); }

        // Makes the folder hold exactly these entries: "x.rcp" a file, "Sub/" a folder.
        static void makeEntries (const juce::StringArray& entries)
        {
            // Removing Default.rcp first makes the folder hold only the listed entries; an empty
            // list leaves it empty.
            presetFolder().getChildFile ("Default.rcp").deleteFile();

            for (const auto& entry : entries)
            {
                // A trailing slash marks a folder and is dropped from the name. The file content
                // is not a preset, so these files can only be listed, never loaded.
                if (entry.endsWith ("/"))
                    presetFolder().getChildFile (entry.dropLastCharacters (1)).createDirectory();
                else
                    writeBytes (presetFolder().getChildFile (entry), textBytes ("listed only"));
            }
        }

        // Saves real presets, each storing its own name, in place of Default.rcp.
        void savePresets (const juce::StringArray& names)
        {
            presetFolder().getChildFile ("Default.rcp").deleteFile();

            // Each save captures the processor's current state, so presets saved in one call
            // differ only in what each stores about itself.
            for (const auto& name : names)
                manager().savePreset (nullptr, presetFolder().getChildFile (name + ".rcp"));
        }

        // Sets the tree's name and flag as a loaded preset would have them, before the box exists.
        void setPresetProperties (const juce::String& name, bool modified)
        {
            state().setProperty ("Current_Selected_Preset", name, nullptr);
            state().setProperty ("Preset_Has_Been_Modified", modified, nullptr);
        }

        PresetBox& openBox()
        {
            // make_unique builds the new box before the assignment destroys any old one, so the
            // looped tests reset box first and only one box watches the tree at a time.
            box = std::make_unique<PresetBox> (manager());
            return *box;
        }

        // The menu as text: items as name#id, sub-menus as name{...}.
        static juce::String describe (const juce::PopupMenu& menu)
        {
            juce::StringArray parts;

            // Recurses into sub-menus, so "Live/x.rcp" beside "A.rcp" gives "Live{x#1} A#2", an
            // empty sub-folder gives "Empty{}", and an empty menu gives "".
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();

                if (item.subMenu != nullptr)
                    parts.add (item.text + "{" + describe (*item.subMenu) + "}");
                else
                    parts.add (item.text + "#" + juce::String (item.itemID));
            }

            return parts.joinIntoString (" ");
        }

        juce::StringArray listedFiles()
        {
            juce::StringArray names;
            // Paths relative to the preset folder, e.g. "Live/x.rcp", in the manager's list order,
            // which is the order of the menu ids.
            for (const auto& f : manager().presetFiles)
                names.add (f.getRelativePathFrom (presetFolder()));
            return names;
        }

        std::unique_ptr<GuipluginAudioProcessor> processor;
        std::unique_ptr<PresetBox> box;
    };
}

TEST_F (PresetBoxTest, MenuHoldsSubFoldersFirstThenThePresetsSortedAndNumberedDepthFirst)
{
    // notes.txt is left out, while the upper-case extension of c.RCP still counts and is dropped
    // from its menu name.
    makeEntries ({ "b.rcp", "A.rcp", "c.RCP", "notes.txt", "Live/x.rcp" });

    auto& presetBox = openBox();

    // Ids start at 1 and number the sub-folder's preset before those at the top level.
    EXPECT_EQ (describe (*presetBox.getRootMenu()), "Live{x#1} A#2 b#3 c#4");
    EXPECT_EQ (listedFiles(), juce::StringArray ("Live/x.rcp", "A.rcp", "b.rcp", "c.RCP"));
    EXPECT_EQ (presetBox.getNumItems(), 4);
}

TEST_F (PresetBoxTest, MenuOrderAndNamesFollowTheFolder)
{
    struct Case
    {
        const char* name;
        juce::StringArray entries;
        const char* expectedMenu;
    };

    // Each case is a whole folder's content and the menu it must give.
    const Case cases[] {
        { "blank before dot", { "A.rcp", "A B.rcp" }, "A B#1 A#2" },
        { "underscore after capitals", { "_pad.rcp", "Zed.rcp" }, "Zed#1 _pad#2" },
        { "case-blind: underscore after small letters too", { "_pad.rcp", "zed.rcp" }, "zed#1 _pad#2" },
        { "case-blind: small before capital", { "B.rcp", "a.rcp" }, "a#1 B#2" },
        { "folder with the extension is a preset", { "Old.rcp/", "New.rcp" }, "New#1 Old#2" },
        { "sub-folder named without its extension", { "Live.Sets/x.rcp" }, "Live{x#1}" },
        { "nested sub-folders numbered depth-first",
          { "z.rcp", "Live/x.rcp", "Live/Deep/y.rcp" },
          "Live{Deep{y#1} x#2} z#3" },
        { "empty sub-folder", { "Empty/", "a.rcp" }, "Empty{} a#1" },
        { "hidden entries are listed", { ".Hidden.rcp", ".Group/x.rcp" }, ".Group{x#1} .Hidden#2" },
        { "empty folder", {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        box.reset();
        // Every case starts from an empty preset folder, so no entry carries over from the case
        // before.
        removeHarrowgateFolder();
        presetFolder().createDirectory();
        makeEntries (c.entries);

        EXPECT_EQ (describe (*openBox().getRootMenu()), c.expectedMenu);
        // As many items as listed files: each listed file gets exactly one menu id.
        EXPECT_EQ (manager().presetFiles.size(), box->getNumItems());
    }
}

TEST_F (PresetBoxTest, OpeningShowsTheTreesNameAndLoadsNothing)
{
    struct Case
    {
        const char* name;
        bool modified;
        const char* expectedText;
        int expectedIndex;
    };

    // B is second in the list, hence index 1. A mark or a name with no file leaves nothing
    // selected; a marked name with no file shows the star alone.
    const Case cases[] {
        { "B", false, "B", 1 },
        { "B", true, "B*", -1 },
        { "Gone", false, "Gone", -1 },
        { "Gone", true, "*", -1 },
    };

    savePresets ({ "A", "B" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.modified ? " modified" : ""));
        box.reset();
        setPresetProperties (c.name, c.modified);
        // Snapshot taken before the box exists, so the comparison after the pending messages
        // proves that opening loaded nothing.
        const auto before = stateOf (*processor);

        auto& presetBox = openBox();
        deliverPendingWork (*processor);

        EXPECT_EQ (presetBox.getText(), c.expectedText);
        EXPECT_EQ (presetBox.getSelectedItemIndex(), c.expectedIndex);
        EXPECT_EQ (stateOf (*processor), before);
    }
}

TEST_F (PresetBoxTest, NameSharedWithASubFolderPresetSelectsTheSubFoldersItem)
{
    savePresets ({ "A" });
    // The sub-folder copy has the same bytes as A.rcp, so only the position in the list tells the
    // two apart.
    writeBytes (presetFolder().getChildFile ("Live/A.rcp"), bytesOf (presetFolder().getChildFile ("A.rcp")));
    setPresetProperties ("A", false);

    auto& presetBox = openBox();

    ASSERT_EQ (describe (*presetBox.getRootMenu()), "Live{A#1} A#2");
    // Index 0 is Live/A.rcp: the first match in list order wins.
    EXPECT_EQ (presetBox.getSelectedItemIndex(), 0);
    EXPECT_EQ (listedFiles()[0], "Live/A.rcp");
}

TEST_F (PresetBoxTest, PropertyChangesFromOutsideMarkUnmarkOrRescan)
{
    struct Case
    {
        const char* name;
        bool startModified;
        const char* property;
        juce::var value;
        const char* expectedText; // at once
        bool expectedFlag;        // at once
        const char* expectedMenu; // C.rcp, written after the box opened, shows only after a rescan
        const char* expectedLoad; // the preset the change message then loads, or nullptr
    };

    // Raising the flag only marks. Clearing it reloads A. A name change rescans, so C appears, and
    // then loads B whether or not the preset was marked.
    const Case cases[] {
        { "flag raised", false, "Preset_Has_Been_Modified", true, "A*", true, "A#1 B#2", nullptr },
        { "flag cleared", true, "Preset_Has_Been_Modified", false, "A", false, "A#1 B#2", "A" },
        { "name changed while marked", true, "Current_Selected_Preset", "B", "B", false, "A#1 B#2 C#3", "B" },
        { "name changed, the rescan alone loads", false, "Current_Selected_Preset", "B", "B", false, "A#1 B#2 C#3",
          "B" },
    };

    std::map<juce::String, float> savedValue;
    presetFolder().getChildFile ("Default.rcp").deleteFile();

    // A is saved at 0.2 and B at 0.8; the value read back is kept, since the parameter may not
    // report the literal it was given.
    for (auto [name, value] : { std::pair { "A", 0.2f }, std::pair { "B", 0.8f } })
    {
        setFirstParameter (*processor, value);
        manager().savePreset (nullptr, presetFolder().getChildFile (juce::String (name) + ".rcp"));
        savedValue[name] = firstParameter (*processor);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        box.reset();
        presetFolder().getChildFile ("C.rcp").deleteFile();
        setFirstParameter (*processor, 0.5f);
        // 0.5 is neither saved value, so any load shows up as a change from this.
        const auto unsavedValue = firstParameter (*processor);
        setPresetProperties ("A", c.startModified);
        auto& presetBox = openBox();
        // Written after the box opened: it only enters the menu if the change triggers a rescan.
        writeBytes (presetFolder().getChildFile ("C.rcp"), textBytes ("listed only"));

        // Set directly on the tree, as a change from outside the box would be.
        state().setProperty (c.property, c.value, nullptr);

        EXPECT_EQ (presetBox.getText(), c.expectedText);
        EXPECT_EQ (flagIn (state()), juce::var (c.expectedFlag));
        EXPECT_EQ (describe (*presetBox.getRootMenu()), c.expectedMenu);
        // Nothing is loaded inside the property change itself.
        EXPECT_EQ (firstParameter (*processor), unsavedValue);

        // Any load comes from the message loop, after the change has returned.
        deliverPendingWork (*processor);

        EXPECT_EQ (presetBox.getText(), c.expectedText);
        EXPECT_EQ (firstParameter (*processor), c.expectedLoad != nullptr ? savedValue[c.expectedLoad] : unsavedValue);
        EXPECT_EQ (flagIn (state()), juce::var (c.expectedFlag));
        // No load reaches the dialog that asks before loading.
        EXPECT_EQ (dialogs.loadQuestions, 0);
    }
}

TEST_F (PresetBoxTest, ChangedParameterMarksThePresetOnceTheTreeHasTheValue)
{
    auto& presetBox = openBox();
    // A fresh processor's tree names Default.
    ASSERT_EQ (presetBox.getText(), "Default");

    // Nothing changed: the tree's timer writes nothing and nothing is marked.
    deliverPendingWork (*processor);
    // With no value changed, delivering the tree's timer work must neither mark nor unmark.
    EXPECT_EQ (presetBox.getText(), "Default");

    auto* first = processor->getParameters()[0];
    // The new value sits on the other side of 0.5 from the default, so it always differs from it.
    first->setValueNotifyingHost (first->getDefaultValue() < 0.5f ? 0.9f : 0.1f);

    ASSERT_TRUE (MessageLoop::runUntil ([&] { return presetBox.getText() == "Default*"; }));
    EXPECT_EQ (flagIn (state()), juce::var (true));
    // While marked, no item stays selected.
    EXPECT_EQ (presetBox.getSelectedItemIndex(), -1);

    // A further change reaches the tree but adds no second mark.
    auto& second = dynamic_cast<juce::RangedAudioParameter&> (*processor->getParameters()[1]);
    const auto before = (float) state().getChildWithProperty ("id", second.paramID)["value"];
    second.setValueNotifyingHost (second.getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    ASSERT_TRUE (MessageLoop::runUntil (
        [&]
        {
            const auto inTree = (float) state().getChildWithProperty ("id", second.paramID)["value"];
            // Waits until the tree holds the parameter's current value in its real range, not just
            // any new value, before delivering the rest.
            return inTree != before && std::abs (inTree - second.convertFrom0to1 (second.getValue())) < 1.0e-6f;
        }));
    deliverPendingWork (*processor);

    // Still a single star after the second change.
    EXPECT_EQ (presetBox.getText(), "Default*");
}

TEST_F (PresetBoxTest, NextAndPreviousWrapAndLeaveTheMarkForTheEnds)
{
    struct Case
    {
        const char* startName;
        bool startModified;
        bool next;
        const char* expectedLoaded;
    };

    // With A, B, C, next from C wraps to A and previous from A wraps to C. A marked or unknown
    // preset has no selection, so next goes to the first and previous to the last.
    const Case cases[] {
        { "A", false, true, "B" },       { "C", false, true, "A" },        { "A", false, false, "C" },
        { "C", false, false, "B" },      { "B", true, true, "A" },         { "B", true, false, "C" },
        { "Nothing", false, true, "A" }, { "Nothing", false, false, "C" },
    };

    savePresets ({ "A", "B", "C" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.startName) + (c.startModified ? "*" : "") + (c.next ? " next" : " previous"));
        box.reset();
        setPresetProperties (c.startName, c.startModified);
        auto& presetBox = openBox();

        if (c.next)
            presetBox.selectNextPreset();
        else
            presetBox.selectPreviousPreset();

        // The load follows from the message loop, not from the call itself.
        EXPECT_EQ (nameIn (state()), c.startName);
        // Right after the call the tree still names the starting preset; the load arrives from the
        // message loop.
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return nameIn (state()) == c.expectedLoaded; }));
        EXPECT_EQ (presetBox.getText(), c.expectedLoaded);
        // A completed load leaves the preset unmarked.
        EXPECT_EQ (flagIn (state()), juce::var (false));
    }
}

TEST_F (PresetBoxTest, NextAndPreviousOnAnEmptyListSelectNothingAndLoadNothing)
{
    // Removes Default.rcp too, so the list is empty while the tree still names Default.
    makeEntries ({});
    auto& presetBox = openBox();
    ASSERT_EQ (presetBox.getText(), "Default");

    presetBox.selectNextPreset();
    deliverPendingWork (*processor);
    // Stepping over an empty list clears the box's text but leaves the tree's name, as the checks
    // below show.
    EXPECT_EQ (presetBox.getText(), "");

    presetBox.selectPreviousPreset();
    deliverPendingWork (*processor);
    EXPECT_EQ (presetBox.getText(), "");
    EXPECT_EQ (presetBox.getSelectedItemIndex(), -1);
    EXPECT_EQ (nameIn (state()), "Default");
    EXPECT_EQ (dialogs.loadQuestions, 0);

    // What the framework then draws in the box and as the menu's one entry.
    EXPECT_EQ (presetBox.getTextWhenNothingSelected(), "No Preset Selected");
    // The first string is drawn in the empty box, the second as the menu's only entry.
    EXPECT_EQ (presetBox.getTextWhenNoChoicesAvailable(), "No Presets In Directory");
}

TEST_F (PresetBoxTest, PickingLoadsThePresetAndPickingTheMarkedOneAgainReloadsIt)
{
    savePresets ({ "A", "B" });
    setFirstParameter (*processor, 0.2f);
    manager().savePreset (nullptr, presetFolder().getChildFile ("A.rcp"));
    // A.rcp is re-saved with 0.2 after the first save; the value read back is what a reload of A
    // must restore.
    const auto savedValue = firstParameter (*processor);

    setPresetProperties ("B", false);
    auto& presetBox = openBox();

    // The user's pick selects with an asynchronous change message.
    presetBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
    // Same route as a user's pick: the selection's change message performs the load.
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return nameIn (state()) == "A"; }));
    EXPECT_EQ (presetBox.getText(), "A");

    setFirstParameter (*processor, 0.8f);
    // The parameter change marks A at once.
    ASSERT_EQ (presetBox.getText(), "A*");

    // Picking the same item while marked reloads it, clearing the mark and restoring the saved
    // value.
    presetBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return flagIn (state()) == juce::var (false); }));
    EXPECT_EQ (presetBox.getText(), "A");
    EXPECT_EQ (firstParameter (*processor), savedValue);
}

TEST_F (PresetBoxTest, PickingAFolderNamedLikeAPresetLoadsNothing)
{
    savePresets ({ "A" });
    makeEntries ({ "Old.rcp/" });
    setPresetProperties ("A", false);
    auto& presetBox = openBox();
    ASSERT_EQ (describe (*presetBox.getRootMenu()), "A#1 Old#2");
    const auto before = stateOf (*processor);

    // Index 1 is the folder Old.rcp, listed as a preset but holding nothing to load.
    presetBox.setSelectedItemIndex (1, juce::sendNotificationAsync);
    deliverPendingWork (*processor);

    EXPECT_EQ (stateOf (*processor), before);
    EXPECT_EQ (dialogs.loadQuestions, 0);
}

TEST_F (PresetBoxTest, DeleteRemovesTheFileAtOnceAndShowsNothingSelected)
{
    savePresets ({ "A", "B" });
    setPresetProperties ("B", false);
    auto& presetBox = openBox();

    // Acts on the selected B without a dialog: the file, text, name and flag change inside this
    // call.
    presetBox.deleteSelectedPreset();

    EXPECT_FALSE (presetFolder().getChildFile ("B.rcp").exists());
    EXPECT_EQ (presetBox.getText(), "");
    EXPECT_EQ (presetBox.getSelectedItemIndex(), -1);
    EXPECT_EQ (describe (*presetBox.getRootMenu()), "A#1");
    EXPECT_EQ (nameIn (state()), "");
    EXPECT_EQ (flagIn (state()), juce::var (false));

    // The change message left by the rebuild finds nothing selected and loads nothing.
    deliverPendingWork (*processor);
    // The tree keeps the empty name after the pending messages run.
    EXPECT_EQ (nameIn (state()), "");
    EXPECT_EQ (presetBox.getText(), "");
    EXPECT_EQ (dialogs.loadQuestions, 0);

    // The last file: the menu is left empty. The pick replaced the tree, and the delete
    // writes the name and flag into that loaded tree, not the one it replaced.
    presetBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
    // Waits for A to load so that the delete below writes into the tree that load produced.
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return nameIn (state()) == "A"; }));
    presetBox.deleteSelectedPreset();
    EXPECT_EQ (presetBox.getNumItems(), 0);
    EXPECT_EQ (presetBox.getText(), "");
    EXPECT_EQ (nameIn (state()), "");
    EXPECT_EQ (flagIn (state()), juce::var (false));
}

TEST_F (PresetBoxTest, DeleteDoesNothingWhileTheMarkShows)
{
    savePresets ({ "A" });
    // A marked preset has no selection, which the delete needs.
    setPresetProperties ("A", true);
    auto& presetBox = openBox();
    ASSERT_EQ (presetBox.getText(), "A*");

    presetBox.deleteSelectedPreset();

    // The file, text, name and flag are all as before the call.
    EXPECT_TRUE (presetFolder().getChildFile ("A.rcp").existsAsFile());
    EXPECT_EQ (presetBox.getText(), "A*");
    EXPECT_EQ (nameIn (state()), "A");
    EXPECT_EQ (flagIn (state()), juce::var (true));
}

TEST_F (PresetBoxTest, SaveListsTheNewFileAndShowsItSelected)
{
    savePresets ({ "A" });
    setPresetProperties ("A", false);
    auto& presetBox = openBox();
    setFirstParameter (*processor, 0.6f);
    ASSERT_EQ (presetBox.getText(), "A*");

    const auto chosen = presetFolder().getChildFile ("New.rcp");
    // The save dialog answers with this file.
    dialogs.saveAnswer = chosen;
    presetBox.saveCurrentPreset();

    EXPECT_EQ (dialogs.saveQuestions, 1);
    EXPECT_EQ (describe (*presetBox.getRootMenu()), "A#1 New#2");
    EXPECT_EQ (presetBox.getText(), "New");
    // New sorts after A, so it is the second item.
    EXPECT_EQ (presetBox.getSelectedItemIndex(), 1);
    EXPECT_EQ (nameIn (state()), "New");
    EXPECT_EQ (flagIn (state()), juce::var (false));

    // The rebuild's change message reloads the file just written, which changes nothing.
    deliverPendingWork (*processor);
    // The saved bytes equal the processor's state after the reload, so reloading the file just
    // written changes nothing.
    EXPECT_EQ (bytesOf (chosen), stateOf (*processor));
    EXPECT_EQ (presetBox.getText(), "New");
}

TEST_F (PresetBoxTest, SaveRightAfterAChangeStoresItUnmarked)
{
    auto& presetBox = openBox();
    // Cast so that the value saved in the tree can be converted back into the parameter's range
    // below.
    auto& knob = dynamic_cast<juce::RangedAudioParameter&> (*processor->getParameters()[3]);

    // No message loop between the change and the save: the tree's timer has not run.
    knob.setValueNotifyingHost (0.75f);
    const auto chosen = presetFolder().getChildFile ("Quick.rcp");
    dialogs.saveAnswer = chosen;
    // Called right after the change, with no message loop run in between.
    presetBox.saveCurrentPreset();

    const auto saved = treeIn (chosen);
    // The file holds the new value even though the tree's timer has not copied it yet, and the
    // file's flag is false.
    EXPECT_FLOAT_EQ ((float) saved.getChildWithProperty ("id", knob.paramID)["value"], knob.convertFrom0to1 (0.75f));
    EXPECT_EQ (flagIn (saved), juce::var (false));

    deliverPendingWork (*processor);
    // The save selected Quick and left it unmarked after the pending messages ran.
    EXPECT_EQ (presetBox.getText(), "Quick");
    EXPECT_EQ (flagIn (state()), juce::var (false));
}

TEST_F (PresetBoxTest, CancelledSaveChangesNothingAndReloadsNothing)
{
    savePresets ({ "A" });
    setPresetProperties ("A", false);
    auto& presetBox = openBox();
    ASSERT_EQ (presetBox.getText(), "A");
    const auto valueBefore = firstParameter (*processor);

    // Another instance has since saved different content under the same name.
    {
        GuipluginAudioProcessor other;
        // The other instance's value lies on the other side of 0.5, so A.rcp now differs from what
        // this instance holds.
        setFirstParameter (other, valueBefore < 0.5f ? 0.9f : 0.1f);
        other.getPresetManager().savePreset (nullptr, presetFolder().getChildFile ("A.rcp"));
    }
    const auto filesBefore = entriesOf (presetFolder());

    // No saveAnswer is set before this call; the test expects one question and then no change to
    // the files, the box or the tree.
    presetBox.saveCurrentPreset();
    deliverPendingWork (*processor);

    EXPECT_EQ (dialogs.saveQuestions, 1);
    EXPECT_EQ (presetBox.getText(), "A");
    EXPECT_EQ (nameIn (state()), "A");
    EXPECT_EQ (flagIn (state()), juce::var (false));
    // A.rcp was not reloaded; reloading it would have changed the first parameter.
    EXPECT_EQ (firstParameter (*processor), valueBefore);
    EXPECT_EQ (entriesOf (presetFolder()), filesBefore);
}

TEST_F (PresetBoxTest, FailedSaveKeepsWhatTheBoxShowsAndLoadsNothing)
{
    savePresets ({ "A" });
    setPresetProperties ("A", false);
    auto& presetBox = openBox();
    setFirstParameter (*processor, 0.6f);
    ASSERT_EQ (presetBox.getText(), "A*");
    const auto valueBefore = firstParameter (*processor);
    const auto filesBefore = entriesOf (presetFolder());

    // A folder that does not exist: the file cannot be opened.
    const auto chosen = presetFolder().getChildFile ("Gone/New.rcp");
    dialogs.saveAnswer = chosen;
    presetBox.saveCurrentPreset();

    EXPECT_EQ (presetBox.getText(), "A*");
    EXPECT_EQ (describe (*presetBox.getRootMenu()), "A#1");
    EXPECT_EQ (nameIn (state()), "A");
    EXPECT_EQ (flagIn (state()), juce::var (true));
    // Exactly one failure report, and it names the full path that could not be written.
    ASSERT_EQ (dialogs.saveFailures.size(), 1);
    EXPECT_TRUE (dialogs.saveFailures[0].contains (chosen.getFullPathName())) << dialogs.saveFailures[0];

    deliverPendingWork (*processor);
    EXPECT_EQ (presetBox.getText(), "A*");
    EXPECT_EQ (firstParameter (*processor), valueBefore);
    EXPECT_EQ (entriesOf (presetFolder()), filesBefore);
    // Nothing was created along the failed path.
    EXPECT_FALSE (chosen.exists());
}

TEST_F (PresetBoxTest, HostRestoreRebindsTheBoxToTheRestoredTree)
{
    struct Case
    {
        bool restoredModified;
        const char* expectedText;
        int expectedIndex;
    };

    const Case cases[] {
        { false, "B", 1 },
        { true, "B*", -1 },
    };

    auto& firstParam = dynamic_cast<juce::RangedAudioParameter&> (*processor->getParameters()[0]);
    // Converted into the real range and back so it equals exactly what the parameter reports after
    // the restore; the exact float comparison below relies on this.
    const auto restoredValue =
        firstParam.convertTo0to1 (firstParam.convertFrom0to1 (firstParam.getDefaultValue() < 0.5f ? 0.9f : 0.1f));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedText);
        box.reset();
        firstParam.setValueNotifyingHost (firstParam.getDefaultValue());
        // copyState writes the current parameter values into the tree, so the copy taken below
        // starts from the default value.
        processor->getValueTreeState().copyState();
        savePresets ({ "A", "B" });
        setPresetProperties ("A", false);
        auto& presetBox = openBox();
        ASSERT_EQ (presetBox.getText(), "A");

        // The host's chunk: preset B, whose parameters differ from B.rcp on disk.
        auto restored = state().createCopy();
        // The chunk names B but carries a first-parameter value different from B.rcp, so a reload
        // of B.rcp would show.
        restored.setProperty ("Current_Selected_Preset", "B", nullptr);
        restored.setProperty ("Preset_Has_Been_Modified", c.restoredModified, nullptr);
        restored.getChildWithProperty ("id", firstParam.paramID)
            .setProperty ("value", firstParam.convertFrom0to1 (restoredValue), nullptr);
        juce::MemoryOutputStream chunk;
        restored.writeToStream (chunk);

        // The host's restore replaces the tree; the box must follow it without being reopened.
        processor->setStateInformation (chunk.getData(), (int) chunk.getDataSize());

        EXPECT_EQ (presetBox.getText(), c.expectedText);
        // Unmarked B is selected at index 1; a marked B has no selection.
        EXPECT_EQ (presetBox.getSelectedItemIndex(), c.expectedIndex);

        // The restored state stays: the box does not reload B.rcp over it.
        deliverPendingWork (*processor);
        // The restored value survives the pending messages: B.rcp was not loaded over it.
        EXPECT_EQ (firstParam.getValue(), restoredValue);
        EXPECT_EQ (nameIn (state()), "B");
        EXPECT_EQ (presetBox.getText(), c.expectedText);

        // The box's own writes land in the restored tree.
        presetBox.deleteSelectedPreset();
        // The delete acts on the restored tree: an unmarked B is deleted, while a marked one is
        // left, as a mark blocks deleting.
        EXPECT_EQ (presetFolder().getChildFile ("B.rcp").existsAsFile(), c.restoredModified);
        EXPECT_TRUE (presetFolder().getChildFile ("A.rcp").existsAsFile());
        // Only the delete that ran clears the name in the restored tree.
        EXPECT_EQ (nameIn (state()), c.restoredModified ? "B" : "");
    }
}

TEST_F (PresetBoxTest, ScanFollowsLinksButEntersNoFolderTwice)
{
    namespace fs = std::filesystem;

    struct Case
    {
        const char* name;
        const char* link;   // made inside the preset folder
        const char* target; // relative to the Harrowgate folder
        bool listsFar;
    };

    // Each case holds one link, so that a scan without the guard still ends (when the path
    // grows too long) and shows its repeats instead of descending without end.
    const Case cases[] {
        { "link back to a parent", "Live/Back", "Presets/Rovurod3", false },
        { "link to the folder itself", "Loop", "Presets/Rovurod3", false },
        { "second link to a listed folder", "Alias", "Presets/Rovurod3/Live", false },
        { "link to a folder outside", "Far", "Elsewhere", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        box.reset();
        removeHarrowgateFolder();
        presetFolder().createDirectory();
        savePresets ({ "A" });
        makeEntries ({ "Live/x.rcp" });
        const auto harrowgate = documentsFolder().getChildFile ("Harrowgate");
        // A folder next to Presets and outside the preset folder, reached only through the Far
        // link.
        writeBytes (harrowgate.getChildFile ("Elsewhere/far.rcp"), textBytes ("listed only"));

        const fs::path root = presetFolder().getFullPathName().toStdString();
        // Each case adds one link inside the preset folder to a target under the Harrowgate
        // folder.
        fs::create_directory_symlink (harrowgate.getChildFile (c.target).getFullPathName().toStdString(),
                                      root / c.link);

        auto& presetBox = openBox();

        juce::StringArray realPaths;
        // Canonical paths compare real files whatever link led to them, so a file reached twice
        // shows as a repeat.
        for (const auto& f : manager().presetFiles)
            realPaths.add (fs::canonical (f.getFullPathName().toStdString()).string());
        realPaths.sort (false);

        juce::StringArray expected { fs::canonical (root / "A.rcp").string(),
                                     fs::canonical (root / "Live" / "x.rcp").string() };
        // far.rcp is listed only when the link leads outside the folders already scanned.
        if (c.listsFar)
            expected.add (harrowgate.getChildFile ("Elsewhere/far.rcp").getFullPathName());
        expected.sort (false);

        EXPECT_EQ (realPaths, expected);
        // The menu holds as many items as there are real files, with no repeats.
        EXPECT_EQ (presetBox.getNumItems(), expected.size());
    }
}

TEST_F (PresetBoxTest, EditorClosedWhileADialogIsOpenLeavesTheBoxAlone)
{
    // The dialogs run a nested message loop, during which the host may close the editor.
    struct Case
    {
        // For each case the dialog destroys the box mid-call, then answers; the manager must still
        // finish the save or load.
        const char* name;
        bool save;
        const char* expectedName;
    };

    const Case cases[] {
        { "save dialog", true, "New" },
        { "load dialog for a vanished file", false, "A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        box.reset();
        savePresets ({ "A", "B" });
        presetFolder().getChildFile ("New.rcp").deleteFile();
        setPresetProperties ("B", false);
        auto& presetBox = openBox();

        // Destroys the box from inside the save dialog, then answers New.rcp.
        manager().chooseSaveTarget = [this] (const juce::File&)
        {
            box.reset();
            return presetFolder().getChildFile ("New.rcp");
        };

        // Answers with the file that vanished, put back meanwhile.
        manager().choosePresetToLoad = [this]
        {
            // The load dialog is reached because A.rcp was moved away before the pick; the answer
            // puts the file back first.
            box.reset();
            presetFolder().getChildFile ("A.moved").moveFileTo (presetFolder().getChildFile ("A.rcp"));
            return presetFolder().getChildFile ("A.rcp");
        };

        if (c.save)
        {
            presetBox.saveCurrentPreset();
            EXPECT_TRUE (presetFolder().getChildFile ("New.rcp").existsAsFile());
        }
        else
        {
            presetFolder().getChildFile ("A.rcp").moveFileTo (presetFolder().getChildFile ("A.moved"));
            presetBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
            // Waits until the load's change message has run the dialog that destroys the box.
            ASSERT_TRUE (MessageLoop::runUntil ([&] { return box == nullptr; }));
        }

        ASSERT_EQ (box, nullptr);
        deliverPendingWork (*processor);
        // The save or load still reached the tree after the box was gone, and a newly opened box
        // shows that name.
        EXPECT_EQ (nameIn (state()), c.expectedName);

        // A new editor still works with the manager.
        EXPECT_EQ (openBox().getText(), c.expectedName);
    }
}
