#pragma once

#include "engine/audio_buffer.h"
#include "engine/io/decoded_block.h"

#include <string>

// MP3 through libmpg123, decoded to 32-bit float.
AudioBuffer DecodeMp3File(const std::wstring& path);

// The same decode handed to `block` as it goes, never whole in memory; fails
// as DecodeMp3File fails. A cut file is not told apart here.
void DecodeMp3FileInBlocks(const std::wstring& path, const DecodedBlock& block);
