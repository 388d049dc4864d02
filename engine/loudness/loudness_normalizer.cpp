#include "engine/loudness/loudness_normalizer.h"

#include "engine/decibels.h"
#include "engine/stages/lookahead_limiter.h"
#include "engine/loudness/loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{

// Louder than a full-scale 1 kHz sine: no track reaches it without clipping.
constexpr double kLoudestTargetLufs = 0.0;
// A limiter ceiling above full scale would hand on samples that clip when written.
constexpr double kHighestCeilingDbtp = 0.0;
// Below this a track counts as silence and is never scaled up.
constexpr double kQuietestLufs = -120.0;
constexpr int kLimiterOversampleFactor = 4;
constexpr double kLimiterStrength = 1.0;

void RefuseUnusableOptions(const LoudnessNormalizeOptions& options)
{
    if (!std::isfinite(options.targetLufs) || options.targetLufs > kLoudestTargetLufs)
    {
        throw std::invalid_argument("Loudness target must be a finite level at or below 0 LUFS");
    }
    if (!std::isfinite(options.toleranceLu) || options.toleranceLu < 0.0)
    {
        throw std::invalid_argument("Loudness tolerance must be a finite value of at least 0 LU");
    }
    if (options.limitToTarget != 0 &&
        (!std::isfinite(options.ceilingDbtp) || options.ceilingDbtp > kHighestCeilingDbtp))
    {
        throw std::invalid_argument("True-peak ceiling must be a finite level at or below 0 dBTP");
    }
}

double IntegratedOrMinusInfinity(const AudioBuffer& buffer)
{
    const LoudnessStats stats = MeasureLoudness(buffer);
    return stats.hasIntegratedLufs ? stats.integratedLufs
                                   : -std::numeric_limits<double>::infinity();
}

void ScaleSamples(std::vector<double>& samples, double gain)
{
    for (double& sample : samples)
    {
        sample *= gain;
    }
}

bool Within(double lufs, const LoudnessNormalizeOptions& options)
{
    return std::abs(lufs - options.targetLufs) <= options.toleranceLu;
}

// Limits the buffer in place; false when it left every sample as it was.
using InPlaceLimiter = std::function<bool(AudioBuffer&)>;

LoudnessNormalizeResult Normalize(AudioBuffer& buffer, const LoudnessNormalizeOptions& options,
                                  const InPlaceLimiter& limit)
{
    RefuseUnusableOptions(options);
    LoudnessNormalizeResult result;
    if (buffer.samples.empty() || buffer.sampleRate <= 0)
    {
        return result;
    }

    const double before = IntegratedOrMinusInfinity(buffer);
    result.lufsBefore = before;
    if (std::isinf(before) || before < kQuietestLufs)
    {
        // The meter cannot tell NaN audio from silence; handing it on unchanged
        // would let the export write a corrupt file as if nothing were wrong.
        if (std::any_of(buffer.samples.begin(), buffer.samples.end(),
                        [](double sample) { return !std::isfinite(sample); }))
        {
            throw std::invalid_argument(
                "Cannot normalise loudness: the audio holds samples that are not finite numbers");
        }
        result.lufsAfter = before;
        result.peakDbAfter = SamplePeakDb(buffer);
        return result;
    }
    const bool withinAlready = Within(before, options);
    if (withinAlready && options.limitToTarget == 0)
    {
        result.lufsAfter = before;
        result.peakDbAfter = SamplePeakDb(buffer);
        result.withinTolerance = true;
        return result;
    }

    if (options.limitToTarget == 0)
    {
        const double gainDb = options.targetLufs - before;
        ScaleSamples(buffer.samples, DbToGain(gainDb));
        result.gainDb = gainDb;
        result.gainApplied = true;
        result.passes = 1;
        result.lufsAfter = IntegratedOrMinusInfinity(buffer);
        result.peakDbAfter = SamplePeakDb(buffer);
        result.withinTolerance = Within(result.lufsAfter, options);
        return result;
    }

    const int passLimit = std::max(1, options.maxPasses);
    double current = before;
    if (withinAlready)
    {
        // No gain is due, but the delivery's ceiling still is: a track near
        // its target can hold overs that a file must not carry. The limiter
        // hands back what it finds within the ceiling unchanged.
        result.passes = 1;
        if (options.beforePass)
        {
            options.beforePass(result.passes);
        }
        if (!limit(buffer))
        {
            result.passes = 0;
            result.lufsAfter = before;
            result.peakDbAfter = SamplePeakDb(buffer);
            result.withinTolerance = true;
            return result;
        }
        // No gain, but the samples changed: the caller must not take the
        // track for the one it handed in.
        result.gainApplied = true;
        current = IntegratedOrMinusInfinity(buffer);
    }
    // After a limit-only pass the loop goes on only when limiting cost the
    // track its place within the tolerance (and a pass is left).
    bool more = true;
    if (withinAlready)
    {
        result.withinTolerance = Within(current, options);
        more = !result.withinTolerance && std::isfinite(current) && current >= kQuietestLufs &&
               result.passes < passLimit;
    }
    while (more)
    {
        ++result.passes;
        const double gainDb = options.targetLufs - current;
        if (std::abs(gainDb) <= options.toleranceLu)
        {
            result.withinTolerance = true;
            break;
        }
        if (options.beforePass)
        {
            options.beforePass(result.passes);
        }
        ScaleSamples(buffer.samples, DbToGain(gainDb));
        result.gainDb += gainDb;
        result.gainApplied = true;
        limit(buffer);
        current = IntegratedOrMinusInfinity(buffer);
        more = std::isfinite(current) && current >= kQuietestLufs && result.passes < passLimit;
    }
    if (!result.withinTolerance && !std::isinf(current))
    {
        result.withinTolerance = Within(current, options);
    }
    result.lufsAfter = current;
    result.peakDbAfter = SamplePeakDb(buffer);
    return result;
}

LookaheadLimiter DeliveryLimiter(const LoudnessNormalizeOptions& options)
{
    return {DbToGain(options.ceilingDbtp), kLimiterOversampleFactor, kLimiterStrength};
}

} // namespace

LoudnessNormalizeResult NormalizeLoudnessToTarget(AudioBuffer& buffer,
                                                  const LoudnessNormalizeOptions& options)
{
    const LookaheadLimiter limiter = DeliveryLimiter(options);
    return NormalizeLoudnessToTarget(
        buffer, options, [&limiter](const AudioBuffer& input) { return limiter.Process(input); });
}

LoudnessNormalizeResult NormalizeLoudnessToTarget(AudioBuffer& buffer,
                                                  const LoudnessNormalizeOptions& options,
                                                  const BufferLimiter& limiter)
{
    // The passes work on a copy so that a limiter or a pass hook that throws
    // leaves the caller's track as it was.
    AudioBuffer work;
    work.sampleRate = buffer.sampleRate;
    work.samples = buffer.samples;
    const LoudnessNormalizeResult result = Normalize(
        work, options,
        [&limiter](AudioBuffer& samples)
        {
            AudioBuffer limited = limiter(samples);
            if (limited.sampleRate != samples.sampleRate ||
                limited.samples.size() != samples.samples.size())
            {
                throw std::logic_error("Limiter returned a buffer of another length or rate");
            }
            const bool changed = limited.samples != samples.samples;
            samples.samples = std::move(limited.samples);
            return changed;
        });
    if (result.gainApplied)
    {
        buffer.samples = std::move(work.samples);
    }
    return result;
}

LoudnessNormalizeResult NormalizeLoudnessInPlace(AudioBuffer& buffer,
                                                 const LoudnessNormalizeOptions& options)
{
    const LookaheadLimiter limiter = DeliveryLimiter(options);
    return Normalize(buffer, options,
                     [&limiter](AudioBuffer& samples) { return limiter.ProcessInPlace(samples); });
}
