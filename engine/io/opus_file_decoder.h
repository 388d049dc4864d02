#pragma once

#include "engine/audio_buffer.h"
#include "engine/io/decoded_block.h"
#include "engine/io/ogg_links.h"

#include <string>

// An Ogg file whose every link the page walk found is an Opus stream, decoded
// through libopusfile, the format's reference reader, at 48 kHz: frame for
// frame what it decodes, a hole it reports noted where it falls, a file cut
// short (its last stream lacks its end flag, or decodes short of its stated
// length) said to be cut.
//
// Returns false, having handed nothing out and left `track` as it was, when
// libopusfile does not read the file or decodes no audio from it: the caller
// reads it as it reads any other Ogg. Otherwise the audio went to `sink` when
// given, else to `track`. Throws the reader's error (MakeReadError with
// `decoderName`) for a stream that is neither mono nor stereo, or a chain whose
// streams change their channel count.
bool DecodeOggOpus(const std::wstring& path, const std::string& decoderName, const OggLinks& chain,
                   const DecodedBlock* sink, AudioBuffer& track);
