#include "engine/stages/stage4_limiters.h"

#include "engine/sample_gain.h"
#include "engine/track_memory.h"
#include "engine/stages/limiter_input.h"
#include "engine/dsp/oversampled_stream.h"
#include "engine/dsp/oversampler.h"
#include "engine/dsp/running_max.h"
#include "engine/dsp/tail_flush.h"
#include "engine/dsp/zero_phase_one_pole.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <stdexcept>

namespace
{

// 1-ms hold: long enough to cover the rise of a click, short enough to leave
// the music's transients around it.
constexpr double kHoldSeconds = 0.001;
// Release corners: a fast one that recovers from single clicks within a few
// hundred ms and a slow one that rides out dense passages without pumping.
constexpr double kFastReleaseHz = 7.0;
constexpr double kSlowReleaseHz = 0.26666666666666666;
// Keeps a corner just under Nyquist, where the pre-warped tangent would blow up.
constexpr double kBelowNyquist = 0.999999;

// Causal first-order low-pass by the bilinear transform with pre-warping.
class BilinearLowPass
{
public:
    BilinearLowPass(double cutoffHz, double sampleRate)
    {
        const double k = 2.0 * sampleRate * std::tan(std::numbers::pi * cutoffHz / sampleRate);
        m_b = k / (k + 2.0 * sampleRate);
        m_c = (k - 2.0 * sampleRate) / (k + 2.0 * sampleRate);
    }

    double Step(double x)
    {
        const double y = m_b * x + m_b * m_previousIn - m_c * m_previousOut;
        m_previousIn = x;
        m_previousOut = y;
        return y;
    }

    // Called with a running count, so the test stays out of the recursion. A
    // release that small is no reduction at all (1 - it rounds to 1), so the
    // long decay to silence after the last peak stops there.
    void FlushTail(size_t count)
    {
        if (count % kTailCheckFrames == 0 && std::fabs(m_previousOut) < kTailFlushLevel &&
            std::fabs(m_previousIn) < kTailFlushLevel)
        {
            m_previousIn = 0.0;
            m_previousOut = 0.0;
        }
    }

private:
    double m_b = 0.0;
    double m_c = 0.0;
    double m_previousIn = 0.0;
    double m_previousOut = 0.0;
};

constexpr int kTrimPasses = 2;
// The trim reads the true peak as a BS.1770 meter does, at no less than 4x:
// a 2x reading misses up to 0.2 dB of inter-sample peak on dense material.
constexpr int kTruePeakMeterFactor = 4;
// Far beyond the rounding of an upsampled value (a few hundred products).
constexpr double kLinearityMargin = 1e-9;
constexpr double kSmallestPeak = 1e-12;

// Refuses, with the limiter's own text, a factor other than 1, 2 or 4.
void CheckOversampleFactor(int oversampleFactor, const char* refusal)
{
    if (oversampleFactor != 1 && oversampleFactor != 2 && oversampleFactor != 4)
    {
        throw std::runtime_error(refusal);
    }
}

constexpr const char* kTruePeakFactorRefusal =
    "True-peak limiter oversample factor must be 1, 2, or 4";
constexpr const char* kLookaheadFactorRefusal =
    "Lookahead limiter oversample factor must be 1, 2, or 4";

// The share of a frame that must go to bring it within the ceiling (0 for
// frames already within it).
inline double NeededReduction(const double* interleaved, size_t frame, double ceiling)
{
    const double peak = FramePeak(interleaved, frame);
    // Most frames are within the ceiling; 1 - c / c is exactly 0 for them.
    return peak <= ceiling ? 0.0 : 1.0 - ceiling / peak;
}

// The passes over a long buffer ask for its frames this far (4 kB) ahead of
// their reading: the branches of the window maxima otherwise leave the
// processor's own prefetching behind, and every pass waits on memory.
constexpr size_t kPrefetchFrames = 256;

inline void PrefetchFrame(const double* interleaved, size_t frame, size_t frames)
{
    if (frame < frames)
    {
        __builtin_prefetch(interleaved + 2 * frame);
    }
}

// The sample-peak limiter's timing at a rate: a centred hold of holdLength
// frames (odd, 2 * halfWindow + 1 frames read around each frame) and a trail
// that keeps the hold's reduction for holdLength frames after it.
struct SamplePeakWindows
{
    explicit SamplePeakWindows(double rate)
        : holdLength(std::max<size_t>(static_cast<size_t>(std::trunc(kHoldSeconds * rate)), 1))
    {
        const size_t oddHold = holdLength % 2 == 1 ? holdLength : holdLength + 1;
        halfWindow = (2 * oddHold - 1) / 2;
        trailBehind = holdLength - 1 + halfWindow;
    }

    size_t holdLength;
    size_t halfWindow = 0;
    size_t trailBehind = 0;
};

// The frames are taken this many at a time where the whole buffer is at hand,
// so the needs and window maxima of a run stay in the cache.
constexpr size_t kRunFrames = 16384;

// The needed reductions of a signal of `frames` frames read in frame order:
// each frame's need is read once, before the frame changes, and kept while a
// window still reaches it.
class NeedWindow
{
public:
    NeedWindow(size_t frames, double ceiling) : m_frames(frames), m_ceiling(ceiling) {}

    // Reads the needs of the frames up to `to` (clipped to the signal) from
    // `at` (indexed by frame), where they are as yet unchanged.
    void ReadTo(size_t to, const double* at)
    {
        to = std::min(to, m_frames);
        if (to <= m_end)
        {
            return;
        }
        const size_t held = m_needs.size();
        m_needs.resize(held + (to - m_end));
        double* needs = m_needs.data() + held - m_end;
        for (size_t j = m_end; j < to; ++j)
        {
            PrefetchFrame(at, j + kPrefetchFrames, m_frames);
            needs[j] = NeededReduction(at, j, m_ceiling);
        }
        m_end = to;
    }

    // Forgets the needs before `frame`.
    void DropBefore(size_t frame)
    {
        frame = std::min(frame, m_end);
        if (frame <= First())
        {
            return;
        }
        m_offset += frame - First();
        // What is dropped goes once it is most of the buffer, so the copying
        // stays a small share of the reading.
        if (m_offset > kRunFrames && 2 * m_offset > m_needs.size())
        {
            m_needs.erase(m_needs.begin(), m_needs.begin() + static_cast<std::ptrdiff_t>(m_offset));
            m_offset = 0;
        }
    }

    // The needs kept, of frames First() on.
    std::span<const double> Kept() const
    {
        return std::span<const double>(m_needs).subspan(m_offset);
    }
    size_t First() const { return m_end - (m_needs.size() - m_offset); }
    const double* ByFrame() const { return m_needs.data() + m_offset - First(); }

private:
    size_t m_frames;
    double m_ceiling;
    std::vector<double> m_needs;
    size_t m_offset = 0;
    size_t m_end = 0;
};

// The centred hold of the needed reduction (the largest need within
// halfWindow frames either side) of frames [from, to) into out; the needs
// reach min(frames, to + halfWindow).
void CentredHold(const SamplePeakWindows& windows, size_t frames, const NeedWindow& needs,
                 size_t from, size_t to, double* out)
{
    WindowMaxRun(needs.Kept(), needs.First(), frames, windows.halfWindow, windows.halfWindow, from,
                 to, out);
}

// The zero-phase smoothing of the hold: a pole from the hold's length.
double SmoothingPole(const SamplePeakWindows& windows)
{
    return std::exp(-2.0 / static_cast<double>(windows.holdLength));
}

// The centred hold of the needed reduction, smoothed without delay: the
// limiter's one whole-signal vector. The needs are read from `samples`.
std::vector<double> SmoothedHold(const SamplePeakWindows& windows, size_t frames,
                                 const double* samples, double ceiling,
                                 const WorkProgress& progress = {})
{
    // The hold reads every frame's need; the smoothing is two quicker passes.
    constexpr double kSmoothingFrom = 0.6;
    std::vector<double> smooth;
    smooth.reserve(frames);
    NeedWindow needs(frames, ceiling);
    std::vector<double> held(std::min(frames, kRunFrames));
    LoopProgress holding(PartOfProgress(progress, 0.0, kSmoothingFrom), frames);
    for (size_t from = 0; from < frames; from += kRunFrames)
    {
        holding.At(from);
        const size_t to = std::min(frames, from + kRunFrames);
        needs.ReadTo(to + windows.halfWindow, samples);
        CentredHold(windows, frames, needs, from, to, held.data());
        smooth.insert(smooth.end(), held.data(), held.data() + (to - from));
        needs.DropBefore(to > windows.halfWindow ? to - windows.halfWindow : 0);
    }
    const double pole = SmoothingPole(windows);
    ZeroPhaseOnePoleInPlace(smooth, 1.0 - pole, 0.0, -pole,
                            PartOfProgress(progress, kSmoothingFrom, 1.0));
    return smooth;
}

// Far below the rounding of a gain (a few 1e-17 near 1): what the streamed
// smoothing leaves out of a frame's value.
constexpr double kStreamedSmoothingLevel = 1e-20;

// SmoothedHold for an oversampled signal that is never held whole: the needs
// are read from the frames as they stream by, and each frame's smoothed value
// is ready once Reach() frames past it have been read. The backward half of
// the smoothing starts at rest far enough past each run that the values are
// those of SmoothedHold within kStreamedSmoothingLevel (exactly so near the end).
class StreamedSmoothedHold
{
public:
    StreamedSmoothedHold(const SamplePeakWindows& windows, size_t frames)
        : m_windows(windows), m_frames(frames), m_ahead(std::min(windows.halfWindow, frames - 1)),
          m_smooth(frames, 1.0 - SmoothingPole(windows), 0.0, -SmoothingPole(windows),
                   OnePoleSettleLength(SmoothingPole(windows), kStreamedSmoothingLevel))
    {
        m_reach = m_ahead + OnePoleSettleLength(SmoothingPole(windows), kStreamedSmoothingLevel);
    }

    size_t Reach() const { return m_reach; }

    // The first frame whose need a later Take still reads.
    size_t FirstNeedRead() const
    {
        return m_heldEnd > m_windows.halfWindow ? m_heldEnd - m_windows.halfWindow : 0;
    }

    // The smoothed values of frames [begin, end), the next in order, into out:
    // `at` (indexed by frame) holds frames up to end - 1 + Reach() (clipped
    // to the signal), those not yet read as they were made.
    void Take(size_t begin, size_t end, const double* at, NeedWindow& needs, double* out)
    {
        const size_t readTo = std::min(m_frames, end + m_reach);
        needs.ReadTo(readTo, at);
        // A frame's hold is known once the need halfWindow frames on is read.
        const size_t heldTo = readTo == m_frames ? m_frames : readTo - m_ahead;
        if (heldTo > m_heldEnd)
        {
            m_held.resize(heldTo - m_heldEnd);
            CentredHold(m_windows, m_frames, needs, m_heldEnd, heldTo, m_held.data());
            m_smooth.Push(m_held.data(), m_held.size());
            m_heldEnd = heldTo;
        }
        m_smooth.Take(end - begin, out);
    }

private:
    SamplePeakWindows m_windows;
    size_t m_frames;
    size_t m_ahead;
    ZeroPhaseOnePoleStream m_smooth;
    // The holds of one run, pushed to the smoothing at once.
    std::vector<double> m_held;
    size_t m_reach = 0;
    size_t m_heldEnd = 0;
};

// The gain of the sample-peak limiter applied to the frames in order, a run of
// frames at a time: the largest of the trail's release, the smoothed hold and
// the frame's own need (which alone guarantees gain <= ceiling / peak).
class SamplePeakGain
{
public:
    SamplePeakGain(const SamplePeakWindows& windows, double rate, size_t frames, double strength)
        : m_trailBehind(windows.trailBehind), m_ahead(std::min(windows.halfWindow, frames - 1)),
          m_frames(frames), m_strength(strength),
          m_fastRelease(std::min(kFastReleaseHz, 0.5 * rate * kBelowNyquist), rate),
          m_slowRelease(std::min(kSlowReleaseHz, 0.5 * rate * kBelowNyquist), rate)
    {
    }

    // How many frames past a frame must be at hand (unchanged) to limit it.
    size_t Reach() const { return m_ahead; }

    // The first frame whose need the run from `begin` on reads.
    size_t FirstNeedRead(size_t begin) const
    {
        return begin > m_trailBehind ? begin - m_trailBehind : 0;
    }

    // Limits frames [begin, end), the next in order. `samples` holds frames
    // samplesFirst .. end - 1 + Reach() (clipped to the signal), those from
    // begin on as yet unchanged: a frame's need is read before it changes.
    // smooth holds the smoothed hold of frames begin .. end - 1; needs holds
    // those of the frames from FirstNeedRead(begin) on that have been read.
    void Apply(size_t begin, size_t end, double* samples, size_t samplesFirst, const double* smooth,
               NeedWindow& needs)
    {
        double* const at = samples - 2 * samplesFirst; // indexed by frame
        needs.ReadTo(end + m_ahead, at);
        // The trail keeps the largest need from trailBehind frames back to
        // the frames ahead.
        m_trail.resize(end - begin);
        WindowMaxRun(needs.Kept(), needs.First(), m_frames, m_trailBehind, m_ahead, begin, end,
                     m_trail.data());
        const double* need = needs.ByFrame();
        const double* trails = m_trail.data();
        // The releases and the strength live in locals, out of reach of the
        // stores to the samples: kept in the object, the releases would make
        // the round trip through memory at every frame.
        BilinearLowPass fastRelease = m_fastRelease;
        BilinearLowPass slowRelease = m_slowRelease;
        const double strength = m_strength;
        for (size_t i = begin; i < end; ++i)
        {
            const double trail = trails[i - begin];
            const double fast = fastRelease.Step(trail);
            const double fastHold = std::max(fast, trail);
            const double release = std::max(slowRelease.Step(fastHold), fast);
            fastRelease.FlushTail(i);
            slowRelease.FlushTail(i);
            const double gain = 1.0 - std::max({release, smooth[i - begin], need[i]});
            for (size_t channel = 0; channel < 2; ++channel)
            {
                double& x = at[2 * i + channel];
                x = x + (gain * x - x) * strength;
            }
        }
        m_fastRelease = fastRelease;
        m_slowRelease = slowRelease;
    }

private:
    size_t m_trailBehind;
    size_t m_ahead;
    size_t m_frames;
    double m_strength;
    std::vector<double> m_trail;
    BilinearLowPass m_fastRelease;
    BilinearLowPass m_slowRelease;
};

// The sample-peak limiter proper, on a buffer that has passed the input checks,
// with strength in (0, 1]. The needed reduction is read from the samples as
// they are reached (frames ahead of the one being changed are still intact),
// so the only whole-signal vector is the smoothed hold.
void LimitSamplePeaks(AudioBuffer& buffer, double ceiling, double strength,
                      const WorkProgress& progress)
{
    // The look for a frame over the ceiling mostly stops early; the hold is
    // read ahead of the gain, which costs about as much.
    constexpr double kHoldFrom = 0.05;
    constexpr double kGainFrom = 0.5;
    if (!AnyFrameOver(buffer, ceiling, PartOfProgress(progress, 0.0, kHoldFrom)))
    {
        return;
    }
    const double rate = buffer.sampleRate;
    const size_t frames = buffer.FrameCount();
    double* samples = buffer.samples.data();
    const SamplePeakWindows windows(rate);
    const std::vector<double> smooth = SmoothedHold(windows, frames, samples, ceiling,
                                                    PartOfProgress(progress, kHoldFrom, kGainFrom));
    LoopProgress gainProgress(PartOfProgress(progress, kGainFrom, 1.0), frames);
    SamplePeakGain gain(windows, rate, frames, strength);
    NeedWindow needs(frames, ceiling);
    for (size_t begin = 0; begin < frames; begin += kRunFrames)
    {
        gainProgress.At(begin);
        const size_t end = std::min(frames, begin + kRunFrames);
        gain.Apply(begin, end, samples, 0, smooth.data() + begin, needs);
        needs.DropBefore(gain.FirstNeedRead(end));
    }
}

// StandardLimit on the buffer itself.
void StandardLimitInPlace(AudioBuffer& buffer, double ceiling, double strength,
                          const WorkProgress& progress = {})
{
    CheckLimiterInput(buffer, ceiling);
    const double share = LimiterShare(strength);
    if (share > 0.0)
    {
        LimitSamplePeaks(buffer, ceiling, share, progress);
    }
}

// Downsample(LimitSamplePeaks(Upsample(input))) without the oversampled copy
// of the whole track and in one making of it: the needs are read from the
// oversampled frames as they stream by, far enough ahead of the frames being
// limited that their smoothing is within kStreamedSmoothingLevel of the
// whole-signal one; the limited frames are brought down as they are done,
// into output (2 * input.FrameCount() values, which may be input's own).
void LimitOversampled(const AudioBuffer& input, const Oversampler& oversampler, double ceiling,
                      double share, double* output, const WorkProgress& progress)
{
    // The look for a frame over the ceiling mostly stops early; the stream
    // upsamples, limits and brings down every frame.
    constexpr double kStreamFrom = 0.05;
    const size_t inputFrames = input.FrameCount();
    const size_t factor = static_cast<size_t>(oversampler.Config().factor);
    const size_t frames = factor * inputFrames;
    const double rate = oversampler.UpsampledRate(input);

    const bool limits =
        share > 0.0 && AnyOversampledFrameOver(input, oversampler, ceiling,
                                               PartOfProgress(progress, 0.0, kStreamFrom));
    const SamplePeakWindows windows(rate);
    std::optional<StreamedSmoothedHold> smoother;
    std::optional<SamplePeakGain> gain;
    if (limits)
    {
        smoother.emplace(windows, frames);
        gain.emplace(windows, rate, frames, share);
    }
    NeedWindow needs(frames, ceiling);
    std::vector<double> smooth;
    // The stream hands over runs of a few thousand frames: the first run at
    // or past each report's frame count reports, limited or not.
    LoopProgress streaming(PartOfProgress(progress, kStreamFrom, 1.0), frames,
                           factor * kProgressFrames);
    StreamOversampled(
        input, oversampler, gain ? std::max(gain->Reach(), smoother->Reach()) : 0,
        [&](size_t begin, size_t end, double* window, size_t windowFirst)
        {
            streaming.At(begin);
            if (gain)
            {
                smooth.resize(end - begin);
                smoother->Take(begin, end, window - 2 * windowFirst, needs, smooth.data());
                gain->Apply(begin, end, window, windowFirst, smooth.data(), needs);
                needs.DropBefore(std::min(smoother->FirstNeedRead(), gain->FirstNeedRead(end)));
            }
        },
        output);
}

// TruePeakLimit on the buffer itself: the limited frames are brought down
// into its own samples as the stream leaves them behind, so no second
// whole-track buffer is taken (nor filled before the first report).
void TruePeakLimitInPlace(AudioBuffer& buffer, double ceilingLinear, int oversampleFactor,
                          double strength, const WorkProgress& progress)
{
    // The oversampled copies are reused from pass to pass.
    const TrackMemoryScope scratch;
    CheckOversampleFactor(oversampleFactor, kTruePeakFactorRefusal);
    if (oversampleFactor == 1)
    {
        StandardLimitInPlace(buffer, ceilingLinear, strength, progress);
        return;
    }
    // The limit streams the track once; the trim measures it at 4x.
    constexpr double kTrimFrom = 0.6;
    // The oversampler refuses an odd sample count first.
    const Oversampler oversampler(TruePeakConfig(oversampleFactor));
    oversampler.UpsampledRate(buffer);
    CheckLimiterInput(buffer, ceilingLinear);
    // A share of 0 still makes the round trip, and the result is a buffer of
    // the limiter's own at the input's rate, whatever the input carried.
    AudioBuffer limited;
    if (buffer.FrameCount() == 0)
    {
        // Refuses a rate of 0 as the round trip does.
        limited = oversampler.Downsample(oversampler.Upsample(buffer), buffer.sampleRate);
    }
    else
    {
        LimitOversampled(buffer, oversampler, ceilingLinear, LimiterShare(strength),
                         buffer.samples.data(), PartOfProgress(progress, 0.0, kTrimFrom));
        limited.sampleRate = buffer.sampleRate;
        limited.samples = std::move(buffer.samples);
    }
    buffer = std::move(limited);
    PeakTrimLoop(buffer, ceilingLinear, oversampleFactor, PartOfProgress(progress, kTrimFrom, 1.0));
}

} // namespace

AudioBuffer StandardLimit(const AudioBuffer& input, double ceilingLinear, double strength,
                          const WorkProgress& progress)
{
    CheckLimiterInput(input, ceilingLinear);
    AudioBuffer output = input;
    StandardLimitInPlace(output, ceilingLinear, strength, progress);
    return output;
}

AudioBuffer TruePeakLimit(const AudioBuffer& input, double ceilingLinear, int oversampleFactor,
                          double strength, const WorkProgress& progress)
{
    AudioBuffer output = input;
    TruePeakLimitInPlace(output, ceilingLinear, oversampleFactor, strength, progress);
    return output;
}

AudioBuffer LookaheadLimit(const AudioBuffer& input, double ceilingLinear, int oversampleFactor,
                           double strength)
{
    CheckOversampleFactor(oversampleFactor, kLookaheadFactorRefusal);
    return LookaheadLimiter{ceilingLinear, oversampleFactor, strength}.Process(input);
}

AudioBuffer Stage4Limit(const AudioBuffer& input, double ceilingLinear, int limiterMode,
                        int oversampleFactor, double strength)
{
    switch (limiterMode)
    {
    case LimiterLookaheadTruePeak:
        return LookaheadLimit(input, ceilingLinear, oversampleFactor, strength);
    case LimiterTruePeak:
        return TruePeakLimit(input, ceilingLinear, oversampleFactor, strength);
    default:
        return StandardLimit(input, ceilingLinear, strength);
    }
}

void Stage4LimitInPlace(AudioBuffer& buffer, double ceilingLinear, int limiterMode,
                        int oversampleFactor, double strength, const WorkProgress& progress)
{
    switch (limiterMode)
    {
    case LimiterLookaheadTruePeak:
        CheckOversampleFactor(oversampleFactor, kLookaheadFactorRefusal);
        LookaheadLimiter{ceilingLinear, oversampleFactor, strength}.ProcessInPlace(buffer,
                                                                                   progress);
        return;
    case LimiterTruePeak:
        TruePeakLimitInPlace(buffer, ceilingLinear, oversampleFactor, strength, progress);
        return;
    default:
        StandardLimitInPlace(buffer, ceilingLinear, strength, progress);
    }
}

void PeakTrimLoop(AudioBuffer& buffer, double ceilingLinear, int oversampleFactor,
                  const WorkProgress& progress)
{
    CheckLimiterInput(buffer, ceilingLinear);
    if (oversampleFactor <= 1)
    {
        // The sample peak is one quick read; the scalings report.
        for (int pass = 0; pass < kTrimPasses; ++pass)
        {
            const double peak = LargestMagnitude(buffer.samples);
            if (!(peak > ceilingLinear))
            {
                return;
            }
            const double gain = ceilingLinear / std::max(peak, kSmallestPeak);
            if (gain != 1.0)
            {
                ScaleSamples(buffer.samples, gain,
                             PartOfProgress(progress, double(pass) / kTrimPasses,
                                            double(pass + 1) / kTrimPasses));
            }
        }
        return;
    }

    // The shares of the time: the first measurement upsamples most of a
    // limited track, the second only the blocks next to the ceiling.
    constexpr double kFirstScaleFrom = 0.75;
    constexpr double kSecondMeasurementFrom = 0.85;
    constexpr double kSecondScaleFrom = 0.9;

    // First measurement: the buffer's estimate, with a bound for every block.
    const Oversampler oversampler(TruePeakConfig(std::max(oversampleFactor, kTruePeakMeterFactor)));
    const std::vector<double> blockPeaks = OversampledBlockPeakBounds(
        buffer, oversampler, PartOfProgress(progress, 0.0, kFirstScaleFrom));
    const double peak =
        blockPeaks.empty() ? 0.0 : *std::max_element(blockPeaks.begin(), blockPeaks.end());
    if (!(peak > ceilingLinear))
    {
        return;
    }
    const double gain = ceilingLinear / std::max(peak, kSmallestPeak);
    if (gain != 1.0)
    {
        ScaleSamples(buffer.samples, gain,
                     PartOfProgress(progress, kFirstScaleFrom, kSecondMeasurementFrom));
    }

    // Second measurement. The upsampling is linear, so a block now reads at
    // most its earlier bound times the gain, give or take rounding: only blocks
    // that end up within rounding of the ceiling can still be over it.
    const double secondPeak = ForEachReported(
        blockPeaks.size(), kPeakBlocksPerReport,
        PartOfProgress(progress, kSecondMeasurementFrom, kSecondScaleFrom), 0.0,
        [&blockPeaks, gain, ceilingLinear, &buffer, &oversampler](double& peak, size_t b)
        {
            if (blockPeaks[b] * gain >= ceilingLinear * (1.0 - kLinearityMargin))
            {
                peak = std::max(peak, OversampledBlockPeak(buffer, oversampler, b));
            }
        });
    if (!(secondPeak > ceilingLinear))
    {
        return;
    }
    const double secondGain = ceilingLinear / std::max(secondPeak, kSmallestPeak);
    if (secondGain != 1.0)
    {
        ScaleSamples(buffer.samples, secondGain, PartOfProgress(progress, kSecondScaleFrom, 1.0));
    }
}
