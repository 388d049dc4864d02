#pragma once

// Mono recordings stored as stereo, as they reach a master: exactly mono, and
// with what a stereo interface, a DC offset on one channel or 16-bit dither
// leaves in their side; a real stereo mix to set beside them; and the levels a
// listener judges their image by.

#include "engine/decibels.h"
#include "engine/dsp/oversampler.h"
#include "tests/support/signals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// Pink noise whose level swells and fades over 6 s, so that it has loud and
// quiet stretches as music has; its RMS is about 0.1.
inline std::vector<double> MonoProgramme(int sampleRate, double seconds, unsigned seed)
{
    std::vector<double> programme = PinkNoise(FramesIn(seconds, sampleRate), 0.1, seed);
    for (std::size_t i = 0; i < programme.size(); ++i)
    {
        programme[i] *= 0.7 + 0.5 * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) /
                                             (6.0 * sampleRate));
    }
    return programme;
}

struct StereoCase
{
    std::string name;
    AudioBuffer track;
    bool monoLike = true;
};

// The mono programme as each kind of mono-stored-as-stereo track, then a real
// stereo mix of the same programme (a second, independent part in the side
// 8 dB under the mid).
inline std::vector<StereoCase> MonoLikeTracksAndAStereoMix(int sampleRate, double seconds)
{
    const std::vector<double> mono = MonoProgramme(sampleRate, seconds, 31);
    const std::vector<double> secondPart = MonoProgramme(sampleRate, seconds, 33);
    // Each channel is drawn whole before the other, so that what a channel
    // adds of its own (noise, dither) is independent of the other's.
    const auto stereo = [&](const auto& leftAt, const auto& rightAt)
    {
        std::vector<double> left(mono.size());
        std::vector<double> right(mono.size());
        for (std::size_t i = 0; i < mono.size(); ++i)
        {
            left[i] = leftAt(i);
        }
        for (std::size_t i = 0; i < mono.size(); ++i)
        {
            right[i] = rightAt(i);
        }
        return InterleaveStereo(left, right, sampleRate);
    };
    const auto same = [&](std::size_t i) { return mono[i]; };
    std::mt19937 random(32);
    std::normal_distribution<double> interfaceNoise(0.0, DbToGain(-90.0));
    const auto noisy = [&](std::size_t i) { return mono[i] + interfaceNoise(random); };
    // Rounded to 16 bits after triangular dither of one step.
    std::uniform_real_distribution<double> step(-0.5, 0.5);
    const auto dithered = [&](std::size_t i)
    {
        constexpr double kStep = 1.0 / 32768.0;
        return kStep * std::round(mono[i] / kStep + step(random) + step(random));
    };
    const double sideShare = DbToGain(-8.0);

    std::vector<StereoCase> cases;
    cases.push_back({"exactly mono", stereo(same, same)});
    cases.push_back({"interface noise at -90 dBFS in each channel", stereo(noisy, noisy)});
    cases.push_back({"DC offset of 0.002 on the left",
                     stereo([&](std::size_t i) { return mono[i] + 0.002; }, same)});
    cases.push_back({"DC offset of 1e-5 on the left",
                     stereo([&](std::size_t i) { return mono[i] + 1e-5; }, same)});
    cases.push_back({"16-bit dithered", stereo(dithered, dithered)});
    cases.push_back({"real stereo mix",
                     stereo([&](std::size_t i) { return mono[i] + sideShare * secondPart[i]; },
                            [&](std::size_t i) { return mono[i] - sideShare * secondPart[i]; }),
                     false});
    return cases;
}

// RMS levels of mid (L + R) / 2 and side (L - R) / 2 in dB, the side's taken
// about its mean, and that mean (its DC) apart, over the frames from
// skipFrames to skipFrames from the end.
struct MidSideLevels
{
    double midDb = 0.0;
    double sideDb = 0.0;
    double sideDc = 0.0;
};

inline MidSideLevels MeasureMidSide(const AudioBuffer& audio, std::size_t skipFrames)
{
    const std::size_t frames = audio.FrameCount();
    double midSquares = 0.0;
    double sideSquares = 0.0;
    double sideSum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = skipFrames; i + skipFrames < frames; ++i, ++count)
    {
        const double mid = 0.5 * (audio.samples[2 * i] + audio.samples[2 * i + 1]);
        const double side = 0.5 * (audio.samples[2 * i] - audio.samples[2 * i + 1]);
        midSquares += mid * mid;
        sideSquares += side * side;
        sideSum += side;
    }
    const double n = static_cast<double>(count > 0 ? count : 1);
    const double sideDc = sideSum / n;
    const double sideVariance = std::max(sideSquares / n - sideDc * sideDc, 0.0);
    return {GainToDb(std::sqrt(midSquares / n), 1e-12), GainToDb(std::sqrt(sideVariance), 1e-12),
            sideDc};
}
