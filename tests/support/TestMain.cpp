#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/AssertionLogger.h"
#include "support/TemporaryHome.h"

#if defined(ROVUROD3_SANITIZED)
#include <dlfcn.h>
#endif

namespace
{
    // Fails the running test when a JUCE assertion fired during it.
    class AssertionListener : public testing::EmptyTestEventListener
    {
        void OnTestStart (const testing::TestInfo&) override { AssertionLogger::instance().takeAssertions(); }

        void OnTestEnd (const testing::TestInfo&) override
        {
            for (const auto& a : AssertionLogger::instance().takeAssertions())
                ADD_FAILURE() << a;
        }
    };
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

#if defined(ROVUROD3_SANITIZED)
    // JUCE unloads libX11 when its window system shuts down, and what libX11 holds in its globals
    // (the locale data that a window title loads) would then show as leaks: it stays loaded.
    dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE);
#endif

    // Every test program runs with HOME in a fresh temporary folder, removed at exit.
    TemporaryHome home;

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Logger::setCurrentLogger (&AssertionLogger::instance());
    testing::UnitTest::GetInstance()->listeners().Append (new AssertionListener());

    const auto result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
