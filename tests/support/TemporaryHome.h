#pragma once

#include <optional>
#include <string>

// Points HOME (and the XDG folders JUCE reads) at a new temporary folder for its lifetime, and
// TMPDIR at a folder inside it, so that nothing a test or a tool it starts writes lands in the
// real home folder or stays behind in the machine's temporary folder. Restores and removes on exit.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    const std::string& path() const noexcept { return folder; }

private:
    std::string folder;
    std::optional<std::string> previousHome, previousTemporaryFolder;
};
