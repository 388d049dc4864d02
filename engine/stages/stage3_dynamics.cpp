#include "engine/stages/stage3_dynamics.h"

#include "engine/decibels.h"
#include "engine/sample_gain.h"
#include "engine/stages/loud_pieces.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

// The passes below hand each run of values to a function of its own, kept
// out of line: inlined into a loop that reports, a running sum would make the
// round trip through memory at every sample.

// sumSquares with the squares of x added in order, NaN read as silence.
[[gnu::noinline]] double AddSquares(std::span<const double> x, double sumSquares)
{
    for (const double v : x)
    {
        sumSquares += std::isnan(v) ? 0.0 : v * v;
    }
    return sumSquares;
}

// sumSquares with the squares of gain * x, as clamped to full scale, added in order.
[[gnu::noinline]] double AddClampedSquares(std::span<const double> x, double gain,
                                           double sumSquares)
{
    for (const double v : x)
    {
        const double sample = ClampedForMeasurement(gain * v);
        sumSquares += sample * sample;
    }
    return sumSquares;
}

// RMS of each piece of gain * mid as clamped to full scale, without a scaled
// or clamped copy of the whole track. The frames are read in reported runs,
// each piece's sum carried from one run to the next.
std::vector<double> ClampedPieceRms(const std::vector<double>& mid, double gain, size_t pieceLength,
                                    size_t pieceCount, const WorkProgress& progress)
{
    std::vector<double> sums(pieceCount, 0.0);
    RunReported(pieceCount * pieceLength, kProgressFrames, progress,
                [&mid, gain, pieceLength, &sums](size_t begin, size_t end)
                {
                    for (size_t i = begin; i < end;)
                    {
                        const size_t piece = i / pieceLength;
                        const size_t pieceEnd = std::min(end, (piece + 1) * pieceLength);
                        sums[piece] =
                            AddClampedSquares(std::span<const double>(mid).subspan(i, pieceEnd - i),
                                              gain, sums[piece]);
                        i = pieceEnd;
                    }
                });
    std::vector<double> rms(pieceCount);
    for (size_t p = 0; p < pieceCount; ++p)
    {
        rms[p] = std::sqrt(sums[p] / static_cast<double>(pieceLength));
    }
    return rms;
}

// sumSquares with the squares of x added in order, NaN read as silence, once
// x is scaled by gain (unless it is exactly 1).
[[gnu::noinline]] double ScaleAndAddSquares(std::span<double> x, double gain, double sumSquares)
{
    for (double& v : x)
    {
        if (gain != 1.0)
        {
            v *= gain;
        }
        sumSquares += std::isnan(v) ? 0.0 : v * v;
    }
    return sumSquares;
}

// Scales the signal by gain (unless it is exactly 1) and returns the RMS of
// the result, as Rms reads it, in one pass over it.
double ScaleAndMeasure(std::vector<double>& signal, double gain, const WorkProgress& progress)
{
    if (signal.empty())
    {
        return 0.0;
    }
    double sumSquares = 0.0;
    RunReported(signal.size(), kProgressFrames, progress,
                [&signal, gain, &sumSquares](size_t begin, size_t end)
                {
                    sumSquares = ScaleAndAddSquares(
                        std::span<double>(signal).subspan(begin, end - begin), gain, sumSquares);
                });
    return std::sqrt(sumSquares / static_cast<double>(signal.size()));
}

// The level gain on the stereo audio where no macro curve follows: a gain of
// exactly 1 leaves it alone.
void ScaleAudio(AudioBuffer& audio, double gain, const WorkProgress& progress)
{
    if (gain != 1.0)
    {
        ScaleSamples(audio.samples, gain, progress);
    }
}

// The gain that moves the loud-piece level of the mid signal towards the
// reference level, by the strength's share, in `iterations` passes. Each pass
// measures the mid as the passes before it have scaled it; the signals are
// scaled once afterwards (the same to rounding, at a fraction of the cost).
double LoudPieceLevelGain(const std::vector<double>& mid, const PieceAnalysis& pieces,
                          double referenceRms, const DynamicsSettings& settings, double strength,
                          const WorkProgress& progress)
{
    if (pieces.pieceLength <= 0 || pieces.pieceCount <= 0 ||
        static_cast<size_t>(pieces.pieceLength) * static_cast<size_t>(pieces.pieceCount) >
            mid.size())
    {
        return 1.0;
    }
    double total = 1.0;
    for (int pass = 0; pass < settings.iterations; ++pass)
    {
        const std::vector<double> rms = ClampedPieceRms(
            mid, total, static_cast<size_t>(pieces.pieceLength),
            static_cast<size_t>(pieces.pieceCount),
            PartOfProgress(progress, static_cast<double>(pass) / settings.iterations,
                           static_cast<double>(pass + 1) / settings.iterations));
        const double threshold = LoudPieceThreshold(rms);
        std::vector<double> loud;
        std::copy_if(rms.begin(), rms.end(), std::back_inserter(loud),
                     [&](double value) { return value >= threshold; });
        const double loudRms = QuadraticMean(loud);
        total *= (referenceRms / std::max(loudRms, settings.floor) - 1.0) * strength + 1.0;
    }
    return total;
}

DynamicsMetrics MetricsOf(const MacroDynamicsResult& macro, double midGainDb)
{
    DynamicsMetrics metrics;
    metrics.macroAttempted = macro.macroAttempted;
    metrics.macroApplied = macro.macroApplied;
    metrics.midGainDb = midGainDb;
    metrics.currentPercentiles = macro.currentPercentiles;
    metrics.referencePercentiles = macro.referencePercentiles;
    metrics.currentLoudnessRange = macro.currentLoudnessRange;
    metrics.referenceLoudnessRange = macro.referenceLoudnessRange;
    metrics.minGainDb = macro.minGainDb;
    metrics.maxGainDb = macro.maxGainDb;
    metrics.meanGainDb = macro.meanGainDb;
    return metrics;
}

} // namespace

double Rms(std::span<const double> x, const WorkProgress& progress)
{
    if (x.empty())
    {
        return 0.0;
    }
    double sumSquares = 0.0;
    RunReported(x.size(), kProgressFrames, progress,
                [x, &sumSquares](size_t begin, size_t end)
                { sumSquares = AddSquares(x.subspan(begin, end - begin), sumSquares); });
    return std::sqrt(sumSquares / static_cast<double>(x.size()));
}

void ApplyDynamicsStage(std::vector<double>& mid, AudioBuffer& audio, const PieceAnalysis& pieces,
                        const PieceAnalysis& reference, const DynamicsSettings& settings,
                        const WorkProgress& progress)
{
    if (mid.size() * 2 != audio.samples.size())
    {
        throw std::invalid_argument("Dynamics stage needs one mid value per audio frame");
    }
    // Written so that a NaN strength changes nothing.
    const double strength = std::min(settings.strength, 1.0);
    if (!(strength > 0.0))
    {
        if (settings.metrics != nullptr)
        {
            *settings.metrics = DynamicsMetrics{};
        }
        return;
    }

    // The bar's share of each step, in passes over the mid signal: the
    // entering level, the level passes, the scaling, the macro curve (which
    // reads the mid a few times over) and the gains on mid and audio.
    constexpr double kMacroCurvePasses = 4.0;
    constexpr double kGainPasses = 2.0;
    const double levelPasses = std::max(settings.iterations, 0);
    const double scalingFrom = 1.0 + levelPasses;
    const double curveFrom = scalingFrom + 1.0;
    const bool curveAsked = settings.hasShortTermDistribution && settings.macroStrength > 0.0;
    const double gainsFrom = curveFrom + (curveAsked ? kMacroCurvePasses : 0.0);
    const double passes = gainsFrom + kGainPasses;
    const auto part = [&progress, passes](double from, double to)
    { return PartOfProgress(progress, from / passes, to / passes); };

    const double enteringRms = Rms(mid, part(0.0, 1.0));
    const double levelGain = LoudPieceLevelGain(mid, pieces, reference.selectedRms, settings,
                                                strength, part(1.0, scalingFrom));
    const double midGainDb =
        GainToDb(ScaleAndMeasure(mid, levelGain, part(scalingFrom, curveFrom)), settings.floor) -
        GainToDb(enteringRms, settings.floor);

    if (!settings.hasShortTermDistribution)
    {
        ScaleAudio(audio, levelGain, part(curveFrom, passes));
        if (settings.metrics != nullptr)
        {
            *settings.metrics = DynamicsMetrics{};
            settings.metrics->midGainDb = midGainDb;
        }
        return;
    }

    MacroDynamicsResult macro = MacroDynamicsGain(
        mid, settings.sampleRate, settings.floor, settings.shortTermLufsPercentiles,
        settings.loudnessRange, settings.macroStrength, part(curveFrom, gainsFrom));
    if (settings.metrics != nullptr)
    {
        *settings.metrics = MetricsOf(macro, midGainDb);
    }
    if (settings.gainCurve != nullptr)
    {
        *settings.gainCurve = macro.gain;
    }
    if (macro.gain.empty() || macro.gain.size() != mid.size())
    {
        ScaleAudio(audio, levelGain, part(gainsFrom, passes));
        return;
    }
    ForEachReported(mid.size(), kProgressFrames, part(gainsFrom, passes),
                    [mids = mid.data(), gains = macro.gain.data(), samples = audio.samples.data(),
                     levelGain](std::size_t i)
                    {
                        mids[i] *= gains[i];
                        const double frameGain = levelGain * gains[i];
                        samples[2 * i] *= frameGain;
                        samples[2 * i + 1] *= frameGain;
                    });
}
