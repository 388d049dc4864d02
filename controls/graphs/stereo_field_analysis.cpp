/*
 * Measures where the sound of a window of interleaved stereo frames around a cursor sits between
 * left and right. StereoPolarDistribution places each frame in a bin by its left/right share,
 * keeps the loudest frame per bin, then blends neighbouring bins. StereoBandBalance filters each
 * channel to a band, using corners from BalanceBandCorners, and takes the level-weighted mean
 * balance, valid only when the window is loud enough. Widened grows a held min/max range by each
 * new mean.
 */
#include "controls/graphs/stereo_field_analysis.h"

#include "controls/graphs/graph_feed.h"
#include "controls/graphs/window_analysis.h"
#include "engine/dsp/one_pole_low_pass.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kFieldSilence = 1e-6;
constexpr double kLeastWeight = 0.01;

bool Analysable(const AudioBuffer& audio)
{
    return audio.sampleRate >= 1 && audio.samples.size() >= 2;
}

// One channel of a band: a low-pass at the upper corner, and, when the band
// has a lower corner, that output low-passed again and taken away from it.
struct BandFilter
{
    double upperPole = 0.0;
    double lowerPole = 0.0;
    bool hasLowerCorner = false;
    double y = 0.0;
    double z = 0.0;

    // Runs one sample through the band; y and z carry over between calls, so a new filter starts
    // from silence at the window's first frame.
    double Level(double x)
    {
        OnePoleLowPassStep(y, x, upperPole);
        if (!hasLowerCorner)
        {
            return std::fabs(y);
        }
        OnePoleLowPassStep(z, y, lowerPole);
        return std::fabs(y - z);
    }
};

} // namespace

PolarDistribution StereoPolarDistribution(const AudioBuffer& audio, double cursorSec,
                                          double windowSec)
{
    PolarDistribution bins{};
    if (!Analysable(audio))
    {
        return bins;
    }
    const FrameRange window = WindowAroundCursor(audio, cursorSec, windowSec);
    const std::size_t end = std::min(window.end, audio.FrameCount());
    constexpr double kLast = double(kStereoFieldBins - 1);
    for (std::size_t frame = window.begin; frame < end; ++frame)
    {
        const double left = std::fabs(Finite(audio.samples[2 * frame]));
        const double right = std::fabs(Finite(audio.samples[2 * frame + 1]));
        const double a = left + right;
        if (a <= kFieldSilence)
        {
            continue;
        }
        // (right - left) / a runs from -1 (left only) to +1 (right only), mapped onto bin 0 to the
        // last bin; e.g. left 0.2, right 0.6 gives a 0.8, a position 0.75 of the way to the last
        // bin and a bin value of 0.4.
        const double position = ((right - left) / a + 1) * 0.5 * kLast;
        const std::size_t k = static_cast<std::size_t>(std::clamp(position, 0.0, kLast));
        bins[k] = std::max(bins[k], a / 2);
    }
    // The blend reads this unblended copy, so each bin mixes its neighbours' raw values; the first
    // and last bins keep their raw values.
    const PolarDistribution raw = bins;
    for (std::size_t k = 1; k + 1 < kStereoFieldBins; ++k)
    {
        bins[k] = 0.22 * raw[k - 1] + 0.56 * raw[k] + 0.22 * raw[k + 1];
    }
    return bins;
}

BandCorners BalanceBandCorners(double rate, double lowHz, double highHz)
{
    BandCorners corners;
    // e.g. at 48000 Hz, 350..2400 Hz stays as asked, while 350..100 Hz becomes 350..370, as the
    // upper corner is held at least 20 Hz above the lower; an upper corner of 0 or less leaves
    // both corners at the lower one.
    corners.lowHz = std::clamp(lowHz, 0.0, 0.475 * rate);
    corners.highHz = corners.lowHz;
    if (highHz > 0)
    {
        const double upper = std::max(std::min(highHz, 0.49 * rate), corners.lowHz + 20);
        corners.highHz = upper > 0 ? upper : corners.lowHz;
    }
    return corners;
}

BandBalance StereoBandBalance(const AudioBuffer& audio, double cursorSec, double windowSec,
                              double lowHz, double highHz)
{
    BandBalance result;
    if (!Analysable(audio))
    {
        return result;
    }
    const double rate = audio.sampleRate;
    const BandCorners corners = BalanceBandCorners(rate, lowHz, highHz);
    BandFilter left;
    left.upperPole = OnePoleCoefficient(corners.highHz, rate);
    left.hasLowerCorner = corners.lowHz > 0;
    left.lowerPole = left.hasLowerCorner ? OnePoleCoefficient(corners.lowHz, rate) : 0.0;
    // Copied before any sample runs, so both channels get the same poles and a zeroed state.
    BandFilter right = left;

    const FrameRange window = WindowAroundCursor(audio, cursorSec, windowSec);
    const std::size_t end = std::min(window.end, audio.FrameCount());
    double weightedSum = 0.0;
    double weights = 0.0;
    double heaviest = 0.0;
    for (std::size_t frame = window.begin; frame < end; ++frame)
    {
        const double l = left.Level(Finite(audio.samples[2 * frame]));
        const double r = right.Level(Finite(audio.samples[2 * frame + 1]));
        const double level = l + r;
        if (level > kFieldSilence)
        {
            const double weight = level / 2;
            // weight * (r - l) / level reduces to (r - l) / 2, so the mean is the summed r - l
            // over the summed l + r; e.g. l 0.1, r 0.3 adds 0.1 to weightedSum and 0.2 to weights.
            weightedSum += weight * (r - l) / level;
            weights += weight;
            heaviest = std::max(heaviest, weight);
        }
    }
    // A window whose loudest frame has a mean band level under 0.01 gives no balance, so
    // near-silence cannot swing a needle.
    if (weights > kFieldSilence && heaviest >= kLeastWeight)
    {
        result.valid = true;
        result.mean = std::clamp(weightedSum / weights, -1.0, 1.0);
    }
    return result;
}

HeldRange Widened(HeldRange range, double mean)
{
    const float value = static_cast<float>(mean);
    if (!range.held)
    {
        return HeldRange{true, value, value};
    }
    range.min = std::min(range.min, value);
    range.max = std::max(range.max, value);
    return range;
}
