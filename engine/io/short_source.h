#pragma once

#include "engine/audio_buffer.h"

#include <string>

// How much of a track whose reader found less audio than its file's header
// declares was read, "read 15.0 s of 30.0 s"; empty for a whole track and for
// one whose format states no length.
std::string ShortSourceReadText(const AudioBuffer& track);
