#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/AssertionLogger.h"
#include "support/TemporaryHome.h"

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

    // Every test program runs with HOME in a fresh temporary folder, removed at exit.
    TemporaryHome home;

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Logger::setCurrentLogger (&AssertionLogger::instance());
    testing::UnitTest::GetInstance()->listeners().Append (new AssertionListener());

    const auto result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
