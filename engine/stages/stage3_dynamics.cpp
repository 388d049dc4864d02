#include "engine/stages/stage3_dynamics.h"

#include "engine/decibels.h"
#include "engine/stages/loud_pieces.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

// RMS of each piece of gain * mid as clamped to full scale, without a scaled
// or clamped copy of the whole track.
std::vector<double> ClampedPieceRms(const std::vector<double>& mid, double gain, size_t pieceLength,
                                    size_t pieceCount)
{
    std::vector<double> rms(pieceCount);
    for (size_t p = 0; p < pieceCount; ++p)
    {
        double sumSquares = 0.0;
        for (size_t i = p * pieceLength; i < (p + 1) * pieceLength; ++i)
        {
            const double sample = ClampedForMeasurement(gain * mid[i]);
            sumSquares += sample * sample;
        }
        rms[p] = std::sqrt(sumSquares / static_cast<double>(pieceLength));
    }
    return rms;
}

void Scale(std::vector<double>& signal, double gain)
{
    if (gain == 1.0)
    {
        return;
    }
    for (double& x : signal)
    {
        x *= gain;
    }
}

// Scale(signal, gain) and then Rms(signal), in one pass over the signal.
double ScaleAndMeasure(std::vector<double>& signal, double gain)
{
    if (signal.empty())
    {
        return 0.0;
    }
    double sumSquares = 0.0;
    for (double& x : signal)
    {
        if (gain != 1.0)
        {
            x *= gain;
        }
        sumSquares += std::isnan(x) ? 0.0 : x * x;
    }
    return std::sqrt(sumSquares / static_cast<double>(signal.size()));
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
        if (progress)
        {
            progress(static_cast<double>(pass) / settings.iterations);
        }
        const std::vector<double> rms =
            ClampedPieceRms(mid, total, static_cast<size_t>(pieces.pieceLength),
                            static_cast<size_t>(pieces.pieceCount));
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

double Rms(std::span<const double> x)
{
    if (x.empty())
    {
        return 0.0;
    }
    double sumSquares = 0.0;
    for (const double v : x)
    {
        sumSquares += std::isnan(v) ? 0.0 : v * v;
    }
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

    // Each whole-track pass has an equal share of the bar: the level passes
    // between the first and the scaling, the macro curve and the gains after.
    const double passes = std::max(settings.iterations, 0) + 4.0;
    const auto reportAt = [&progress, passes](double pass)
    {
        if (progress)
        {
            progress(pass / passes);
        }
    };
    reportAt(0.0);
    const double enteringRms = Rms(mid);
    const double levelGain =
        LoudPieceLevelGain(mid, pieces, reference.selectedRms, settings, strength,
                           PartOfProgress(progress, 1.0 / passes, (passes - 3.0) / passes));
    reportAt(passes - 3.0);
    const double midGainDb = GainToDb(ScaleAndMeasure(mid, levelGain), settings.floor) -
                             GainToDb(enteringRms, settings.floor);
    reportAt(passes - 2.0);

    if (!settings.hasShortTermDistribution)
    {
        Scale(audio.samples, levelGain);
        if (settings.metrics != nullptr)
        {
            *settings.metrics = DynamicsMetrics{};
            settings.metrics->midGainDb = midGainDb;
        }
        return;
    }

    MacroDynamicsResult macro = MacroDynamicsGain(mid, settings.sampleRate, settings.floor,
                                                  settings.shortTermLufsPercentiles,
                                                  settings.loudnessRange, settings.macroStrength);
    reportAt(passes - 1.0);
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
        Scale(audio.samples, levelGain);
        return;
    }
    double* samples = audio.samples.data();
    RunReported(mid.size(), kProgressFrames, PartOfProgress(progress, (passes - 1.0) / passes, 1.0),
                [&](size_t begin, size_t end)
                {
                    for (size_t i = begin; i < end; ++i)
                    {
                        mid[i] *= macro.gain[i];
                        const double frameGain = levelGain * macro.gain[i];
                        samples[2 * i] *= frameGain;
                        samples[2 * i + 1] *= frameGain;
                    }
                });
}
