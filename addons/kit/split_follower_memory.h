#pragma once

#include <array>

// What a dynamic tone add-on carries from frame to frame and from one call to
// the next: the one-pole low-pass that splits each channel at its corner and
// the level it follows.
struct SplitFollowerMemory
{
    std::array<double, 2> lowPass{}; // left, right
    double envelope = 0.0;
};
