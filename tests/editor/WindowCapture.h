#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the X server shows in a window: 0xRRGGBB per pixel, row by row. Empty when there is no
// display, no X library or the window cannot be read; error then says why.
struct WindowPixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::string error;
};

WindowPixels captureWindow (unsigned long windowId, int width, int height);

// Sends the window a client message that means nothing to it, from a connection of the test's
// own, so that bytes arrive on the connection of the process that made the window. False when
// there is no display or X library.
bool sendMeaninglessMessage (unsigned long windowId);
