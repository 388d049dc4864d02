#pragma once

#include <cstdint>
#include <string>

// The sample rates a file may state. Anything outside is a damaged or hostile
// header: read at its word, five seconds of audio would last hours, or no time.
inline constexpr int64_t kMinSourceRateHz = 1000;
inline constexpr int64_t kMaxSourceRateHz = 768000;

bool IsSupportedSourceRate(int64_t rateHz);

// A stated rate and the supported range, for a reader's refusal of it:
// "1 Hz (1000 to 768000 Hz is supported)".
std::string SourceRateRangeText(int64_t rateHz);
