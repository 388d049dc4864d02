#include "engine/io/sndfile_stream_setup.h"

#include "engine/io/pcm_sample.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr int kOpusDecodeRateHz = 48000;

// The most frames a byte of each codec holds in music as its encoders write
// it at their lowest rates; a denser stream (a long silence, say) only grows
// its buffer as it decodes, as it would with no count.
sf_count_t MostFramesPerByte(const SF_INFO& info)
{
    constexpr sf_count_t kFlacFramesPerByte = 16; // 1/64 of 16-bit stereo PCM
    constexpr sf_count_t kVorbisFramesPerByte = 32;
    constexpr sf_count_t kOpusFramesPerByte = 64; // 6 kbit/s at 48 kHz
    switch (info.format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_OPUS:
        return kOpusFramesPerByte;
    case SF_FORMAT_VORBIS:
        return kVorbisFramesPerByte;
    default:
        return kFlacFramesPerByte;
    }
}

} // namespace

void DecodeOpusAt48kHz(SNDFILE* file, SF_INFO& info)
{
    // libsndfile decodes Opus at the coding rate nearest the source rate the
    // header states, and takes a missing or absurd one for 8 kHz, which drops
    // everything above 4 kHz without a word. The reference reader decodes
    // every Opus stream at 48 kHz, and so does this one, whichever reads it.
    if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_OPUS)
    {
        return;
    }
    int statedHz = 0;
    if (sf_command(file, SFC_GET_ORIGINAL_SAMPLERATE, &statedHz, sizeof(statedHz)) != SF_TRUE ||
        statedHz == kOpusDecodeRateHz)
    {
        return;
    }
    int rateHz = kOpusDecodeRateHz;
    if (sf_command(file, SFC_SET_ORIGINAL_SAMPLERATE, &rateHz, sizeof(rateHz)) == SF_TRUE)
    {
        // The rate and the frame count, which the decoder counts at its rate.
        sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    }
}

void ReserveStatedFrames(std::vector<double>& samples, SNDFILE* file, const SF_INFO& info)
{
    // A stream that states no length (a FLAC piped out of an encoder) counts
    // the most frames there are.
    SF_EMBED_FILE_INFO bytes{};
    if (info.frames == SF_COUNT_MAX ||
        sf_command(file, SFC_GET_EMBED_FILE_INFO, &bytes, sizeof(bytes)) != 0)
    {
        return;
    }
    ReserveStatedStereoFrames(samples, info.frames, bytes.length, MostFramesPerByte(info));
}

void ReserveChainFrames(std::vector<double>& samples, const SF_INFO& info,
                        std::span<const OggLink> links)
{
    const sf_count_t framesPerByte = MostFramesPerByte(info);
    // Opus positions count at 48 kHz, whatever rate it decodes at.
    const double framesPerPosition = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS
                                         ? double(info.samplerate) / kOpusDecodeRateHz
                                         : 1.0;
    int64_t frames = 0;
    int64_t bytes = 0;
    for (const OggLink& link : links)
    {
        if (link.lastGranule <= 0 || link.length <= 0)
        {
            continue;
        }
        const int64_t held = std::min(link.length, INT64_MAX / 2 / framesPerByte) * framesPerByte;
        frames += static_cast<int64_t>(
            std::min(double(link.lastGranule) * framesPerPosition, double(held)));
        bytes += link.length;
    }
    ReserveStatedStereoFrames(samples, frames, bytes, framesPerByte);
}
