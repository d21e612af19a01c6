#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// Installed as JUCE's logger for the whole test run: every JUCE assertion is recorded here,
// and a listener fails the test in which it fired.
class AssertionLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override;

    juce::StringArray takeAssertions();

    // Assertions a test expects (for example from a framework wrapper); cleared by take.
    int countMatching (const juce::String& fragment);

    static AssertionLogger& instance();

private:
    std::mutex lock;
    juce::StringArray assertions;
};
