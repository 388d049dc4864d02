#pragma once

// The measures the benchmarks on real music share: the audio files of a folder
// or of a command line, the 1/3-octave balance of a track and its loudness and
// true peak as libebur128 reads them, a yardstick that is not the engine being
// judged.

#include "engine/audio_buffer.h"
#include "engine/decibels.h"
#include "engine/dsp/fft.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

// ISO 1/3-octave centres from 50 Hz to 12.5 kHz.
inline constexpr std::array<double, 25> kThirdOctaveCentresHz{
    50,   63,   80,   100,  125,  160,  200,  250,  315,  400,  500,   630,  800,
    1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500};

using ThirdOctaveLevels = std::array<double, kThirdOctaveCentresHz.size()>;

// A band this far under a track's strongest (a lossy encoder's cut-off) is
// empty: it has no balance to keep.
inline constexpr double kEmptyBandDepthDb = 70.0;

// Every .ogg, .flac, .wav and .mp3 file under the folder, sorted.
inline std::vector<std::filesystem::path> AudioFilesUnder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(folder))
    {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".ogg" || extension == ".flac" ||
                                        extension == ".wav" || extension == ".mp3"))
        {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The audio files a benchmark's command line names: a folder by every audio
// file under it, anything else as it is (a path that cannot be read then
// fails where it is read, with the reader's own error).
inline std::vector<std::filesystem::path> AudioFilesOf(int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path))
        {
            const std::vector<std::filesystem::path> under = AudioFilesUnder(path);
            files.insert(files.end(), under.begin(), under.end());
        }
        else
        {
            files.push_back(path);
        }
    }
    return files;
}

// Power in each 1/3-octave band, dB: Hann-windowed frames with half overlap,
// both channels summed.
inline ThirdOctaveLevels ThirdOctaveLevelsDb(const AudioBuffer& audio)
{
    constexpr int n = 8192;
    std::vector<double> window(n);
    for (int i = 0; i < n; ++i)
    {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
    }
    std::vector<double> power(n / 2 + 1, 0.0);
    std::vector<std::complex<double>> frame(n);
    const std::size_t frames = audio.FrameCount();
    for (int channel = 0; channel < 2; ++channel)
    {
        for (std::size_t start = 0; start + n <= frames; start += n / 2)
        {
            for (int i = 0; i < n; ++i)
            {
                frame[i] = audio.samples[2 * (start + i) + channel] * window[i];
            }
            Fft(frame, false);
            for (int k = 0; k <= n / 2; ++k)
            {
                power[k] += std::norm(frame[k]);
            }
        }
    }
    ThirdOctaveLevels levels{};
    for (std::size_t b = 0; b < kThirdOctaveCentresHz.size(); ++b)
    {
        const double low = kThirdOctaveCentresHz[b] * std::pow(2.0, -1.0 / 6.0);
        const double high = kThirdOctaveCentresHz[b] * std::pow(2.0, 1.0 / 6.0);
        double sum = 0.0;
        for (int k = 1; k <= n / 2; ++k)
        {
            const double f = double(k) * audio.sampleRate / n;
            if (f >= low && f < high)
            {
                sum += power[k];
            }
        }
        levels[b] = 10.0 * std::log10(std::max(sum, 1e-30));
    }
    return levels;
}

struct Loudness
{
    double integratedLufs = 0.0;
    double truePeakDb = 0.0;
};

inline Loudness MeasureWithLibebur128(const AudioBuffer& audio)
{
    ebur128_state* state =
        ebur128_init(2, audio.sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_double(state, audio.samples.data(), audio.FrameCount());
    Loudness result;
    ebur128_loudness_global(state, &result.integratedLufs);
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel)
    {
        double channelPeak = 0.0;
        ebur128_true_peak(state, channel, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    result.truePeakDb = GainToDb(peak, 1e-10);
    ebur128_destroy(&state);
    return result;
}
