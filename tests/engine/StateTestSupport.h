#pragma once

// A state worth saving and restoring for the state tests: every parameter away from its default.

#include "engine/GuipluginAudioProcessor.h"
#include "support/TestHost.h"

namespace StateTest
{
    struct Setting
    {
        const char* id;
        float value;
    };

    // Every parameter away from its default.
    inline const Setting changed[] {
        { "knob13", -6.5f },
        { "knob14", 3.2f },
        { "knob15", 42.5f },
        { "knob1", 120.0f },
        { "knob2", 640.0f },
        { "knob3", 4200.0f },
        { "knob4", 12000.0f },
        { "knob5", -4.0f },
        { "knob6", 7.5f },
        { "knob7", -9.9f },
        { "knob8", 2.2f },
        { "knob9", 1.234f },
        { "knob10", 0.5f },
        { "knob11", 1.999f },
        { "knob12", 77.0f },
        { "knob16", 1.73f },
        { "poweR power", 0.0f },
        { "driveType power", 1.0f },
        { "prePost power", 0.0f },
        { "dswitcH power", 1.0f },
        { "lcutswitcH power", 1.0f },
        { "lswitcH power", 0.0f },
        { "mswitcH power", 0.0f },
        { "hswitcH power", 0.0f },
        { "aswitcH power", 0.0f },
        { "os", 3.0f },
    };

    // Every parameter changed, and the values in the tree at once: the framework copies them into
    // the tree on its timer, copyState does it at once.
    inline void applyChanged (TestHost& host)
    {
        for (const auto& s : changed)
            host.setParameter (s.id, s.value);

        host.processor().getValueTreeState().copyState();
    }
} // namespace StateTest
