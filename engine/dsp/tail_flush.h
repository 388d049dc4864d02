#pragma once

#include <cstddef>

// A filter memory decaying in silence would sink into the subnormal numbers,
// where every step costs a hundred times more on x86. The engine's recursive
// filters clear a memory once it falls under this level, far below any
// loudness gate and the rounding of a gain near 1, and test it only every few
// frames to keep the test out of the recursion: a tail takes thousands of
// frames to get from here to the subnormal range.
constexpr double kTailFlushLevel = 1e-30;
constexpr std::size_t kTailCheckFrames = 64;
