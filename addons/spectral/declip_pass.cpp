#include "addons/spectral/declip_pass.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/spectral_band.h"
#include "addons/kit/spectral_frame.h"
#include "engine/decibels.h"
#include "engine/reported_copy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

constexpr int kMostPasses = 32;
constexpr std::size_t kShortFrame = 4096;
constexpr std::size_t kLongFrame = 8192;
constexpr double kLongFrameFrom = 1.5;

// How far a mark reaches on each side of a clipped sample.
constexpr std::size_t kMarkReach = 2;

// In pass p of P a bin is kept when a bin within the smoothing radius reaches
// (p + 1) / P of this many dB under the frame's strongest: the first pass
// rebuilds the peaks from the loudest partials alone, the last from all but
// the faintest bins. Clipping spreads its error thinly over many bins, far
// under the partials it flattened, so it is left out until the marked samples
// have taken the partials' shape.
constexpr double kDeepestShareDb = -60.0;

// The share of the frame's strongest bin that keeps a bin in pass p of P.
double KeptShare(int pass, int passes)
{
    return std::pow(10.0, kDeepestShareDb * static_cast<double>(pass + 1) /
                              static_cast<double>(passes) / 20.0);
}

// The frame rule of a resynthesis: the bins outside the band are cleared, and
// so is every bin that lies farther than the radius from any bin reaching the
// pass's share of the strongest band bin. Kept bins are left as they are.
class ResynthesisRule
{
public:
    ResynthesisRule(const SpectralBand& band, int radius, std::size_t bins)
        : m_band(band), m_radius(std::max(radius, 0)), m_magnitudes(bins), m_kept(bins)
    {
    }

    void SetPass(int pass, int passes) { m_share = KeptShare(pass, passes); }

    void operator()(FrameSpectrum& spectrum)
    {
        const std::size_t bins = m_magnitudes.size();
        double strongest = 0.0;
        for (std::size_t k = 0; k < bins; ++k)
        {
            if (!m_band.Contains(k))
            {
                spectrum[k] = 0.0;
            }
            // Without std::hypot's overflow guard, as the bin followers do.
            m_magnitudes[k] = std::sqrt(std::norm(spectrum[k]));
            strongest = std::max(strongest, m_magnitudes[k]);
        }
        std::fill(m_kept.begin(), m_kept.end(), false);
        const double least = m_share * strongest;
        const std::size_t radius = static_cast<std::size_t>(m_radius);
        for (std::size_t k = 0; k < bins; ++k)
        {
            if (m_magnitudes[k] >= least && m_magnitudes[k] > 0.0)
            {
                const std::size_t first = k > radius ? k - radius : 0;
                const std::size_t last = std::min(bins - 1, k + radius);
                std::fill(m_kept.begin() + static_cast<long>(first),
                          m_kept.begin() + static_cast<long>(last) + 1, true);
            }
        }
        for (std::size_t k = 0; k < bins; ++k)
        {
            if (!m_kept[k])
            {
                spectrum[k] = 0.0;
            }
        }
    }

private:
    SpectralBand m_band;
    int m_radius;
    double m_share = 1.0;
    std::vector<double> m_magnitudes;
    std::vector<bool> m_kept;
};

// A rebuilt value of a marked sample whose input was `input`: at least the
// input's magnitude with its sign (a clipped peak was at least as high as its
// flat top), at most `bound` times it. A value that is not a number gives the
// input.
double DeclipBounded(double rebuilt, double input, double bound)
{
    // Worked on magnitudes, so that the clamp's answer to a NaN is the input.
    const double magnitude = std::fabs(input);
    const double rebuiltMagnitude =
        ClampToRange(std::signbit(input) ? -rebuilt : rebuilt, magnitude, magnitude * bound);
    return std::signbit(input) ? -rebuiltMagnitude : rebuiltMagnitude;
}

// How close to the flat top of its sign a marked sample must lie to count as
// clipped: about three steps of 16-bit audio at full scale, so that a top that
// went through a fixed-point file still reads as flat.
constexpr double kFlatTopShare = 1.0 - 1e-4;

// Calls run(first, end) for every run [first, end) of flagged samples of one
// sign; the share of the samples passed goes to progress as it goes.
template <typename Run>
void ForEachRun(std::span<const double> x, const std::vector<bool>& flags, Run run,
                const WorkProgress& progress = {})
{
    LoopProgress reported(progress, x.size());
    std::size_t i = 0;
    while (i < x.size())
    {
        reported.At(i);
        if (!flags[i])
        {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < x.size() && flags[end] && std::signbit(x[end]) == std::signbit(x[i]))
        {
            ++end;
        }
        run(i, end);
        i = end;
    }
}

// A flat top that clipping leaves is at least this many samples at the
// channel's extreme: a single sample there is a peak like any other, and a
// track whose highest sample stands alone was never clipped.
constexpr std::size_t kShortestFlatTop = 2;

// The largest finite magnitude of each sign in a channel.
struct Tops
{
    double positive = 0.0;
    double negative = 0.0;

    double Of(double value) const { return std::signbit(value) ? negative : positive; }
};

Tops TopsOf(std::span<const double> x, const WorkProgress& progress)
{
    return ForEachReported(x.size(), kProgressFrames, progress, Tops{},
                           [values = x.data()](Tops& tops, std::size_t i)
                           {
                               const double value = values[i];
                               if (std::isfinite(value))
                               {
                                   tops.positive = std::max(tops.positive, value);
                                   tops.negative = std::max(tops.negative, -value);
                               }
                           });
}

// Of finding the clipped samples, the shares up to which the channel's tops
// are read and the samples are read; the runs too short to be flat tops take
// the rest.
constexpr double kClippedTopsShare = 0.25;
constexpr double kClippedReadShare = 0.6;

// Which marked samples may be rebuilt: those on a flat top that clipping
// leaves, runs of at least two samples of one sign at the largest magnitude
// of that sign in the channel. A marked sample below it (a widened neighbour,
// a natural peak near the clip level) or alone at it was never clipped: its
// value is known, and rebuilding it could only move it away.
std::vector<bool> ClippedSamples(std::span<const double> x, const std::vector<bool>& marks,
                                 double clipLevel, const WorkProgress& progress)
{
    const Tops tops = TopsOf(x, PartOfProgress(progress, 0.0, kClippedTopsShare));
    std::vector<bool> clipped(x.size(), false);
    ForEachReported(
        x.size(), kProgressFrames, PartOfProgress(progress, kClippedTopsShare, kClippedReadShare),
        [values = x.data(), &clipped, &marks, tops, clipLevel](std::size_t i)
        {
            const double top = tops.Of(values[i]);
            clipped[i] = marks[i] && std::fabs(values[i]) >= clipLevel &&
                         (std::fabs(values[i]) >= kFlatTopShare * top || std::isinf(values[i]));
        });
    ForEachRun(
        x, clipped,
        [&clipped](std::size_t first, std::size_t end)
        {
            if (end - first < kShortestFlatTop)
            {
                std::fill(clipped.begin() + static_cast<long>(first),
                          clipped.begin() + static_cast<long>(end), false);
            }
        },
        PartOfProgress(progress, kClippedReadShare, 1.0));
    return clipped;
}

// Runs shorter than this read their flanks from the nearest two samples on
// each side; a longer run reads each flank over half its length, so that a
// ripple riding on a flank does not tilt a peak that wide.
constexpr std::size_t kLongestCubicRun = 4;

// The magnitude the smooth peak under the run of clipped samples [first, end)
// reaches at sample i by the run's flanks: the cubic through the sample next
// to the run and the one a span further out on each side, and no higher than
// either flank's slope carried on in a straight line (a peak bends away under
// the lines of its flanks). NaN where the flanks say nothing: a neighbour
// beyond the track, or a flank that does not rise towards the run.
double SlopeHeight(std::span<const double> x, std::size_t first, std::size_t end, std::size_t i)
{
    const std::size_t length = end - first;
    const std::size_t span = length < kLongestCubicRun ? 1 : length / 2;
    if (first < span + 1 || end + span >= x.size())
    {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double sign = std::signbit(x[first]) ? -1.0 : 1.0;
    const double width = static_cast<double>(span);
    const double at[4] = {static_cast<double>(first - 1 - span), static_cast<double>(first - 1),
                          static_cast<double>(end), static_cast<double>(end + span)};
    const double value[4] = {sign * x[first - 1 - span], sign * x[first - 1], sign * x[end],
                             sign * x[end + span]};
    const double leftSlope = (value[1] - value[0]) / width;
    const double rightSlope = (value[2] - value[3]) / width;
    if (!(leftSlope > 0.0 && rightSlope > 0.0))
    {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double t = static_cast<double>(i);
    const double lines =
        std::min(value[1] + leftSlope * (t - at[1]), value[2] + rightSlope * (at[2] - t));
    double cubic = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        double weight = 1.0;
        for (int k = 0; k < 4; ++k)
        {
            if (k != j)
            {
                weight *= (t - at[k]) / (at[j] - at[k]);
            }
        }
        cubic += weight * value[j];
    }
    return std::min(cubic, lines);
}

// The highest the flanks of the run [first, end) let its peak reach.
double RunSlopeHeight(std::span<const double> x, std::size_t first, std::size_t end)
{
    double height = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = first; i < end; ++i)
    {
        height = std::fmax(height, SlopeHeight(x, first, end, i));
    }
    return height;
}

// How far under the flat tops the trial clip lies.
constexpr double kTrialClipDb = -0.5;

// Fewer peaks than this under the trial clip say too little about the track.
constexpr std::size_t kFewestTrialPeaks = 8;

// The share a quarter of the shares fall under, at most 1; 1 when there are
// too few to judge by.
double LowerQuarterShare(std::vector<double>& shares)
{
    if (shares.size() < kFewestTrialPeaks)
    {
        return 1.0;
    }
    const auto quarter = shares.begin() + static_cast<long>(shares.size() / 4);
    std::nth_element(shares.begin(), quarter, shares.end());
    return std::min(1.0, *quarter);
}

// Of judging the flanks, the shares up to which the channel's tops are read,
// the trial copy is made and the trial clip is made; reading the peaks it cut
// takes the rest.
constexpr double kTrialTopsShare = 0.15;
constexpr double kTrialCopyShare = 0.25;
constexpr double kTrialClipShare = 0.35;

// How far the flanks of a channel's short and long runs can be trusted.
struct FlankTrust
{
    double shortRuns = 1.0;
    double longRuns = 1.0;

    double Of(std::size_t runLength) const
    {
        return runLength < kLongestCubicRun ? shortRuns : longRuns;
    }
};

// The channel is clipped once more, half a dB under its flat tops, and every
// peak that trial cuts but the real clip left whole shows how high a peak rose
// over the trial level against how high its flanks said it would. Smooth peaks
// rise at least as high as their flanks say; the peaks of a track that was
// already clipped when it was mixed turn flat just past their steep flanks and
// fall short, the more so the wider their flat tops. So runs are judged by the
// whole peaks of their own kind, short or long: the share a quarter of those
// peaks fall under, at most 1, is how far the rebuilt peaks may rise over
// their flat tops, and without enough whole peaks the flanks are taken as they
// are.
FlankTrust FlankTrustOf(std::span<const double> x, const WorkProgress& progress)
{
    const Tops tops = TopsOf(x, PartOfProgress(progress, 0.0, kTrialTopsShare));
    const double trialShare = DbToGain(kTrialClipDb);
    const Tops trialTops{trialShare * tops.positive, trialShare * tops.negative};
    // Copied a run at a time, so that the first touch of the trial's memory is
    // reported, and whole: grown a sample at a time, the copy cost the pass a
    // store of its end at every sample.
    std::vector<double> trial = ReportedCopy<double>(
        x, x.size(), kProgressFrames, PartOfProgress(progress, kTrialTopsShare, kTrialCopyShare));
    std::vector<bool> cut(x.size(), false);
    ForEachReported(x.size(), kProgressFrames,
                    PartOfProgress(progress, kTrialCopyShare, kTrialClipShare),
                    [values = x.data(), trial = trial.data(), &cut, trialTops](std::size_t i)
                    {
                        const double level = trialTops.Of(values[i]);
                        if (level > 0.0 && std::fabs(values[i]) >= level)
                        {
                            trial[i] = std::copysign(level, values[i]);
                            cut[i] = true;
                        }
                    });
    std::vector<double> shortShares;
    std::vector<double> longShares;
    ForEachRun(
        trial, cut,
        [&](std::size_t first, std::size_t end)
        {
            double peak = 0.0;
            for (std::size_t i = first; i < end; ++i)
            {
                peak = std::max(peak, std::fabs(x[i]));
            }
            const double level = trialTops.Of(x[first]);
            const double flanks = RunSlopeHeight(trial, first, end);
            if (end - first >= kShortestFlatTop && peak < kFlatTopShare * tops.Of(x[first]) &&
                flanks > level)
            {
                (end - first < kLongestCubicRun ? shortShares : longShares)
                    .push_back((peak - level) / (flanks - level));
            }
        },
        PartOfProgress(progress, kTrialClipShare, 1.0));
    return {LowerQuarterShare(shortShares), LowerQuarterShare(longShares)};
}

// The share of bounding the runs that judging the channel's flanks takes.
constexpr double kFlankTrustShare = 0.9;

// Each rebuilt sample stays no higher than its run's flanks let the peak
// reach; where they let it reach no higher than the flat top, or say nothing,
// it keeps its input. The resynthesis alone overshoots a run that clipping
// barely cut: the strong partials it keeps ring on past the true peak. In a
// short run, where a little overshoot already costs more than the flat top
// did, the two heights over the flat top are trusted only as far as they
// agree: the lower times its share of the higher.
void BoundRunsBySlopes(std::vector<double>& y, std::span<const double> x,
                       const std::vector<bool>& clipped, const WorkProgress& progress)
{
    const FlankTrust trust = FlankTrustOf(x, PartOfProgress(progress, 0.0, kFlankTrustShare));
    ForEachRun(
        x, clipped,
        [&](std::size_t first, std::size_t end)
        {
            const bool shortRun = end - first < kLongestCubicRun;
            const double share = trust.Of(end - first);
            for (std::size_t i = first; i < end; ++i)
            {
                const double top = std::fabs(x[i]);
                const double height = SlopeHeight(x, first, end, i);
                if (!(height > top))
                {
                    y[i] = x[i];
                    continue;
                }
                const double spectral = std::fabs(y[i]) - top;
                const double slopes = height - top;
                const double lower = std::min(spectral, slopes);
                const double upper = std::max(spectral, slopes);
                const double excess = share * (shortRun ? lower * (lower / upper) : lower);
                y[i] = std::copysign(top + excess, x[i]);
            }
        },
        PartOfProgress(progress, kFlankTrustShare, 1.0));
}

// A run of clipped samples shorter than this hides too little of a peak for
// the bound to be the only thing holding its rebuild down: reaching the bound
// there says the resynthesis, not the signal, set the height.
constexpr std::size_t kShortestBoundedRun = 4;

// Where the rebuild of a run of clipped samples cannot be trusted, the run
// keeps its input: a run within a hop of either end of the track, where the
// frames read silence beyond the end and the hard edge they see spreads over
// every bin, and a short run with a sample the last pass's bound holds down.
void KeepUntrustedRuns(std::vector<double>& y, std::span<const double> x,
                       const std::vector<bool>& clipped, std::size_t hop, double bound,
                       const WorkProgress& progress)
{
    const std::size_t n = x.size();
    ForEachRun(
        x, clipped,
        [&](std::size_t first, std::size_t end)
        {
            bool atBound = false;
            for (std::size_t i = first; i < end; ++i)
            {
                atBound = atBound || std::fabs(y[i]) >= bound * std::fabs(x[i]);
            }
            const bool atEdge = first < hop || n - end < hop;
            if (atEdge || (atBound && end - first < kShortestBoundedRun))
            {
                std::copy(x.begin() + static_cast<long>(first), x.begin() + static_cast<long>(end),
                          y.begin() + static_cast<long>(first));
            }
        },
        progress);
}

// What the steps of a channel's rebuild cost against one another, as measured
// on a four-minute track: marking the clipped samples and the hops over them,
// finding the flat tops, copying the channel, a pass's frames worked and left
// out, keeping the untrusted runs, bounding the runs by their flanks and the
// post gain.
constexpr double kMarkingCost = 0.3;
constexpr double kFlatTopsCost = 1.0;
constexpr double kCopyingCost = 0.2;
constexpr double kWorkedPassCost = 4.0;
constexpr double kLeftOutPassCost = 0.1;
constexpr double kKeepingCost = 0.2;
constexpr double kBoundingCost = 1.5;
constexpr double kPostGainCost = 0.1;

// Of marking, the share that reading the samples takes; finding the hops over
// the marks takes the rest.
constexpr double kMarkReadShare = 0.6;

// What the steps after marking cost, with passes of the given cost.
double RestCost(double passCost, int passes)
{
    return kFlatTopsCost + kCopyingCost + passCost * static_cast<double>(passes) + kKeepingCost +
           kBoundingCost + kPostGainCost;
}

// Hands a channel's progress out to its steps in turn, each a part by its
// cost out of the whole cost.
class DeclipSteps
{
public:
    DeclipSteps(WorkProgress progress, double wholeCost)
        : m_progress(std::move(progress)), m_wholeCost(wholeCost)
    {
    }

    // The progress of the next step.
    WorkProgress Next(double cost)
    {
        const double from = m_spent / m_wholeCost;
        m_spent += cost;
        return PartOfProgress(m_progress, from, std::min(m_spent / m_wholeCost, 1.0));
    }

private:
    WorkProgress m_progress;
    double m_wholeCost;
    double m_spent = 0.0;
};

// The post gain over the rebuilt samples, into the channel.
void ApplyPostGain(std::span<const double> y, double postGain, std::vector<double>& samples,
                   const WorkProgress& progress)
{
    ForEachReported(y.size(), kProgressFrames, progress,
                    [to = samples.data(), from = y.data(), postGain](std::size_t i)
                    { to[i] = from[i] * postGain; });
}

// One flag per hop of the track: whether any sample in it is marked.
std::vector<bool> MarkedHops(const std::vector<bool>& marks, std::size_t hop,
                             const WorkProgress& progress)
{
    std::vector<bool> hops((marks.size() + hop - 1) / hop, false);
    ForEachReported(marks.size(), kProgressFrames, progress,
                    [&marks, &hops, hop](std::size_t i)
                    {
                        if (marks[i])
                        {
                            hops[i / hop] = true;
                        }
                    });
    return hops;
}

// Whether any sample reaches the level, read a run at a time with a report
// before each: on a long track the read alone is long enough to be waited on.
bool ReachesLevel(std::span<const double> x, double level, const WorkProgress& progress)
{
    LoopProgress reported(progress, x.size());
    for (std::size_t begin = 0; begin < x.size(); begin += kProgressFrames)
    {
        reported.At(begin);
        const auto end = x.begin() + static_cast<long>(std::min(x.size(), begin + kProgressFrames));
        if (std::any_of(x.begin() + static_cast<long>(begin), end,
                        [level](double v) { return std::fabs(v) >= level; }))
        {
            return true;
        }
    }
    return false;
}

} // namespace

int DeclipPassCount(double iterations)
{
    return static_cast<int>(std::lround(ClampToRange(iterations, 1.0, kMostPasses)));
}

std::size_t DeclipFrameLength(double oversampling)
{
    return oversampling >= kLongFrameFrom ? kLongFrame : kShortFrame;
}

double DeclipBound(int pass, int passes)
{
    return (1.0 - static_cast<double>(pass) / static_cast<double>(passes)) * 2.0 + 1.0;
}

std::vector<bool> MarkClippedSamples(std::span<const double> samples, double clipLevel,
                                     const WorkProgress& progress)
{
    std::vector<bool> marks(samples.size(), false);
    ForEachReported(
        samples.size(), kProgressFrames, progress,
        [values = samples.data(), count = samples.size(), &marks, clipLevel](std::size_t i)
        {
            if (std::fabs(values[i]) >= clipLevel)
            {
                const std::size_t first = i > kMarkReach ? i - kMarkReach : 0;
                const std::size_t last = std::min(count - 1, i + kMarkReach);
                std::fill(marks.begin() + static_cast<long>(first),
                          marks.begin() + static_cast<long>(last) + 1, true);
            }
        });
    return marks;
}

void RunDeclipPass(std::vector<double>& samples, double sampleRate, const DeclipSettings& settings,
                   const WorkProgress& progress)
{
    const std::vector<double>& x = samples;
    const double level = settings.clipLevel;
    if (!ReachesLevel(x, level, PartOfProgress(progress, 0.0, 0.0)))
    {
        ApplyPostGain(x, settings.postGain, samples, progress);
        return;
    }
    // Marking takes its share of the least the rebuild can cost, with no frame
    // worked; the other steps get theirs once the frames the passes work are
    // known.
    const double markingShare =
        kMarkingCost / (kMarkingCost + RestCost(kLeftOutPassCost, settings.passes));
    const WorkProgress marking = PartOfProgress(progress, 0.0, markingShare);
    const std::vector<bool> marks =
        MarkClippedSamples(x, level, PartOfProgress(marking, 0.0, kMarkReadShare));
    SpectralFrame frame(settings.frameLength);
    ResynthesisRule rule(
        SpectralBandLimits(settings.lowHz, settings.highHz, sampleRate, settings.frameLength),
        settings.smoothingRadius, frame.BinCount());
    const long hop = static_cast<long>(frame.Hop());
    const std::vector<bool> markedHops =
        MarkedHops(marks, frame.Hop(), PartOfProgress(marking, kMarkReadShare, 1.0));
    const long hopCount = static_cast<long>(markedHops.size());
    const long hopsPerFrame = static_cast<long>(frame.FrameLength()) / hop;
    const auto anyMarkedHop = [&](long first, long end)
    {
        for (long h = std::max(0L, first); h < std::min(hopCount, end); ++h)
        {
            if (markedHops[static_cast<std::size_t>(h)])
            {
                return true;
            }
        }
        return false;
    };
    // Frames start on whole hops, from H - N on.
    const FrameWanted overAMark = [&](long frameStart)
    { return anyMarkedHop(frameStart / hop, frameStart / hop + hopsPerFrame); };
    const FrameWanted wanted = settings.workEveryFrame ? FrameWanted{} : overAMark;
    const MonoFrameRule resynthesis = [&rule](FrameSpectrum& spectrum) { rule(spectrum); };

    // A frame worked lies over a mark or shares its transform with one that
    // does, a hop away, so the samples the frame may have written lie within
    // a frame and a hop of a mark; the others still hold the input.
    std::vector<bool> written(markedHops.size(), settings.workEveryFrame);
    for (long h = 0; h < hopCount; ++h)
    {
        written[static_cast<std::size_t>(h)] = written[static_cast<std::size_t>(h)] ||
                                               anyMarkedHop(h - hopsPerFrame, h + hopsPerFrame + 1);
    }

    const double worked = frame.WorkedShare(x.size(), wanted);
    const double passCost = kWorkedPassCost * worked + kLeftOutPassCost * (1.0 - worked);
    DeclipSteps steps(PartOfProgress(progress, markingShare, 1.0),
                      RestCost(passCost, settings.passes));
    const std::vector<bool> clipped = ClippedSamples(x, marks, level, steps.Next(kFlatTopsCost));
    std::vector<double> y =
        ReportedCopy<double>(x, x.size(), kProgressFrames, steps.Next(kCopyingCost));
    for (int p = 0; p < settings.passes; ++p)
    {
        rule.SetPass(p, settings.passes);
        frame.Process(y, y, resynthesis, wanted, steps.Next(passCost));
        const double b = DeclipBound(p, settings.passes);
        for (long h = 0; h < hopCount; ++h)
        {
            if (!written[static_cast<std::size_t>(h)])
            {
                continue;
            }
            const std::size_t end = std::min(y.size(), static_cast<std::size_t>((h + 1) * hop));
            for (std::size_t i = static_cast<std::size_t>(h * hop); i < end; ++i)
            {
                if (clipped[i])
                {
                    y[i] = DeclipBounded(y[i], x[i], b);
                }
                else
                {
                    y[i] = x[i];
                }
            }
        }
    }
    KeepUntrustedRuns(y, x, clipped, frame.Hop(), DeclipBound(settings.passes - 1, settings.passes),
                      steps.Next(kKeepingCost));
    BoundRunsBySlopes(y, x, clipped, steps.Next(kBoundingCost));
    ApplyPostGain(y, settings.postGain, samples, steps.Next(kPostGainCost));
}
