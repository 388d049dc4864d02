#pragma once

#include <functional>
#include <span>

// A run of decoded audio handed over as it is decoded: interleaved stereo
// doubles (a mono source duplicated to both channels) at the stream's rate.
using DecodedBlock = std::function<void(int sampleRate, std::span<const double> stereo)>;
