#pragma once

#include <juce_core/juce_core.h>

// What a folder holds, for tests that show a step wrote nothing it should not have.
namespace FolderContents
{
    // Every file and folder below folder, hidden ones too, as sorted paths relative to it.
    inline juce::StringArray everythingBelow (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getRelativePathFrom (folder));
        paths.sort (false);
        return paths;
    }
} // namespace FolderContents
