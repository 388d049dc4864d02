#pragma once

#include "engine/audio_buffer.h"

#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// `audio` as libsndfile writes it in Ogg, with `codec` (SF_FORMAT_VORBIS or
// SF_FORMAT_OPUS), at its rate: the bytes of the file written at `path`, none
// when libsndfile cannot write it. Our own writer makes Vorbis only, and
// libsndfile's Opus states the rate it was given as the source's.
inline std::string SndfileOggBytes(const std::filesystem::path& path, const AudioBuffer& audio,
                                   int codec)
{
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | codec;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        return {};
    }
    sf_writef_double(file, audio.samples.data(), static_cast<sf_count_t>(audio.FrameCount()));
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
