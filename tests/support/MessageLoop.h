#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <type_traits>

// No test waits a fixed time for something to happen on the message thread: it runs the loop
// until what it expects has happened, delivers exactly the messages posted so far, or fires a
// timer itself. So a busy machine makes a test slower, never different.
namespace MessageLoop
{
    // Runs the message loop until the condition holds. False only if it still does not hold after
    // a minute, which no working build comes near.
    bool runUntil (const std::function<bool()>& condition);

    // Runs the message loop until every message posted before this call has been delivered.
    void deliverPendingMessages();

    // Calls the owner's timer callback at once, as the framework's timer thread would when due.
    // The C-style cast also reaches a timer that is a private base of its owner.
    template<typename TimerOwner>
    void fireTimer (TimerOwner& owner)
    {
        static_assert (std::is_base_of_v<juce::Timer, TimerOwner>);
        ((juce::Timer&) owner).timerCallback();
    }
} // namespace MessageLoop
