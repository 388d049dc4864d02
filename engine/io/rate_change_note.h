#pragma once

#include "engine/audio_buffer.h"

#include <string>

// The warning shown when a track whose file changes its sample rate part-way
// is imported: "The file changes its sample rate part-way (from 44100 Hz to
// 22050 Hz); the later parts were converted to 44100 Hz." Empty for a track
// read at one rate.
std::string RateChangeImportText(const AudioBuffer& track);
