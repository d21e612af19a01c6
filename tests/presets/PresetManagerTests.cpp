/*
 * Tests the plug-in's preset manager against a real preset folder on disk: creating the folder and
 * its default on first run, saving, loading, and choosing files through the fixture's dialog
 * record, which answers and counts questions. Saves are driven into failure by scoped helpers that
 * each last one block: a file-size limit, a read-only folder, fsync failures from
 * ScopedFsyncRecord, and oversized states. After each failure the test checks that the name, the
 * modified flag and the folder's entries are as before. Loads are aimed at pipes, devices,
 * folders, links and oversized files, bounded by an address-space cap, a per-thread read count and
 * a pipe watchdog, so a bad load fails its test instead of stalling or exhausting the run.
 */
#include "presets/PresetTestSupport.h"

#include "engine/StateStreamValidator.h"
#include "presets/PresetBox.h"
#include "presets/ScopedFsyncRecord.h"
#include "support/FolderContents.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

using namespace presettest;

namespace
{
    using PresetManager = PresetFolderTest;

    // Records which of the two preset properties a tree listener heard.
    struct PropertyRecorder : public juce::ValueTree::Listener
    {
        // Called for each property change the listened tree reports; a test attaches the recorder
        // around one call and then reads heard to see what that call changed.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            heard.add (property.toString());
        }

        // Property names in the order heard; a name is added again for every further change, so a
        // test can compare against an exact list.
        juce::StringArray heard;
    };

    // Lets this process write no file beyond a few bytes while it lives, so a write fails
    // part-way as on a full disk (the signal that would end the process is ignored meanwhile).
    struct FileSizeLimit
    {
        explicit FileSizeLimit (rlim_t bytes)
        {
            // The signal is ignored before the limit drops, so no write in between can raise it
            // with its default action of ending the process; past the limit a write then returns
            // an error or writes fewer bytes.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            rlimit limited = previous;
            // Only the soft limit changes; the hard limit stays, so the destructor can raise the
            // soft limit back without privilege.
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~FileSizeLimit()
        {
            // The limit goes back first, so no write can hit it once the old signal action is
            // restored.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        // The limits in force before construction, put back by the destructor.
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Makes a folder read-only for this thread while it lives: its mode, and, for root, who
    // may write anywhere, the capability that overrides the mode.
    struct ReadOnlyFolder
    {
        // The mode alone does not stop a process holding CAP_DAC_OVERRIDE, as root normally does,
        // so both are changed: mode 0555 removes write permission, and the capability leaves this
        // thread's effective set.
        explicit ReadOnlyFolder (const juce::File& folderToLock) : folder (folderToLock)
        {
            ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

            // Captures the thread's current sets, used both to build the lowered copy and to
            // restore them later.
            syscall (SYS_capget, &header, saved);
            __user_cap_data_struct lowered[2] { saved[0], saved[1] };
            // CAP_DAC_OVERRIDE lies in the first 32 capability bits, so only the first structure
            // changes; it stays in the permitted set, which is what lets the destructor raise it
            // again.
            lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            syscall (SYS_capset, &header, lowered);
        }

        ~ReadOnlyFolder()
        {
            // Restores the sets captured at construction, then gives the folder mode 0755,
            // whatever its mode was before.
            syscall (SYS_capset, &header, saved);
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        juce::File folder;
        // Version 3 reads and writes two data structures, one per 32 capability bits, matching
        // saved; pid 0 selects the calling thread.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
    };

    // Lets this process map no more than `headroom` bytes beyond what it has mapped now while it
    // lives, so a load that reads an endless device fails with bad_alloc instead of taking the
    // machine's memory. A sanitizer reserves far more address space than it uses, so there it
    // does nothing.
    struct AddressSpaceLimit
    {
        // The headroom goes unused in sanitized builds, where the body compiles away, hence
        // maybe_unused.
        explicit AddressSpaceLimit ([[maybe_unused]] rlim_t headroom)
        {
#if ! defined(ROVUROD3_SANITIZED)
            rlim_t mappedPages = 0;
            // The first field of statm is the total program size in pages; a zero means nothing
            // could be read, which EXPECT_GT reports.
            std::ifstream ("/proc/self/statm") >> mappedPages;
            EXPECT_GT (mappedPages, 0u);

            getrlimit (RLIMIT_AS, &previous);
            rlimit limited = previous;
            // With 50,000 mapped pages of 4,096 bytes and 1 GiB of headroom, the soft limit is
            // 204,800,000 + 1,073,741,824 bytes; std::min keeps it within the hard limit, which
            // setrlimit would otherwise refuse.
            limited.rlim_cur = std::min (previous.rlim_max, mappedPages * (rlim_t) sysconf (_SC_PAGESIZE) + headroom);
            setrlimit (RLIMIT_AS, &limited);
#endif
        }

        ~AddressSpaceLimit()
        {
#if ! defined(ROVUROD3_SANITIZED)
            // Outside sanitized builds only, matching the constructor, since previous is only
            // filled there.
            setrlimit (RLIMIT_AS, &previous);
#endif
        }

        rlimit previous {};
    };

    // Runs load on this thread (the message thread) and says whether it returned by itself. A
    // watchdog thread waits for it; should the load still run after a minute (it takes well under
    // a millisecond), the watchdog notes that and keeps opening and closing the writing end of the
    // named pipe `pipe` until the load returns, which lets a reader that waits in open or read go on
    // to an empty pipe. So a load that blocks on a named pipe fails the test instead of hanging it.
    bool returnsWithoutAWriter (const juce::File& pipe, const std::function<void()>& load)
    {
        // Guards done and neededAWriter, which both the watchdog and this thread read and write.
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool neededAWriter = false;
        const auto pipePath = pipe.getFullPathName().toStdString();

        std::thread watchdog (
            [&]
            {
                std::unique_lock lock (mutex);

                // Returns at once if the load finishes within the minute; done is tested under the
                // lock, so a notify sent before the wait begins is not missed.
                if (finished.wait_for (lock, std::chrono::minutes (1), [&] { return done; }))
                    return;

                // Set before any open, so the result reports that the load blocked even if the
                // very next open is what releases it.
                neededAWriter = true;

                while (! done)
                {
                    // Unlocked around the open so stopWatchdog can set done while it runs.
                    lock.unlock();
                    // Non-blocking, so with no reader the open fails at once and the loop retries;
                    // with a reader waiting in open it succeeds, releasing that reader, and the
                    // close leaves it reading end-of-file.
                    const auto writer = ::open (pipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

                    if (writer != -1)
                        ::close (writer);

                    lock.lock();
                    // Waits 10 ms between attempts, or less once done is set.
                    finished.wait_for (lock, std::chrono::milliseconds (10), [&] { return done; });
                }
            });

        // Sets done under the lock, wakes the watchdog and joins it; the join has to finish before
        // this function returns, as the watchdog refers to these locals.
        const auto stopWatchdog = [&]
        {
            {
                const std::lock_guard lock (mutex);
                done = true;
            }
            finished.notify_one();
            watchdog.join();
        };

        // Also when load throws, so that the thread is never left running.
        try
        {
            load();
        }
        catch (...)
        {
            stopWatchdog();
            throw;
        }

        stopWatchdog();
        // True only when the watchdog never had to step in.
        return ! neededAWriter;
    }

    // What this thread has read through read() and its kin so far, as the kernel counts it.
    std::uint64_t bytesReadByThisThread()
    {
        // Each line is a key with a trailing colon and a number; rchar counts bytes returned by
        // read-like calls whether they came from storage, a pipe or a device, so reads of
        // /dev/zero count too.
        std::ifstream io ("/proc/thread-self/io");
        std::string key;
        std::uint64_t value = 0;

        // Stops at the first rchar line; a missing file or key ends the loop, marks the test
        // failed and yields zero.
        while (io >> key >> value)
            if (key == "rchar:")
                return value;

        ADD_FAILURE() << "no read count in /proc/thread-self/io";
        return 0;
    }

    // A name of exactly this many bytes in UTF-8: three-byte characters as far as they go.
    juce::String nameOfBytes (int bytes)
    {
        juce::String name;

        // Code point 0x97f3 is above 0x7ff and below 0x10000, so it takes three UTF-8 bytes; the
        // remainder is made up with one-byte "a"s. For 251 bytes: 83 characters give 249 bytes,
        // and "aa" brings it to 251.
        for (int i = 0; i < bytes / 3; ++i)
            name += juce::String::charToString ((juce::juce_wchar) 0x97f3);

        return name + juce::String::repeatedString ("a", bytes % 3);
    }
}

TEST_F (PresetManager, FirstConstructionCreatesFolderAndADefaultThatRestoresEveryDefault)
{
    // The premise: with the folder already there, creation would not be exercised.
    ASSERT_FALSE (documentsFolder().getChildFile ("Harrowgate").exists());

    auto processor = makeProcessor();
    const auto defaultFile = presetFolder().getChildFile ("Default.rcp");

    ASSERT_TRUE (presetFolder().isDirectory());
    ASSERT_TRUE (defaultFile.existsAsFile());
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (flagIn (stateOfTree (*processor)), juce::var (false));

    // The stored file must parse as a tree of the plug-in's type, holding the same name and flag
    // as the running state.
    const auto stored = treeIn (defaultFile);
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getType().toString(), "Rovurod3");
    EXPECT_EQ (nameIn (stored), "Default");
    EXPECT_EQ (flagIn (stored), juce::var (false));

    // One child per parameter, found by its ID.
    juce::StringArray storedIds;
    // Each child carries its parameter's ID in "id"; equal counts plus every parameter ID being
    // found means each distinct ID is stored once.
    for (const auto& child : stored)
        storedIds.add (child.getProperty ("id").toString());

    const auto& parameters = processor->getParameters();
    EXPECT_EQ (storedIds.size(), parameters.size());
    for (auto* p : parameters)
        EXPECT_TRUE (storedIds.contains (dynamic_cast<juce::RangedAudioParameter&> (*p).paramID));

    // Every parameter is moved and another preset named first, so the load below has something to
    // restore; a load that did nothing would fail each check that follows.
    moveEveryParameter (*processor);
    processor->getValueTreeState().copyState();
    stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Elsewhere", nullptr);

    // Loading a given file goes straight to the file, which the zero loadQuestions count confirms.
    processor->getPresetManager().loadPreset (defaultFile, nullptr);

    for (auto* p : parameters)
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (64);
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (dialogs.loadQuestions, 0);
}

TEST_F (PresetManager, LaterConstructionLeavesAnExistingDefaultUntouched)
{
    const auto defaultFile = presetFolder().getChildFile ("Default.rcp");
    // Text that is no preset, so any rewrite of the default during construction would show as
    // changed bytes.
    writeBytes (defaultFile, textBytes ("the user's own default"));

    auto processor = makeProcessor();

    EXPECT_EQ (bytesOf (defaultFile), textBytes ("the user's own default"));
    // Even with that content, the state comes up named Default and unmodified.
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (flagIn (stateOfTree (*processor)), juce::var (false));
}

TEST_F (PresetManager, FolderNamedLikeTheDefaultIsNeitherReplacedNorWrittenInto)
{
    const auto defaultFolder = presetFolder().getChildFile ("Default.rcp");
    // A folder takes the default's file name; construction must neither delete it nor write the
    // default inside it.
    ASSERT_TRUE (defaultFolder.createDirectory().wasOk());

    auto processor = makeProcessor();

    EXPECT_TRUE (defaultFolder.isDirectory());
    EXPECT_EQ (entriesOf (defaultFolder), juce::StringArray());
    // The folder is the only entry, so no default was written under another name either.
    EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp"));
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
}

TEST_F (PresetManager, SavedFileHoldsExactlyTheStateAsItIsRightAfterTheSave)
{
    auto processor = makeProcessor();
    auto& state = stateOfTree (*processor);
    setFirstParameter (*processor, 0.8f);
    // Marked modified so the save can be seen clearing the flag.
    state.setProperty ("Preset_Has_Been_Modified", true, nullptr);

    // excluded is passed to savePreset as the listener to leave out, other is not; the save's own
    // name and flag changes must reach only other.
    PropertyRecorder excluded, other;
    state.addListener (&excluded);
    state.addListener (&other);

    const auto target = presetFolder().getChildFile ("Warm Drive.rcp");
    EXPECT_TRUE (processor->getPresetManager().savePreset (&excluded, target));

    state.removeListener (&excluded);
    state.removeListener (&other);

    // The file equals the state read after the save, so the name and cleared flag inside it are
    // the ones the state now holds.
    EXPECT_EQ (bytesOf (target), stateOf (*processor));
    EXPECT_EQ (nameIn (state), "Warm Drive");
    EXPECT_EQ (flagIn (state), juce::var (false));
    EXPECT_EQ (nameIn (treeIn (target)), "Warm Drive");
    EXPECT_EQ (flagIn (treeIn (target)), juce::var (false));

    EXPECT_EQ (excluded.heard, juce::StringArray());
    // The name change is heard before the flag change.
    EXPECT_EQ (other.heard, juce::StringArray ("Current_Selected_Preset", "Preset_Has_Been_Modified"));
    EXPECT_EQ (dialogs.saveQuestions, 0);
}

TEST_F (PresetManager, PresetSavedAfterAStateNamingAPropertyInBrokenTextLoadsEveryParameter)
{
    // The framework writes such a name out of step with its length. Taken, it went into the
    // preset saved next, which the save reported as done but which no instance could load.
    auto processor = makeProcessor();
    // Every parameter goes to the end far from its default, so a load that fell back to defaults
    // would not match below.
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    const auto own = stateOf (*processor);

    // The plug-in's own state with one more property at the root, named "x", 0x80, "y": the root's
    // type, then its property count (in two bytes) raised by one, the new property (a void value)
    // and then the rest as it was.
    const auto* bytes = static_cast<const char*> (own.getData());
    // The root's type name is a zero-terminated string at the start, so the count begins one byte
    // after strlen.
    const auto countAt = std::strlen (bytes) + 1;
    // The count's first byte gives how many value bytes follow; 1 means the count is a single byte
    // that can be raised in place.
    ASSERT_EQ (bytes[countAt], 1);
    juce::MemoryOutputStream offered;
    // Copies the type name, its terminator and the count's first byte.
    offered.write (bytes, countAt + 1);
    offered.writeByte ((char) (bytes[countAt + 1] + 1));
    // Five bytes for the new property: the name, its terminator and a zero-length value.
    offered.write ("x\x80y\0\0", 5);
    // Everything after the original count byte, unchanged.
    offered.write (bytes + countAt + 2, own.getSize() - countAt - 2);
    processor->setStateInformation (offered.getData(), (int) offered.getDataSize());

    const auto file = presetFolder().getChildFile ("After.rcp");
    // The save must succeed although the state took in a property with a malformed name.
    ASSERT_TRUE (processor->getPresetManager().savePreset (nullptr, file));
    EXPECT_TRUE (dialogs.saveFailures.isEmpty());

    // A second processor loading the file must recover every parameter value of the first.
    auto fresh = makeProcessor();
    fresh->getPresetManager().loadPreset (file, nullptr);
    EXPECT_EQ (nameIn (stateOfTree (*fresh)), "After");

    for (int i = 0; i < processor->getParameters().size(); ++i)
        EXPECT_EQ (fresh->getParameters()[i]->getValue(), processor->getParameters()[i]->getValue()) << i;
}

TEST_F (PresetManager, SavingOverAPresetLeavesTheNewStreamAloneAndNoTemporaryFile)
{
    auto processor = makeProcessor();
    const auto target = presetFolder().getChildFile ("Keep.rcp");

    juce::MemoryBlock longOldContent;
    // 100,000 zero bytes, far longer than the new state, so a write in place without truncation
    // would leave old bytes after the new stream.
    longOldContent.setSize (100000, true);
    writeBytes (target, longOldContent);

    processor->getPresetManager().savePreset (nullptr, target);

    EXPECT_EQ (bytesOf (target), stateOf (*processor));
    // Only the two presets remain, so the save left no temporary file in the folder.
    EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp", "Keep.rcp"));
}

TEST_F (PresetManager, FailedSaveKeepsNameFlagAndFilesAndSaysWhy)
{
    struct Case
    {
        const char* name;
        juce::String fileName;
        // Whether a preset is saved at target first, to check it survives the failed save byte for
        // byte.
        bool oldFileExists;
        // Puts the obstacle in place (in the way of target, or in the state); it goes when the
        // result is released.
        std::function<std::shared_ptr<void> (const juce::File& target, juce::ValueTree& state)> obstruct;
        const char* expectedReason;
        // False where the name can never be written, as with the over-long name.
        bool writableOnceTheObstacleGoes;
    };

    // nameOfBytes (252) plus ".rcp" is 256 bytes, one more than the 255-byte name a later test
    // saves.
    const Case cases[] {
        { "read-only folder", "Warm.rcp", true,
          [] (const juce::File& target, juce::ValueTree&)
          {
              // The probe file confirms the lock took effect, which it would not for a thread
              // still able to write regardless of the mode.
              auto readOnly = std::make_shared<ReadOnlyFolder> (target.getParentDirectory());
              EXPECT_FALSE (target.getSiblingFile ("probe").create().wasOk()) << "the folder can still be written";
              return readOnly;
          },
          "Permission denied", true },
        { "name longer than the file system allows", nameOfBytes (252) + ".rcp", false,
          [] (const juce::File&, juce::ValueTree&) { return nullptr; }, "File name too long", false },
        { "write cut off, as on a full disk", "Warm.rcp", true,
          [] (const juce::File&, juce::ValueTree&) { return std::make_shared<FileSizeLimit> (64); },
          "the disk may be full", true },
        { "folder in the way", "Warm.rcp", false,
          [] (const juce::File& target, juce::ValueTree&)
          {
              // A folder under the target's name; the deleter removes it with its contents when
              // the obstacle is released.
              target.createDirectory();
              return std::shared_ptr<void> (nullptr, [target] (void*) { target.deleteRecursively(); });
          },
          "A folder of that name is in the way.", true },
        { "new file not written to the disk", "Warm.rcp", false,
          [] (const juce::File&, juce::ValueTree&)
          { return std::make_shared<ScopedFsyncRecord> (ScopedFsyncRecord::Failing::files, EIO); },
          "Input/output error", true },
        { "replacement not written to the disk", "Warm.rcp", true,
          [] (const juce::File&, juce::ValueTree&)
          { return std::make_shared<ScopedFsyncRecord> (ScopedFsyncRecord::Failing::files, EIO); },
          "Input/output error", true },
        // However a state came to hold more than one may (nothing the plug-in does gets it there),
        // a save never writes a file that would not load, and never calls it saved.
        { "state holding more bytes than one may", "Warm.rcp", true,
          [] (const juce::File&, juce::ValueTree& state)
          {
              // A block of maxStreamBytes on its own, added to the rest of the state, takes the
              // stream past the most the validator accepts.
              state.setProperty ("extra", juce::MemoryBlock (StateStreamValidator::maxStreamBytes, true), nullptr);
              return std::shared_ptr<void> (nullptr,
                                            [state] (void*) mutable { state.removeProperty ("extra", nullptr); });
          },
          "the file would not load", true },
        { "state holding more trees than one may", "Warm.rcp", false,
          [] (const juce::File&, juce::ValueTree& state)
          {
              juce::ValueTree extra ("Extra");
              // maxTrees children, plus the Extra tree itself and the root, exceed the tree count
              // the validator accepts.
              for (int i = 0; i < StateStreamValidator::maxTrees; ++i)
                  extra.appendChild (juce::ValueTree ("a"), nullptr);
              state.appendChild (extra, nullptr);
              return std::shared_ptr<void> (nullptr,
                                            [state, extra] (void*) mutable { state.removeChild (extra, nullptr); });
          },
          "the file would not load", true },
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
            // The old file holds a different first parameter from the one saved next, so a
            // half-done replacement would show in its bytes.
            setFirstParameter (*processor, 0.2f);
            ASSERT_TRUE (manager.savePreset (nullptr, target));
            oldContent = bytesOf (target);
        }

        setFirstParameter (*processor, 0.7f);
        // The stream must exceed 64 bytes, or the 64-byte file-size limit would never cut the
        // write short.
        ASSERT_GT (stateOf (*processor).getSize(), 64u);
        state.setProperty ("Current_Selected_Preset", "Before", nullptr);
        state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
        // The save below passes no file, so this dialog answer supplies target.
        dialogs.saveAnswer = target;

        PropertyRecorder excluded;
        bool saved = true;
        juce::StringArray entriesBefore, entriesAfter;
        {
            // The obstacle lives to the end of this block; both listings are taken inside it, so a
            // blocker such as a folder in the way appears in both.
            const auto obstacle = c.obstruct (target, state);
            entriesBefore = entriesOf (presetFolder());
            state.addListener (&excluded);
            saved = manager.savePreset (&excluded, juce::File());
            state.removeListener (&excluded);
            entriesAfter = entriesOf (presetFolder());
        }

        // A failed save keeps the old name and flag, notifies no listener and neither adds nor
        // removes an entry.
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

        // Exactly one message, naming the full path and the reason, and ending with the statement
        // about any earlier file.
        ASSERT_EQ (dialogs.saveFailures.size(), 1);
        EXPECT_TRUE (dialogs.saveFailures[0].contains (target.getFullPathName())) << dialogs.saveFailures[0];
        EXPECT_TRUE (dialogs.saveFailures[0].contains (c.expectedReason)) << dialogs.saveFailures[0];
        EXPECT_TRUE (dialogs.saveFailures[0].endsWith ("Any earlier file of that name is unchanged."))
            << dialogs.saveFailures[0];

        // With the obstacle gone the same save writes the file.
        if (c.writableOnceTheObstacleGoes)
        {
            // Given target directly, so no dialog is asked; saveFailures staying at one shows this
            // save reported nothing.
            EXPECT_TRUE (manager.savePreset (nullptr, target));
            EXPECT_EQ (bytesOf (target), stateOf (*processor));
            EXPECT_EQ (dialogs.saveFailures.size(), 1);
        }
    }
}

TEST_F (PresetManager, SaveWritesTheNewFileToTheDiskBeforeTheMoveAndTheFolderAfter)
{
    // Run once for a new name and once over an existing file, since the move lands differently in
    // the two.
    for (const auto replacing : { false, true })
    {
        SCOPED_TRACE (replacing ? "replacing a preset" : "a new preset");
        auto processor = makeProcessorAfresh();
        const auto target = presetFolder().getChildFile ("Warm.rcp");

        if (replacing)
            writeBytes (target, textBytes ("the old Warm"));

        setFirstParameter (*processor, 0.6f);

        // What the preset file and the synced file held right after each sync.
        struct Seen
        {
            bool targetExists;
            juce::MemoryBlock target, synced;
        };

        std::vector<Seen> seen;
        bool saved = false;
        std::vector<ScopedFsyncRecord::Sync> syncs;
        {
            // Nothing fails; the callback runs at each sync and snapshots the target and the
            // synced file at that moment.
            const ScopedFsyncRecord record (
                ScopedFsyncRecord::Failing::nothing, 0,
                [&] (const ScopedFsyncRecord::Sync& sync)
                {
                    // For a folder sync the synced content is left empty, as there is no file to
                    // read.
                    seen.push_back ({ target.existsAsFile(), bytesOf (target),
                                      sync.isFolder ? juce::MemoryBlock() : bytesOf (juce::File (sync.path)) });
                });
            saved = processor->getPresetManager().savePreset (nullptr, target);
            // Taken inside the block, while the recorder still holds its list.
            syncs = record.syncs();
        }

        EXPECT_TRUE (saved);
        const auto newContent = stateOf (*processor);
        ASSERT_EQ (bytesOf (target), newContent);
        ASSERT_EQ (syncs.size(), 2u);
        ASSERT_EQ (seen.size(), 2u);

        // First the temporary file beside the preset, complete, while the preset is as it was.
        const juce::File temporary (syncs[0].path);
        EXPECT_FALSE (syncs[0].isFolder);
        EXPECT_EQ (temporary.getParentDirectory(), presetFolder());
        EXPECT_TRUE (temporary.getFileName().startsWith (".saving-")) << temporary.getFileName();
        EXPECT_EQ (syncs[0].result, 0);
        EXPECT_EQ (seen[0].synced, newContent);
        // At the file's sync the target still has its old state: absent for a new preset, the old
        // bytes when replacing.
        EXPECT_EQ (seen[0].targetExists, replacing);
        if (replacing)
        {
            EXPECT_EQ (seen[0].target, textBytes ("the old Warm"));
        }

        // Then the folder, once the new file has taken the preset's name.
        EXPECT_TRUE (syncs[1].isFolder);
        EXPECT_EQ (juce::File (syncs[1].path), presetFolder());
        EXPECT_EQ (syncs[1].result, 0);
        // By the folder sync the target holds the new bytes, so the move came between the two
        // syncs.
        EXPECT_EQ (seen[1].target, newContent);

        EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp", "Warm.rcp"));
    }
}

TEST_F (PresetManager, FolderNotWrittenToTheDiskAfterTheMoveFailsTheSaveUnlessItCannotBe)
{
    struct Case
    {
        const char* name;
        int error;
        bool expectedSaved;
    };

    const Case cases[] {
        { "input/output error", EIO, false },
        { "no room", ENOSPC, false },
        // The file system cannot sync a folder at all.
        { "not supported", EINVAL, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessorAfresh();
        auto& state = stateOfTree (*processor);
        const auto target = presetFolder().getChildFile ("Warm.rcp");
        writeBytes (target, textBytes ("the old Warm"));
        setFirstParameter (*processor, 0.6f);
        state.setProperty ("Current_Selected_Preset", "Before", nullptr);
        state.setProperty ("Preset_Has_Been_Modified", true, nullptr);

        // Starts as the opposite of the expected result, so the check fails if savePreset never
        // assigned it.
        bool saved = ! c.expectedSaved;
        {
            // Only folder syncs fail, with the case's errno; file syncs succeed, so the failure
            // comes after the move.
            const ScopedFsyncRecord failingFolders (ScopedFsyncRecord::Failing::folders, c.error);
            saved = processor->getPresetManager().savePreset (nullptr, target);
        }

        EXPECT_EQ (saved, c.expectedSaved);

        // The move was made either way.
        EXPECT_EQ (nameIn (treeIn (target)), "Warm");
        EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp", "Warm.rcp"));

        // EINVAL means the file system cannot sync folders, so the save stands; other errors
        // report failure even though the file is already replaced.
        if (c.expectedSaved)
        {
            EXPECT_EQ (nameIn (state), "Warm");
            EXPECT_EQ (flagIn (state), juce::var (false));
            EXPECT_EQ (dialogs.saveFailures, juce::StringArray());
        }
        else
        {
            EXPECT_EQ (nameIn (state), "Before");
            EXPECT_EQ (flagIn (state), juce::var (true));
            EXPECT_EQ (dialogs.saveFailures.size(), 1);
            const auto message = dialogs.saveFailures.joinIntoString ("\n");
            EXPECT_TRUE (message.contains (target.getFullPathName())) << message;
            EXPECT_TRUE (message.contains (std::strerror (c.error))) << message;
            EXPECT_TRUE (message.contains ("The new file is in place")) << message;
            // The message must not say the earlier file is unchanged, since it was replaced.
            EXPECT_FALSE (message.contains ("unchanged")) << message;
        }
    }
}

TEST_F (PresetManager, NameAsLongAsTheFileSystemAllowsIsSavedListedAndKeptOnAFailedReplace)
{
    auto processor = makeProcessor();
    auto& manager = processor->getPresetManager();
    // 251 bytes, 83 three-byte characters and "aa"; with ".rcp" the file name is 255 bytes.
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
        // The 64-byte limit makes the replacement fail part-way through.
        const FileSizeLimit limit (64);
        EXPECT_FALSE (manager.savePreset (nullptr, target));
    }

    EXPECT_EQ (bytesOf (target), oldContent);
    EXPECT_EQ (entriesOf (presetFolder()), juce::StringArray ("Default.rcp", target.getFileName()));

    // A box built afresh from the manager must list the file and show its full name selected.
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
    // Renamed on disk, so the name after loading can only come from inside the file.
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
    // Captured once and compared after each case, as the same processor serves both.
    const auto before = stateOf (*processor);
    const auto parameterBefore = firstParameter (*processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case overwrites the same file.
        const auto file = presetFolder().getChildFile ("Broken.rcp");
        writeBytes (file, c.content);

        processor->getPresetManager().loadPreset (file, nullptr);

        EXPECT_EQ (stateOf (*processor), before);
        EXPECT_EQ (firstParameter (*processor), parameterBefore);
    }
}

TEST_F (PresetManager, OnlyARegularFileIsOpenedForReadingAndALinkToOneLoads)
{
    auto processor = makeProcessor();
    auto& manager = processor->getPresetManager();

    // A preset outside the preset folder for a link to point at.
    const auto stored = documentsFolder().getChildFile ("Elsewhere/Stored.rcp");
    // The preset lies outside the preset folder, so a load through a link has to follow it there.
    ASSERT_TRUE (stored.getParentDirectory().createDirectory().wasOk());
    setFirstParameter (*processor, 0.8f);
    ASSERT_TRUE (manager.savePreset (nullptr, stored));
    const auto storedParameter = firstParameter (*processor);

    struct Case
    {
        const char* name;
        std::function<void (const std::filesystem::path&)> make;
        const char* expectedName;
    };

    const Case cases[] {
        { "named pipe", [] (const std::filesystem::path& p) { ASSERT_EQ (::mkfifo (p.c_str(), 0644), 0); }, "Current" },
        { "link to an endless device",
          [] (const std::filesystem::path& p) { std::filesystem::create_symlink ("/dev/zero", p); }, "Current" },
        { "folder", [] (const std::filesystem::path& p) { std::filesystem::create_directory (p); }, "Current" },
        { "link to a preset",
          [&] (const std::filesystem::path& p)
          { std::filesystem::create_symlink (stored.getFullPathName().toStdString(), p); },
          "Stored" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = presetFolder().getChildFile ("x.rcp");
        const std::filesystem::path path (file.getFullPathName().toStdString());
        // Clears whatever the previous case left at the same path, a folder included.
        std::filesystem::remove_all (path);
        c.make (path);

        setFirstParameter (*processor, 0.3f);
        stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Current", nullptr);
        const auto before = stateOf (*processor);

        bool returned = false;
        std::uint64_t bytesRead = 0;
        {
            // 1 GiB beyond current mappings bounds a load that keeps reading /dev/zero.
            const AddressSpaceLimit memoryGuard ((rlim_t) 1 << 30);
            const auto readBefore = bytesReadByThisThread();
            // Under the watchdog, a load waiting for a pipe writer is released and counted as a
            // failure instead of hanging the run.
            returned = returnsWithoutAWriter (file, [&] { manager.loadPreset (file, nullptr); });
            bytesRead = bytesReadByThisThread() - readBefore;
        }

        EXPECT_TRUE (returned) << "the load waited for a writer";
        EXPECT_EQ (nameIn (stateOfTree (*processor)), juce::String (c.expectedName));

        // At most the linked preset, and the count itself.
        EXPECT_LE (bytesRead, (std::uint64_t) stored.getSize() + 4096);

        // The link case must bring the stored preset's parameter; every other case must leave the
        // whole state byte for byte.
        if (juce::String (c.expectedName) == "Current")
        {
            EXPECT_EQ (stateOf (*processor), before);
        }
        else
        {
            EXPECT_EQ (firstParameter (*processor), storedParameter);
        }
    }

    EXPECT_EQ (dialogs.loadQuestions, 0);
}

TEST_F (PresetManager, FileLongerThanAStateMayBeIsRefusedAndNotReadPastTheLimit)
{
    auto processor = makeProcessor();
    auto& manager = processor->getPresetManager();

    // A valid preset named "Big", padded with zeros, which the state reader leaves after the tree.
    const auto big = presetFolder().getChildFile ("Big.rcp");
    // Saved from the current state, so the file starts as a valid preset named Big.
    manager.savePreset (nullptr, big);
    const auto presetSize = (std::uintmax_t) big.getSize();
    const auto limit = (std::uintmax_t) StateStreamValidator::maxStreamBytes;

    struct Case
    {
        const char* name;
        std::uintmax_t size;
        const char* expectedName;
    };

    // The cases run in order on one file, resizing it each time. With preset size P: P and the
    // limit load, while limit + 1 and beyond are refused; 2^32 + P reduced to 32 bits is P.
    const Case cases[] {
        { "the preset alone loads", presetSize, "Big" },
        { "padded to exactly the limit, loads", limit, "Big" },
        { "one byte over the limit", limit + 1, "Current" },
        { "50 MB over the limit", limit + 50 * 1024 * 1024, "Current" },
        // Its size wraps to exactly the preset's own length in an int, so a file handed over with
        // a cut-down count would load.
        { "padded past the int range", ((std::uintmax_t) 1 << 32) + presetSize, "Current" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Current", nullptr);

        // Sparse: the padding takes no disk space.
        std::filesystem::resize_file (big.getFullPathName().toStdString(), c.size);
        // Confirms the resize before the load.
        ASSERT_EQ ((std::uintmax_t) big.getSize(), c.size);

        // Counts this thread's reads across the load alone, to show an oversized file is not read
        // to its end.
        const auto readBefore = bytesReadByThisThread();
        manager.loadPreset (big, nullptr);
        const auto bytesRead = bytesReadByThisThread() - readBefore;

        EXPECT_EQ (nameIn (stateOfTree (*processor)), juce::String (c.expectedName));

        // Room for reading the count itself.
        EXPECT_LE (bytesRead, limit + 1 + 4096);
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
        // Sets the scanned list directly, so index 0 is A and index 1 is B whatever a folder scan
        // would give.
        manager.presetFiles = { a, b };

        // Deleted after the list is set, so index 0 names a file that no longer exists.
        if (c.deleteFirstFile)
            a.deleteFile();

        dialogs.loadAnswer = c.dialogAnswer != nullptr ? presetFolder().getChildFile (c.dialogAnswer) : juce::File();
        stateOfTree (*processor).setProperty ("Current_Selected_Preset", "Current", nullptr);

        // Per the table: -1 does nothing, a listed file loads unasked, and an index below -1, past
        // the end or naming a vanished file opens the dialog once.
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

        // Files with text content occupy the lower names, so the suggestion has to skip them.
        for (const auto& name : c.existing)
            writeBytes (presetFolder().getChildFile (name), textBytes ("x"));

        // With no file given the save asks through the dialog, which records the suggestion it was
        // offered.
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

    // "Warm" gets ".rcp"; so does "Warm.v2", as ".v2" is not the preset extension; "Sub/Deep" is
    // saved inside Sub and named by its last part.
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
        // Sub exists for the case that saves into it.
        presetFolder().getChildFile ("Sub").createDirectory();
        dialogs.saveAnswer = presetFolder().getChildFile (c.typed);

        EXPECT_TRUE (processor->getPresetManager().savePreset (nullptr, juce::File()));

        const auto written = presetFolder().getChildFile (c.expectedFile);
        EXPECT_EQ (bytesOf (written), stateOf (*processor));
        EXPECT_EQ (nameIn (stateOfTree (*processor)), c.expectedName);
        EXPECT_EQ (nameIn (treeIn (written)), c.expectedName);
        // The typed path exists only where it is the written file; when the extension was added,
        // nothing was left under the typed name.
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

    // Refused rather than writing Warm.rcp, since the question answered concerned a name without
    // the extension.
    EXPECT_FALSE (processor->getPresetManager().savePreset (nullptr, juce::File()));

    EXPECT_EQ (bytesOf (existing), textBytes ("the user's Warm"));
    EXPECT_EQ (entriesOf (presetFolder()), entriesBefore);
    EXPECT_EQ (nameIn (state), "Other");
    EXPECT_EQ (flagIn (state), juce::var (true));
    ASSERT_EQ (dialogs.saveFailures.size(), 1);
    // The message names the preset that would have been replaced.
    EXPECT_TRUE (dialogs.saveFailures[0].contains (existing.getFullPathName())) << dialogs.saveFailures[0];
}

TEST_F (PresetManager, FolderChosenInTheDialogIsRefusedAndNothingIsWritten)
{
    struct Case
    {
        const char* name;
        juce::String answer; // a path below the preset folder
    };

    // Each answer is appended to the preset folder's path; none of them gives a file name that
    // could be written.
    const Case cases[] {
        { "the preset folder itself", "" }, { "an empty name", "/" },
        { "the name \".\"", "/." },         { "the name \"..\"", "/.." },
        { "a sub-folder", "/Sub" },         { "the name \"..\" in a folder that is not there", "/Gone/.." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessorAfresh();
        auto& state = stateOfTree (*processor);
        ASSERT_TRUE (presetFolder().getChildFile ("Sub").createDirectory().wasOk());
        state.setProperty ("Current_Selected_Preset", "Before", nullptr);
        state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
        // Everything below the documents folder, compared after the save to show nothing there was
        // created, removed or changed.
        const auto everythingBefore = FolderContents::everythingBelow (documentsFolder());

        const juce::File answer (presetFolder().getFullPathName() + c.answer);
        dialogs.saveAnswer = answer;

        EXPECT_FALSE (processor->getPresetManager().savePreset (nullptr, juce::File()));

        EXPECT_EQ (FolderContents::everythingBelow (documentsFolder()), everythingBefore);
        EXPECT_EQ (nameIn (state), "Before");
        EXPECT_EQ (flagIn (state), juce::var (true));
        EXPECT_EQ (dialogs.saveFailures.size(), 1);
        const auto message = dialogs.saveFailures.joinIntoString ("\n");
        EXPECT_TRUE (message.contains (answer.getFullPathName())) << message;
        EXPECT_TRUE (message.contains ("not a file name")) << message;
    }
}

TEST_F (PresetManager, CancelledSaveDialogChangesNothing)
{
    auto processor = makeProcessor();
    auto& state = stateOfTree (*processor);
    state.setProperty ("Current_Selected_Preset", "Warm", nullptr);
    state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    const auto filesBefore = entriesOf (presetFolder());
    const auto defaultBefore = bytesOf (presetFolder().getChildFile ("Default.rcp"));

    // No listener is left out here, so the recorder would hear any property the save set.
    PropertyRecorder recorder;
    state.addListener (&recorder);
    // With no file given the save asks through the dialog, counted once, and must change nothing
    // when no file comes back.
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
    // A file where the preset folder's parent belongs, so the folder cannot be made below it.
    writeBytes (blocker, textBytes ("not a folder"));

    // Construction goes on without a folder, and the state still takes the name Default.
    auto processor = makeProcessor();

    EXPECT_FALSE (presetFolder().exists());
    EXPECT_EQ (bytesOf (blocker), textBytes ("not a folder"));
    EXPECT_EQ (nameIn (stateOfTree (*processor)), "Default");
    EXPECT_EQ (flagIn (stateOfTree (*processor)), juce::var (false));

    // With no folder the box lists nothing, yet shows Default as its text.
    PresetBox box (processor->getPresetManager());
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getText(), "Default");
}
