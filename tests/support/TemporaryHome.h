#pragma once

#include <string>

// Points HOME (and the XDG folders JUCE reads) at a new temporary folder for its lifetime,
// so that nothing a test writes lands in the real home folder. Restores and removes on exit.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    const std::string& path() const noexcept { return folder; }

private:
    std::string folder;
    std::string previousHome;
    bool hadHome = false;
};
