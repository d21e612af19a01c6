#include "presets/ProcessorPresetManager.h"

#include "engine/StateStreamValidator.h"
#include "presets/PresetBox.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace
{
    // Fills content with the bytes of file when it is a regular file (or a link to one) of at
    // most maxBytes. Anything else (a named pipe, a device, a folder, a longer file, a read
    // error) gives false. No more than maxBytes + 1 bytes are read, whatever length the file
    // reports: a file can grow, and those in /proc report 0.
    bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content)
    {
        const auto numBytesToTry = maxBytes + 1;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever. The type is
        // checked on the open descriptor, so the file cannot be swapped after the check.
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd == -1)
            return false;

        const juce::ScopeGuard closeFile { [fd] { ::close (fd); } };

        struct stat info;

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        // The reported length only sizes the first buffer.
        const auto reportedLength = info.st_size > 0 ? (size_t) info.st_size : size_t (0);
        content.setSize (std::min (numBytesToTry, std::max (reportedLength + 1, size_t (4096))));
        size_t numRead = 0;

        for (;;)
        {
            if (numRead == content.getSize())
            {
                if (numRead == numBytesToTry)
                    break;

                content.setSize (std::min (numBytesToTry, numRead * 2));
            }

            const auto result =
                ::read (fd, static_cast<char*> (content.getData()) + numRead, content.getSize() - numRead);

            if (result == 0)
                break;

            if (result < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            numRead += (size_t) result;
        }

        content.setSize (numRead);
        return numRead <= maxBytes;
#else
        // Named pipes do not live among files here; the type is checked by name before opening.
        std::error_code error;

        if (! std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toRawUTF8()), error))
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        content.reset();
        in.readIntoMemoryBlock (content, (juce::pointer_sized_int) numBytesToTry);
        return in.getStatus().wasOk() && content.getSize() <= maxBytes;
#endif
    }

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Puts folder's entries on the disk, so that a file just renamed into it survives a power
    // cut. A file system that cannot sync a folder says EINVAL; nothing more can be done there,
    // so that is no failure.
    juce::Result syncFolder (const juce::File& folder)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd == -1)
            return juce::Result::fail ("The folder could not be opened to write it to disk: "
                                       + juce::String (std::strerror (errno)));

        const auto synced = ::fsync (fd) == 0;
        const auto error = errno;
        ::close (fd);

        if (! synced && error != EINVAL)
            return juce::Result::fail ("The folder could not be written to disk: "
                                       + juce::String (std::strerror (error)));

        return juce::Result::ok();
    }
#endif
}

juce::Result replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& data, bool& targetReplaced)
{
    targetReplaced = false;

    if (target.isDirectory())
        return juce::Result::fail ("A folder of that name is in the way.");

    // A short name of its own: a name made from the target's would be longer than the file
    // system allows where the target's own name just fits. Hidden and without the preset
    // extension, so that a leftover is never listed; random, so that two saves never share it.
    const auto temporary = target.getParentDirectory().getNonexistentChildFile (
        ".saving-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false);
    const juce::TemporaryFile replacement (target, temporary);

    {
        juce::FileOutputStream out (temporary, 16384);

        if (! out.openedOk())
            return out.getStatus();

        out.write (data.getData(), data.getSize());

        // The framework's flush also syncs the file to the disk (fsync on Linux and macOS,
        // FlushFileBuffers on Windows) and puts a failure in the status, checked here: the
        // content must be on the disk before the rename makes it the preset, or a power cut
        // could leave an empty preset.
        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    // A short write leaves the stream's status untouched, so the size is the proof.
    const auto writtenSize = temporary.getSize();

    if (writtenSize != (juce::int64) data.getSize())
        return juce::Result::fail ("Only " + juce::String (writtenSize) + " of " + juce::String (data.getSize())
                                   + " bytes could be written; the disk may be full.");

    // One atomic rename that says why it failed (the framework's move retries and says nothing).
    std::error_code error;
    std::filesystem::rename (std::filesystem::u8path (temporary.getFullPathName().toRawUTF8()),
                             std::filesystem::u8path (target.getFullPathName().toRawUTF8()), error);

    if (error)
        return juce::Result::fail (juce::String (error.message()));

    targetReplaced = true;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Until the folder is on the disk too, a power cut can still lose the rename.
    return syncFolder (target.getParentDirectory());
#else
    return juce::Result::ok();
#endif
}

juce::File withPresetExtension (const juce::File& chosen, const juce::String& extension)
{
    if (chosen.hasFileExtension (extension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

//==============================================================================
ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& valueTreeStateToUse,
                                                const juce::File& presetDirectoryToUse,
                                                const juce::String& fileExtensionToUse,
                                                std::function<bool (const juce::MemoryBlock&)> stateLoadsToUse) :
    processor (processorToUse),
    valueTreeState (valueTreeStateToUse),
    presetDirectory (presetDirectoryToUse),
    fileExtension (fileExtensionToUse),
    stateLoads (std::move (stateLoadsToUse))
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

    showSaveFailure = [] (const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved", message); };

    if (! presetDirectory.exists())
        presetDirectory.createDirectory();

    valueTreeState.state.setProperty (currentPresetId, "Default", nullptr);
    valueTreeState.state.setProperty (presetModifiedId, false, nullptr);

    const auto defaultPreset = presetDirectory.getChildFile ("Default" + fileExtension);

    // Nobody asked for this save, and a host may be scanning without a screen: a failure
    // stays silent, and the plug-in runs without presets.
    if (! defaultPreset.existsAsFile())
    {
        bool replaced = false;
        writePreset (nullptr, defaultPreset, replaced);
    }
}

bool ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    auto target = file;

    if (target == juce::File())
    {
        const auto chosen =
            chooseSaveTarget (presetDirectory.getNonexistentChildFile ("New Preset", fileExtension, true));

        // Cancelled: the name, the flag and every file stay as they were.
        if (chosen == juce::File())
            return false;

        // Not every platform's dialog adds the extension, and a file without it is never listed.
        target = withPresetExtension (chosen, fileExtension);

        // A folder, or a name that is empty, "." or ".." (juce::File keeps the last two in the
        // path), names no preset: with the extension added it would be a file beside that folder
        // or a hidden one. A folder that has the extension already is refused when written.
        const auto chosenName = chosen.getFileName();

        if (target != chosen
            && (chosen.isDirectory() || chosenName.isEmpty() || chosenName == "." || chosenName == ".."))
        {
            reportSaveFailure (chosen, "A folder was chosen, not a file name. Type a name for the preset.", false);
            return false;
        }

        // The dialog asked about replacing the name as typed, not this file: it is kept.
        if (target != chosen && target.exists())
        {
            showSaveFailure ("A preset named \"" + target.getFileNameWithoutExtension() + "\" already exists:\n"
                             + target.getFullPathName()
                             + "\n\nIt was left unchanged. To replace it, choose that file in the save dialog.");
            return false;
        }
    }

    bool replaced = false;
    const auto written = writePreset (listenerToExclude, target, replaced);

    if (written.failed())
        reportSaveFailure (target, written.getErrorMessage(), replaced);

    return written.wasOk();
}

void ProcessorPresetManager::reportSaveFailure (const juce::File& target, const juce::String& reason,
                                                bool targetReplaced)
{
    showSaveFailure ("The preset \"" + target.getFileNameWithoutExtension() + "\" could not be saved to\n"
                     + target.getFullPathName() + "\n\n" + reason + "\n\n"
                     + (targetReplaced ? "The new file is in place, but it may not be on the disk yet: a power cut "
                                         "could still lose it."
                                       : "Any earlier file of that name is unchanged."));
}

juce::Result ProcessorPresetManager::writePreset (juce::ValueTree::Listener* listenerToExclude,
                                                  const juce::File& target, bool& targetReplaced)
{
    // Values changed since the tree's last refresh go into it now: the modified mark that
    // they raise in the box must come before the save clears it, not inside the saved file.
    valueTreeState.copyState();

    const auto previousName = valueTreeState.state.getProperty (currentPresetId);
    const auto previousModified = valueTreeState.state.getProperty (presetModifiedId);

    setPresetProperties (listenerToExclude, target.getFileNameWithoutExtension(), false);

    // Taken after the properties, so the file carries its own name and a clear flag.
    juce::MemoryBlock content;
    processor.getStateInformation (content);

    // The old file is replaced only by complete new content that loads again; on failure it
    // stays, and so does the name of the preset that is current.
    targetReplaced = false;
    const auto written = stateLoads (content)
                             ? replaceFileAtomically (target, content, targetReplaced)
                             : juce::Result::fail ("The plug-in's state holds more than a preset can hold, so the "
                                                   "file would not load.");

    if (written.failed())
        setPresetProperties (listenerToExclude, previousName, previousModified);

    return written;
}

void ProcessorPresetManager::setPresetProperties (juce::ValueTree::Listener* listenerToExclude, const juce::var& name,
                                                  const juce::var& modified)
{
    auto& state = valueTreeState.state;

    if (listenerToExclude != nullptr)
    {
        state.setPropertyExcludingListener (listenerToExclude, currentPresetId, name, nullptr);
        state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, modified, nullptr);
    }
    else
    {
        state.setProperty (currentPresetId, name, nullptr);
        state.setProperty (presetModifiedId, modified, nullptr);
    }
}

juce::NamedValueSet ProcessorPresetManager::largestProperties()
{
    juce::NamedValueSet properties;
    properties.set (currentPresetProperty, juce::String::repeatedString ("x", longestNameBytes));
    properties.set (presetModifiedProperty, true);
    return properties;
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

    // The processor refuses a longer state, so a longer file is not read past that point.
    static_assert (StateStreamValidator::maxStreamBytes <= (size_t) std::numeric_limits<int>::max(),
                   "the state interface counts bytes in an int");
    juce::MemoryBlock content;

    if (! readRegularFile (file, StateStreamValidator::maxStreamBytes, content))
        return;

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
