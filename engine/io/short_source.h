#pragma once

#include "engine/audio_buffer.h"

#include <string>

// How much of a track whose reader found less audio than its file's header
// declares was read, "read 15.0 s of 30.0 s", or, for a stream that states no
// length and lacks its end, "read 14.8 s; the file does not state how long the
// track was"; empty for a whole track.
std::string ShortSourceReadText(const AudioBuffer& track);

// The warning shown when such a track is imported, without the advice that
// follows it: "The file ended before its header says it should: read 15.0 s
// of 30.0 s.", after "Part of the file is damaged at 14.1 s: at least 3.2 s
// could not be read." when audio is missing inside the file ("some audio"
// where the file shows no figure). Empty for a whole, undamaged track.
std::string ShortSourceImportText(const AudioBuffer& track);
