#pragma once

// The values that bad-input tests feed to everything that takes a number.

#include <limits>

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr int kLargestInt = std::numeric_limits<int>::max();
