#pragma once

#include "engine/audio_buffer.h"
#include "engine/loudness/delivery_levels.h"

#include <cstddef>
#include <functional>
#include <string>

// The levels of an exported file as it lies on the disk, measured a block at a
// time, never whole in memory. progress gets the share done; what it throws
// ends the measurement.
using CheckProgress = std::function<void(double fraction)>;

// A PCM file, measured from the very codes its writer made of `written` (the
// buffer it was written from, at pcmFullScale) without reading it back.
DeliveryLevels MeasurePcmAsWritten(const AudioBuffer& written, double pcmFullScale,
                                   const CheckProgress& progress);

// A lossy file, decoded as it is measured; expectedFrames (what was encoded)
// only paces the progress. A file that cannot be decoded throws the reader's
// error.
DeliveryLevels MeasureDecodedFile(const std::wstring& path, std::size_t expectedFrames,
                                  const CheckProgress& progress);
