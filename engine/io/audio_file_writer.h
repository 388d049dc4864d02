#pragma once

#include "engine/audio_buffer.h"
#include "engine/io/audio_write_options.h"

#include <string>

// Writes the buffer (two channels at its sampleRate) to path, replacing an
// existing file only once everything was written: a failure throws
// std::runtime_error and leaves whatever was there before untouched. When the
// new file is in place but its folder could not be flushed, UnconfirmedWrite
// (engine/io/io_error.h) says so.
void WriteAudioFile(const std::wstring& path, const AudioBuffer& buffer,
                    const AudioWriteOptions& options);

// The full scale of the PCM codes WriteAudioFile makes of path with these
// options (kPcm16FullScale or kPcm24FullScale), or 0 for a lossy file.
double WrittenPcmFullScale(const std::wstring& path, const AudioWriteOptions& options);
