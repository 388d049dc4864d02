#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Full scale of the PCM widths the writers produce: +1.0 maps to the largest
// positive code, -1.0 to the most negative one.
constexpr double kPcm16FullScale = 32768.0;
constexpr double kPcm24FullScale = 8388608.0;

// Every writer writes a buffer's two channels.
inline constexpr int kWriterChannels = 2;

// The format tag of integer PCM in a WAV file's fmt chunk.
inline constexpr uint16_t kWavFormatTagPcm = 1;

// One sample as a PCM code at the given full scale: limited to [-1, 1] first
// (NaN counts as silence), rounded to the nearest code with ties to even, and
// kept inside [-fullScale, fullScale - 1].
inline int32_t QuantizePcm(double sample, double fullScale)
{
    if (std::isnan(sample))
    {
        return 0;
    }
    const double limited = std::clamp(sample, -1.0, 1.0);
    // Adding and taking away 1.5 * 2^52 leaves no bits below the units, so
    // the sum is rounded as the default rounding mode rounds, half to even:
    // what nearbyint gives for any code under 2^51, without the library call
    // that saves and restores the floating-point state for every sample.
    constexpr double kRoundingShift = 6755399441055744.0;
    const double code = (limited * fullScale + kRoundingShift) - kRoundingShift;
    return static_cast<int32_t>(std::clamp(code, -fullScale, fullScale - 1.0));
}

// Appends frames of a mono or stereo interleaved source as stereo doubles; a
// mono sample is written to both channels.
template <typename Sample>
void AppendAsStereo(std::vector<double>& out, const Sample* source, size_t frames, int channels)
{
    const size_t start = out.size();
    out.resize(start + frames * 2);
    double* target = out.data() + start;
    if (channels == 1)
    {
        for (size_t frame = 0; frame < frames; ++frame)
        {
            const double value = static_cast<double>(source[frame]);
            target[2 * frame] = value;
            target[2 * frame + 1] = value;
        }
    }
    else
    {
        for (size_t i = 0; i < frames * 2; ++i)
        {
            target[i] = static_cast<double>(source[i]);
        }
    }
}

// Makes room in `out` for the stereo frames a decoder states it will append,
// so that a long track is not copied at each doubling as it grows (a copy
// that for a moment holds up to twice the track). The statement is believed
// only as far as the `sourceBytes` it decodes from can hold at
// `mostFramesPerByte`: a lying count asks for no more than an honest source
// of that size would take, and a count short of the truth costs a growth.
inline void ReserveStatedStereoFrames(std::vector<double>& out, int64_t statedFrames,
                                      int64_t sourceBytes, int64_t mostFramesPerByte)
{
    if (statedFrames <= 0 || sourceBytes <= 0 || mostFramesPerByte <= 0)
    {
        return;
    }
    const int64_t heldFrames =
        std::min(sourceBytes, INT64_MAX / 2 / mostFramesPerByte) * mostFramesPerByte;
    const size_t wanted = out.size() + 2 * static_cast<size_t>(std::min(statedFrames, heldFrames));
    if (wanted <= out.capacity())
    {
        return;
    }
    try
    {
        // By half at least, so that many short streams one after another do
        // not copy the track once each.
        out.reserve(std::max(wanted, out.capacity() + out.capacity() / 2));
    }
    catch (const std::bad_alloc&)
    {
        // More than the system grants at once: the samples grow as they
        // decode, and fail there only if the audio itself does not fit.
    }
}
