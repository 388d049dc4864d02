#pragma once

#include "engine/audio_buffer.h"
#include "engine/io/decoded_block.h"

#include <string>

// FLAC and Ogg through libsndfile, an Ogg chain link by link as the page walk
// finds its links, each Opus link through libopusfile; decoderName is the
// format word of the error message ("FLAC" or "OGG").
AudioBuffer DecodeWithSndfile(const std::wstring& path, const std::string& decoderName);

// The same decode handed to `block` as it goes, never whole in memory; fails
// as DecodeWithSndfile fails.
void DecodeWithSndfileInBlocks(const std::wstring& path, const std::string& decoderName,
                               const DecodedBlock& block);
