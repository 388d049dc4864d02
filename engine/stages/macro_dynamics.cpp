#include "engine/stages/macro_dynamics.h"

#include "engine/decibels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr double kWindowSeconds = 3.0; // the short-term loudness window
constexpr double kHopSeconds = 1.0;
// Ranges narrower than this are taken as this, so a near-constant track or
// reference cannot produce a huge ratio.
constexpr double kNarrowestRangeDb = 0.25;
constexpr double kLargestGainDb = 3.0;
// Below this summed window weight a sample counts as not covered by a window.
constexpr double kCoveredWeight = 1e-9;
// Forward smoothing of the curve: one pole at 0.8 (a few samples).
constexpr double kSmoothingPole = 0.8;

bool AllFinite(const PercentileSet& values, double range)
{
    return std::isfinite(range) &&
           std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Hann-weighted overlap-add of the window gains, divided by the summed weight,
// a run of kProgressFrames samples at a time (reported before each): each run
// adds the windows that reach into it in window order, as adding window after
// window onto the whole signal would, without the two whole-signal sums that
// takes. Window by window, the adding runs along contiguous samples, several
// to an instruction.
std::vector<double> OverlapAddGains(size_t length, const std::vector<double>& windowGainDb,
                                    size_t window, size_t hop, const WorkProgress& progress)
{
    std::vector<double> hann(window);
    const double span = static_cast<double>(std::max<size_t>(window - 1, 1));
    for (size_t j = 0; j < window; ++j)
    {
        hann[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(j) / span);
    }
    // Only windows that lie wholly inside the signal count.
    const size_t windows =
        length < window ? 0 : std::min(windowGainDb.size(), (length - window) / hop + 1);
    std::vector<double> linear(windows);
    for (size_t k = 0; k < windows; ++k)
    {
        linear[k] = DbToGain(windowGainDb[k]);
    }

    // The Hann window is 0 at its ends, so the first samples, and the tail after
    // the last full window, are covered by no window. They hold the nearest
    // covered gain: falling back to unity there would step the level by up to
    // 3 dB at the ends of the track, an audible click.
    std::vector<double> gains;
    gains.reserve(length);
    size_t firstCovered = length;
    size_t lastCovered = 0;
    std::vector<double> runSums(std::min(length, kProgressFrames));
    std::vector<double> runWeights(runSums.size());
    RunReported(length, kProgressFrames, progress,
                [&](size_t begin, size_t end)
                {
                    double* const sums = runSums.data();
                    double* const weights = runWeights.data();
                    std::fill_n(sums, end - begin, 0.0);
                    std::fill_n(weights, end - begin, 0.0);
                    // The first window that ends after the run begins.
                    size_t k = begin < window ? 0 : (begin - window) / hop + 1;
                    for (; k < windows && k * hop < end; ++k)
                    {
                        const size_t from = std::max(begin, k * hop);
                        const size_t to = std::min(end, k * hop + window);
                        const double* const w = hann.data() + (from - k * hop);
                        const double g = linear[k];
                        for (size_t j = 0; j < to - from; ++j)
                        {
                            sums[from - begin + j] += w[j] * g;
                            weights[from - begin + j] += w[j];
                        }
                    }
                    for (size_t i = begin; i < end; ++i)
                    {
                        if (weights[i - begin] > kCoveredWeight)
                        {
                            firstCovered = std::min(firstCovered, i);
                            lastCovered = i;
                            gains.push_back(sums[i - begin] / weights[i - begin]);
                        }
                        else
                        {
                            gains.push_back(1.0);
                        }
                    }
                });
    if (firstCovered < length)
    {
        std::fill(gains.begin(), gains.begin() + static_cast<std::ptrdiff_t>(firstCovered),
                  gains[firstCovered]);
        std::fill(gains.begin() + static_cast<std::ptrdiff_t>(lastCovered) + 1, gains.end(),
                  gains[lastCovered]);
    }
    return gains;
}

} // namespace

std::vector<double> WindowedRmsDb(std::span<const double> x, int sampleRate, double floor,
                                  long long windowLength, long long hopLength,
                                  const WorkProgress& progress)
{
    std::vector<double> levels;
    if (x.empty() || sampleRate <= 0 || windowLength <= 0 || hopLength <= 0 ||
        static_cast<long long>(x.size()) < windowLength)
    {
        return levels;
    }
    const size_t window = static_cast<size_t>(windowLength);
    const size_t hop = static_cast<size_t>(hopLength);
    // Reported by the windows' starts: a window reads window / hop times as
    // many samples as it moves on.
    LoopProgress reported(progress, x.size() - window + 1);
    for (size_t start = 0; start + window <= x.size(); start += hop)
    {
        reported.At(start);
        double sumSquares = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            const double sample = ClampedForMeasurement(x[i]);
            sumSquares += sample * sample;
        }
        levels.push_back(GainToDb(std::sqrt(sumSquares / static_cast<double>(window)), floor));
    }
    return levels;
}

PercentileSet Percentiles(std::span<const double> values)
{
    PercentileSet result{};
    if (values.empty())
    {
        return result;
    }
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double quantiles[] = {0.10, 0.25, 0.50, 0.75, 0.90};
    for (size_t q = 0; q < result.size(); ++q)
    {
        const double position = quantiles[q] * static_cast<double>(n - 1);
        const size_t i = static_cast<size_t>(std::floor(position));
        const double next = sorted[std::min(i + 1, n - 1)];
        result[q] = sorted[i] + (next - sorted[i]) * (position - static_cast<double>(i));
    }
    return result;
}

MacroDynamicsResult MacroDynamicsGain(std::span<const double> x, int sampleRate, double floor,
                                      const PercentileSet& referencePercentiles,
                                      double referenceLoudnessRange, double macroStrength,
                                      const WorkProgress& progress)
{
    // The shares of the curve's passes over the signal: the window levels
    // read every sample three times, the overlap-add and the smoothing once.
    constexpr double kOverlapAddFrom = 0.55;
    constexpr double kSmoothingFrom = 0.8;
    MacroDynamicsResult result;
    result.macroAttempted = true;
    result.referencePercentiles = referencePercentiles;
    result.referenceLoudnessRange = referenceLoudnessRange;

    // Written so that a NaN strength switches the step off.
    const double strength = std::min(macroStrength, 1.0);
    if (!(strength > 0.0) || x.empty() || sampleRate <= 0 ||
        !AllFinite(referencePercentiles, referenceLoudnessRange))
    {
        return result;
    }
    const long long window = std::max(std::llrint(kWindowSeconds * sampleRate), 1LL);
    const long long hop = std::max(std::llrint(kHopSeconds * sampleRate), 1LL);
    const std::vector<double> series = WindowedRmsDb(
        x, sampleRate, floor, window, hop, PartOfProgress(progress, 0.0, kOverlapAddFrom));
    if (series.size() < 2)
    {
        return result;
    }

    const PercentileSet& ref = referencePercentiles;
    const PercentileSet cur = Percentiles(series);
    result.currentPercentiles = cur;
    result.currentLoudnessRange = std::max(cur[4] - cur[0], kNarrowestRangeDb);
    result.referenceLoudnessRange = std::max(referenceLoudnessRange, kNarrowestRangeDb);
    const double rangeRatio = result.referenceLoudnessRange / result.currentLoudnessRange;
    const double lowRatio =
        std::max(ref[2] - ref[0], kNarrowestRangeDb) / std::max(cur[2] - cur[0], kNarrowestRangeDb);
    const double highRatio =
        std::max(ref[4] - ref[2], kNarrowestRangeDb) / std::max(cur[4] - cur[2], kNarrowestRangeDb);

    // Each window's distance from the median is rescaled by the mean of the
    // overall and the one-sided range ratio; the strength's share is applied.
    std::vector<double> windowGainDb(series.size());
    for (size_t k = 0; k < series.size(); ++k)
    {
        const double deviation = series[k] - cur[2];
        const double sideRatio = deviation >= 0.0 ? highRatio : lowRatio;
        const double targetDb =
            ((rangeRatio + sideRatio) / 2.0 * deviation + cur[2] - series[k]) * strength;
        windowGainDb[k] = std::clamp(targetDb, -kLargestGainDb, kLargestGainDb);
    }

    std::vector<double> gain = OverlapAddGains(
        x.size(), windowGainDb, static_cast<size_t>(window), static_cast<size_t>(hop),
        PartOfProgress(progress, kOverlapAddFrom, kSmoothingFrom));

    // The smoothing and the figures of the smoothed curve, in one pass. The
    // logarithm is monotonic, so the extremes in dB are those of the gains;
    // the mean of the dB values is taken from products of short runs of gains
    // (within +-3 dB, 64 of them cannot leave the range of a double).
    constexpr size_t kProductRun = 64;
    double smallest = gain.front();
    double largest = gain.front();
    double sumDb = 0.0;
    LoopProgress reported(PartOfProgress(progress, kSmoothingFrom, 1.0), gain.size());
    for (size_t start = 0; start < gain.size(); start += kProductRun)
    {
        reported.At(start);
        double product = 1.0;
        for (size_t i = start; i < std::min(start + kProductRun, gain.size()); ++i)
        {
            if (i > 0)
            {
                gain[i] = kSmoothingPole * gain[i - 1] + (1.0 - kSmoothingPole) * gain[i];
            }
            smallest = std::min(smallest, gain[i]);
            largest = std::max(largest, gain[i]);
            product *= std::max(gain[i], floor);
        }
        sumDb += 20.0 * std::log10(product);
    }
    result.minGainDb = GainToDb(smallest, floor);
    result.maxGainDb = GainToDb(largest, floor);
    result.meanGainDb = sumDb / static_cast<double>(gain.size());
    result.gain = std::move(gain);
    result.macroApplied = true;
    return result;
}
