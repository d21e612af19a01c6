/*
 * Keeps each logged message containing the JUCE assertion marker in a mutex-guarded list, and
 * still echoes every message to standard error. Tests drain the list with takeAssertions or count
 * matches in it.
 */
#include "support/AssertionLogger.h"

#include <iostream>

void AssertionLogger::logMessage (const juce::String& message)
{
    std::cerr << message << std::endl;

    if (message.contains ("JUCE Assertion failure"))
    {
        const std::lock_guard<std::mutex> guard (lock);
        assertions.add (message);
    }
}

juce::StringArray AssertionLogger::takeAssertions()
{
    const std::lock_guard<std::mutex> guard (lock);
    auto result = assertions;
    assertions.clear();
    return result;
}

int AssertionLogger::countMatching (const juce::String& fragment)
{
    const std::lock_guard<std::mutex> guard (lock);
    int n = 0;
    for (const auto& a : assertions)
        if (a.contains (fragment))
            ++n;
    return n;
}

AssertionLogger& AssertionLogger::instance()
{
    // A function-local static, so one logger is built on first use and shared by every caller.
    static AssertionLogger logger;
    return logger;
}
