#include "support/MessageLoop.h"

#include <atomic>
#include <memory>

bool MessageLoop::runUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000u;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void MessageLoop::deliverPendingMessages()
{
    // Posted messages are delivered in order, so once this one has arrived all earlier ones have.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    runUntil ([&] { return delivered->load(); });
}
