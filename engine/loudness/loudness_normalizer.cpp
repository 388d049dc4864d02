#include "engine/loudness/loudness_normalizer.h"

#include "engine/decibels.h"
#include "engine/sample_gain.h"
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

// The time of each step over a long track, against the meter's: the gain is a
// quick pass, the limiter upsamples the track more than once.
constexpr double kMeasurementCost = 1.0;
constexpr double kGainCost = 0.3;
constexpr double kLimiterCost = 9.0;
constexpr double kPeakCost = 0.2;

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

double IntegratedOrMinusInfinity(const AudioBuffer& buffer, const WorkProgress& progress)
{
    const LoudnessStats stats = MeasureLoudness(buffer, progress);
    return stats.hasIntegratedLufs ? stats.integratedLufs
                                   : -std::numeric_limits<double>::infinity();
}

// Where the call stands, as a share of the most work it can do: the
// measurement before, then each pass's gain, limiter and measurement, and the
// peak read at the end, each weighed by its time. A step or pass not taken is
// passed over, so the share only ever moves on.
class NormalizeProgress
{
public:
    NormalizeProgress(const WorkProgress& whole, int passes, bool limiting)
        : m_whole(whole), m_limiterCost(limiting ? kLimiterCost : 0.0),
          m_total(kMeasurementCost + passes * PassCost() + kPeakCost)
    {
    }

    WorkProgress Before() const { return Part(0.0, kMeasurementCost); }
    WorkProgress Gain(int pass) const { return Part(PassStart(pass), kGainCost); }
    WorkProgress Limiter(int pass) const
    {
        return Part(PassStart(pass) + kGainCost, m_limiterCost);
    }
    WorkProgress Measurement(int pass) const
    {
        return Part(PassStart(pass) + kGainCost + m_limiterCost, kMeasurementCost);
    }
    WorkProgress Peak() const { return Part(m_total - kPeakCost, kPeakCost); }

private:
    double PassCost() const { return kGainCost + m_limiterCost + kMeasurementCost; }
    // Passes count from 1.
    double PassStart(int pass) const { return kMeasurementCost + (pass - 1) * PassCost(); }
    WorkProgress Part(double start, double cost) const
    {
        return PartOfProgress(m_whole, start / m_total, (start + cost) / m_total);
    }

    const WorkProgress& m_whole;
    double m_limiterCost;
    double m_total;
};

bool Within(double lufs, const LoudnessNormalizeOptions& options)
{
    return std::abs(lufs - options.targetLufs) <= options.toleranceLu;
}

// Limits the buffer in place, its share done going to the progress; false
// when it left every sample as it was.
using InPlaceLimiter = std::function<bool(AudioBuffer&, const WorkProgress&)>;

LoudnessNormalizeResult Normalize(AudioBuffer& buffer, const LoudnessNormalizeOptions& options,
                                  const InPlaceLimiter& limit)
{
    RefuseUnusableOptions(options);
    LoudnessNormalizeResult result;
    if (buffer.samples.empty() || buffer.sampleRate <= 0)
    {
        return result;
    }

    const bool limiting = options.limitToTarget != 0;
    const int passLimit = limiting ? std::max(1, options.maxPasses) : 1;
    const NormalizeProgress progress(options.progress, passLimit, limiting);
    const double before = IntegratedOrMinusInfinity(buffer, progress.Before());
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
        result.peakDbAfter = SamplePeakDb(buffer, progress.Peak());
        return result;
    }
    const bool withinAlready = Within(before, options);
    if (withinAlready && !limiting)
    {
        result.lufsAfter = before;
        result.peakDbAfter = SamplePeakDb(buffer, progress.Peak());
        result.withinTolerance = true;
        return result;
    }

    if (!limiting)
    {
        const double gainDb = options.targetLufs - before;
        result.passes = 1;
        ScaleSamples(buffer.samples, DbToGain(gainDb), progress.Gain(result.passes));
        result.gainDb = gainDb;
        result.gainApplied = true;
        result.lufsAfter = IntegratedOrMinusInfinity(buffer, progress.Measurement(result.passes));
        result.peakDbAfter = SamplePeakDb(buffer, progress.Peak());
        result.withinTolerance = Within(result.lufsAfter, options);
        return result;
    }

    double current = before;
    if (withinAlready)
    {
        // No gain is due, but the delivery's ceiling still is: a track near
        // its target can hold overs that a file must not carry. The limiter
        // hands back what it finds within the ceiling unchanged.
        result.passes = 1;
        if (!limit(buffer, progress.Limiter(result.passes)))
        {
            result.passes = 0;
            result.lufsAfter = before;
            result.peakDbAfter = SamplePeakDb(buffer, progress.Peak());
            result.withinTolerance = true;
            return result;
        }
        // No gain, but the samples changed: the caller must not take the
        // track for the one it handed in.
        result.gainApplied = true;
        current = IntegratedOrMinusInfinity(buffer, progress.Measurement(result.passes));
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
        ScaleSamples(buffer.samples, DbToGain(gainDb), progress.Gain(result.passes));
        result.gainDb += gainDb;
        result.gainApplied = true;
        limit(buffer, progress.Limiter(result.passes));
        current = IntegratedOrMinusInfinity(buffer, progress.Measurement(result.passes));
        more = std::isfinite(current) && current >= kQuietestLufs && result.passes < passLimit;
    }
    if (!result.withinTolerance && !std::isinf(current))
    {
        result.withinTolerance = Within(current, options);
    }
    result.lufsAfter = current;
    result.peakDbAfter = SamplePeakDb(buffer, progress.Peak());
    return result;
}

LookaheadLimiter DeliveryLimiter(const LoudnessNormalizeOptions& options)
{
    return {DbToGain(options.ceilingDbtp), kLimiterOversampleFactor, kLimiterStrength};
}

// A limiter that hands back a new buffer, its share done going to the progress.
using ReportingBufferLimiter = std::function<AudioBuffer(const AudioBuffer&, const WorkProgress&)>;

LoudnessNormalizeResult NormalizeCopy(AudioBuffer& buffer, const LoudnessNormalizeOptions& options,
                                      const ReportingBufferLimiter& limiter)
{
    // The passes work on a copy so that a limiter or a progress that throws
    // leaves the caller's track as it was.
    AudioBuffer work;
    work.sampleRate = buffer.sampleRate;
    work.samples = buffer.samples;
    const LoudnessNormalizeResult result = Normalize(
        work, options,
        [&limiter](AudioBuffer& samples, const WorkProgress& progress)
        {
            AudioBuffer limited = limiter(samples, progress);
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

} // namespace

LoudnessNormalizeResult NormalizeLoudnessToTarget(AudioBuffer& buffer,
                                                  const LoudnessNormalizeOptions& options)
{
    const LookaheadLimiter limiter = DeliveryLimiter(options);
    return NormalizeCopy(buffer, options,
                         [&limiter](const AudioBuffer& input, const WorkProgress& progress)
                         { return limiter.Process(input, progress); });
}

LoudnessNormalizeResult NormalizeLoudnessToTarget(AudioBuffer& buffer,
                                                  const LoudnessNormalizeOptions& options,
                                                  const BufferLimiter& limiter)
{
    return NormalizeCopy(buffer, options,
                         [&limiter](const AudioBuffer& input, const WorkProgress&)
                         { return limiter(input); });
}

LoudnessNormalizeResult NormalizeLoudnessInPlace(AudioBuffer& buffer,
                                                 const LoudnessNormalizeOptions& options)
{
    const LookaheadLimiter limiter = DeliveryLimiter(options);
    return Normalize(buffer, options,
                     [&limiter](AudioBuffer& samples, const WorkProgress& progress)
                     { return limiter.ProcessInPlace(samples, progress); });
}
