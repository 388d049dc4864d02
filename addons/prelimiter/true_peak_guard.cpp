#include "addons/prelimiter/true_peak_guard.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/wet_dry_mix.h"
#include "engine/decibels.h"
#include "engine/reported_copy.h"
#include "engine/stages/lookahead_limiter.h"

#include <algorithm>
#include <array>
#include <climits>

namespace
{

constexpr AddonIdentity kTruePeakGuardIdentity{
    "true_peak_guard", "True Peak Guard",
    "Applies conservative true-peak conditioning before the final limiter to reduce overs and "
    "intersample peak stress.",
    "Use when sharp peak structure makes final limiting harsher than necessary, especially on "
    "dense bright material.",
    ChainPreLimiter};

constexpr std::array<AddonParamDef, 3> kTruePeakGuardTable{{
    {"ceiling_dbtp", "Ceiling", kAddonParamContinuous, -3.0, 0.0, -1.0, 0.1, "dBTP"},
    {"strength", "Strength", kAddonParamContinuous, 0.0, 1.0, 0.7, 0.01, ""},
    {"mix", "Mix", kAddonParamContinuous, 0.0, 1.0, 1.0, 0.01, ""},
}};

// Below this rate the peaks between samples need four times oversampling to be
// seen; from it on twice is enough.
constexpr int kHighRate = 96000;

int OversampleFactor(int contextRate)
{
    return contextRate < kHighRate ? 4 : 2;
}

// The shares of the progress up to which the track is copied and the copy is
// limited, when the limited copy is mixed back into the track; the mix, a read
// and a write with no further arithmetic, takes the rest.
constexpr double kGuardCopyShare = 0.08;
constexpr double kGuardLimiterShare = 0.96;

// Keeps a track's meter series and stage metrics aside while the limiter runs
// in its memory (an oversampled run clears them there) and gives them back,
// also when a Cancel ends the run.
class KeptTrackLists
{
public:
    explicit KeptTrackLists(AudioBuffer& buffer)
        : m_buffer(buffer), m_meterSeries(std::move(buffer.meterSeries)),
          m_stageMetrics(std::move(buffer.stageMetrics))
    {
    }
    ~KeptTrackLists()
    {
        m_buffer.meterSeries = std::move(m_meterSeries);
        m_buffer.stageMetrics = std::move(m_stageMetrics);
    }
    KeptTrackLists(const KeptTrackLists&) = delete;
    KeptTrackLists& operator=(const KeptTrackLists&) = delete;

private:
    AudioBuffer& m_buffer;
    std::vector<MeterSeries> m_meterSeries;
    std::vector<StageMetric> m_stageMetrics;
};

} // namespace

TruePeakGuard::TruePeakGuard() : AddonBase(kTruePeakGuardIdentity, kTruePeakGuardTable)
{
}

// The engine's look-ahead limiter on an oversampled copy, mixed back into the
// track. The limiter refuses what the guard must not throw on, so the guard
// keeps such buffers away from it: it leaves the buffer as it is when either
// rate is 0 or less, or when the oversampled rate would not fit an int, and
// with an odd number of values it limits the whole frames and keeps the
// trailing value.
void TruePeakGuard::process(AudioBuffer& buffer, const ProcessContext& context)
{
    const double strength = ClampToRange(Value(Strength), 0.0, 1.0);
    const double m = ClampToRange(Value(Mix), 0.0, 1.0);
    if (buffer.samples.size() < 2 || strength <= 0.0 || m <= 0.0)
    {
        return;
    }
    const int factor = OversampleFactor(context.sampleRate);
    if (context.sampleRate <= 0 || buffer.sampleRate <= 0 || buffer.sampleRate > INT_MAX / factor)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const LookaheadLimiter limiter{DbToGain(ClampToRange(Value(CeilingDbtp), -3.0, 0.0)), factor,
                                   strength};
    const bool wholeFrames = buffer.samples.size() % 2 == 0;
    // At mix 1 every finite value would come out as the limited one, so the
    // limiter works in the track's own memory instead of a copy and a second
    // pass over both.
    if (m == 1.0 && wholeFrames)
    {
        const KeptTrackLists kept(buffer);
        limiter.ProcessInPlace(buffer, context.progress);
        return;
    }
    // The whole frames are copied a run at a time, so that the first touch of
    // a long track's memory is reported too.
    AudioBuffer limited;
    limited.sampleRate = buffer.sampleRate;
    const size_t count = buffer.samples.size() - buffer.samples.size() % 2;
    limited.samples = ReportedCopy<double>(buffer.samples, count, 2 * kProgressFrames,
                                           PartOfProgress(context.progress, 0.0, kGuardCopyShare));
    limiter.ProcessInPlace(limited,
                           PartOfProgress(context.progress, kGuardCopyShare, kGuardLimiterShare));
    ForEachReported(count, 2 * kProgressFrames,
                    PartOfProgress(context.progress, kGuardLimiterShare, 1.0),
                    [out = buffer.samples.data(), wet = limited.samples.data(), m](size_t i)
                    { out[i] = MixWetDry(wet[i], out[i], m); });
}
