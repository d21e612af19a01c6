#pragma once

#include <juce_core/juce_core.h>

// A fixed set of renders through the processor, written to a folder as raw bytes (one file per
// render: every output sample and, after each block, the two published output levels), so that a
// change meant to keep the output as it was can be checked by hashing the files before and after.
// The renders cover every oversampling choice, the drive before and after the filters, both curves,
// stages switched on and off between blocks, gain ramps, mono and stereo, a non-finite input, a
// bypassed and a powered-off block, and random block sizes including larger-than-prepared ones.

constexpr const char* fixedRenderFlag = "--render-to";

// Writes the renders into the folder (created if missing); returns 0, or 1 if a file could not
// be written.
int runFixedRenders (const juce::File& folder);
