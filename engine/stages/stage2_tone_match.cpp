#include "engine/stages/stage2_tone_match.h"

#include "engine/dsp/fir_filter.h"
#include "engine/stages/correction_bound.h"
#include "engine/stages/tone_spectrum.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <stdexcept>

namespace
{

// Adaptive strength: full confidence up to this spectral distance...
constexpr double kConfidentDistanceDb = 3.0;
// ...falling smoothly to its least value at this distance and beyond.
constexpr double kDoubtfulDistanceDb = 12.0;
constexpr double kLeastConfidence = 0.35;

// The reference's targets as stage 2 reads them: a bin that is not a finite
// number says nothing about the target, so it reads as the track's own level
// there and neither moves the track nor counts towards the distance.
std::vector<double> ReadableTarget(const std::vector<double>& reference,
                                   const std::vector<double>& track, double floor)
{
    std::vector<double> target(reference);
    for (std::size_t k = 0; k < target.size(); ++k)
    {
        if (!std::isfinite(target[k]))
        {
            target[k] = FloorLevel(track[k], floor);
        }
    }
    return target;
}

// How far the track's spectrum is to be moved, per bin.
std::vector<double> CorrectionRatio(const std::vector<double>& target,
                                    const std::vector<double>& track, double floor)
{
    std::vector<double> ratio(track.size());
    for (std::size_t k = 0; k < track.size(); ++k)
    {
        ratio[k] = target[k] / FloorLevel(track[k], floor);
    }
    return ratio;
}

std::vector<double> Smooth(const std::vector<double>& curve, const ToneMatchSettings& settings,
                           int sampleRate)
{
    return SmoothSpectrum(curve, sampleRate, settings.fftSize, settings.smoothingOctaveDenominator,
                          settings.floor);
}

std::vector<double> DesignCorrectionFilter(const std::vector<double>& ratio,
                                           const ToneMatchSettings& settings, int sampleRate)
{
    std::vector<double> curve = Smooth(ratio, settings, sampleRate);
    if (settings.psychoacoustic)
    {
        PsychoacousticExponent(curve, sampleRate, settings.fftSize, settings.floor);
    }
    return DesignFirFromCurve(curve, settings.fftSize);
}

double SmoothedDistance(const std::vector<double>& track, const std::vector<double>& reference,
                        const ToneMatchSettings& settings, int sampleRate)
{
    return SpectralDistance(Smooth(track, settings, sampleRate),
                            Smooth(reference, settings, sampleRate), settings.floor);
}

std::vector<double> AverageSelectedSpectrum(const std::vector<double>& selected,
                                            const PieceAnalysis& analysis, int fftSize)
{
    return AverageSpectrum(selected, analysis.selectedCount, analysis.pieceLength, fftSize);
}

// A smooth step from full confidence down to the least; an unknown (NaN)
// distance is treated as a far one.
double AdaptiveConfidence(double distanceDb)
{
    if (distanceDb <= kConfidentDistanceDb)
    {
        return 1.0;
    }
    if (!(distanceDb < kDoubtfulDistanceDb))
    {
        return kLeastConfidence;
    }
    const double t = std::clamp((distanceDb - kConfidentDistanceDb) /
                                    (kDoubtfulDistanceDb - kConfidentDistanceDb),
                                0.0, 1.0);
    return 1.0 - (1.0 - kLeastConfidence) * t * t * (3.0 - 2.0 * t);
}

// The figures of a stage-2 result, before any signal is blended.
ToneMatchResult UnblendedResult(double spectralDistanceDb, const ToneMatchSettings& settings)
{
    ToneMatchResult result;
    result.spectralDistanceDb = spectralDistanceDb;
    result.confidence = settings.adaptiveStrength ? AdaptiveConfidence(spectralDistanceDb) : 1.0;
    // fmax/fmin rather than clamp, so that a NaN strength applies nothing.
    const double strength = std::fmin(std::fmax(settings.stage2Strength, 0.0), 1.0);
    result.appliedStrength = result.confidence * strength;
    return result;
}

// dry + (wet - dry) * amount at sample i; where the wet signal is missing the
// dry one stays.
double BlendAt(const std::vector<double>& dry, const std::vector<double>& wet, std::size_t i,
               double amount)
{
    return i < wet.size() ? dry[i] + (wet[i] - dry[i]) * amount : dry[i];
}

// The correction filters and the spectral distance: everything of stage 2
// that is measured on the loud pieces rather than applied to the whole track.
struct CorrectionDesign
{
    std::vector<double> midFir;
    std::vector<double> sideFir;
    double spectralDistanceDb = 0.0;
};

// Measures one of the track's spectra, mid or side, of its selected pieces.
using TrackSpectrum = std::function<std::vector<double>()>;

CorrectionDesign DesignCorrection(const PieceAnalysis& level, const TrackSpectrum& measureMid,
                                  const TrackSpectrum& measureSide,
                                  const MidSideMagnitudes& targets,
                                  const ToneMatchSettings& settings, int sampleRate)
{
    const int fftSize = settings.fftSize;
    if (fftSize < 2 || (fftSize & (fftSize - 1)) != 0)
    {
        throw std::invalid_argument("FFT size must be a power of two");
    }
    // Without one whole frame there is no spectrum to measure, and dividing by
    // an empty one would ask for a boost of 1 / floor.
    if (level.selectedCount < 1 || level.pieceLength < fftSize)
    {
        throw std::runtime_error("Input audio too short for FFT size");
    }

    const std::vector<double> trackMid = measureMid();
    if (targets.mid.size() != trackMid.size())
    {
        throw std::runtime_error("Reference profile mid spectrum size mismatch");
    }
    const std::vector<double> targetMid = ReadableTarget(targets.mid, trackMid, settings.floor);
    std::vector<double> midRatio = CorrectionRatio(targetMid, trackMid, settings.floor);
    BoundMidCorrection(midRatio, sampleRate, fftSize);
    std::vector<double> midFir = DesignCorrectionFilter(midRatio, settings, sampleRate);
    const double midDistanceDb = SmoothedDistance(trackMid, targetMid, settings, sampleRate);

    const std::vector<double> trackSide = measureSide();
    if (targets.side.size() != trackSide.size())
    {
        throw std::runtime_error("Reference profile side spectrum size mismatch");
    }
    const std::vector<double> targetSide = ReadableTarget(targets.side, trackSide, settings.floor);
    std::vector<double> sideRatio = CorrectionRatio(targetSide, trackSide, settings.floor);
    BoundSideCorrection(sideRatio, trackSide, trackMid, sampleRate, fftSize);
    if (settings.sideAmount != 1.0)
    {
        // 0 removes the side correction, 2 doubles its deviation from flat.
        // The amount is the user's own push past the match, so it scales the
        // bounded ratio; a bin the bound keeps from rising stays at 1.
        for (double& value : sideRatio)
        {
            value = (value - 1.0) * settings.sideAmount + 1.0;
        }
    }
    std::vector<double> sideFir = DesignCorrectionFilter(sideRatio, settings, sampleRate);
    const double sideDistanceDb = SmoothedDistance(trackSide, targetSide, settings, sampleRate);

    // The mid carries most of what is heard as tone.
    constexpr double kSideShare = 0.2;
    return {std::move(midFir), std::move(sideFir),
            kSideShare * sideDistanceDb + (1.0 - kSideShare) * midDistanceDb};
}

// DesignCorrection of an analysis that holds its selected pieces.
CorrectionDesign DesignCorrection(const LevelAnalysis& level, const MidSideMagnitudes& targets,
                                  const ToneMatchSettings& settings, int sampleRate)
{
    return DesignCorrection(
        level, [&] { return AverageSelectedSpectrum(level.selectedMid, level, settings.fftSize); },
        [&] { return AverageSelectedSpectrum(level.selectedSide, level, settings.fftSize); },
        targets, settings, sampleRate);
}

// The stage-1 signals of a track, computed from its samples where they are
// read: frame i of the mid is ScaledMid of the track's frame i.
class ComputedMidSide
{
public:
    ComputedMidSide(const double* samples, std::size_t frames, const LevelMatch& level)
        : m_samples(samples), m_frames(frames), m_level(level)
    {
    }

    std::size_t Frames() const { return m_frames; }

    double Mid(std::size_t i) const
    {
        return ScaledMid(m_samples[2 * i], m_samples[2 * i + 1], m_level.gain);
    }

    double Side(std::size_t i) const
    {
        return ScaledSide(m_samples[2 * i], m_samples[2 * i + 1], m_level.gain);
    }

    // Reads values of one signal from frame first on; side picks the signal.
    void Read(bool side, std::size_t first, std::span<double> values) const
    {
        if (side)
        {
            for (std::size_t t = 0; t < values.size(); ++t)
            {
                values[t] = Side(first + t);
            }
            return;
        }
        for (std::size_t t = 0; t < values.size(); ++t)
        {
            values[t] = Mid(first + t);
        }
    }

    // AverageSelectedSpectrum of the selected pieces as MatchLevel would store
    // them; its share done goes to progress.
    std::vector<double> SelectedSpectrum(bool side, int fftSize, const WorkProgress& progress) const
    {
        const std::size_t n = static_cast<std::size_t>(std::max(fftSize, 0));
        const std::size_t length = static_cast<std::size_t>(m_level.analysis.pieceLength);
        const std::size_t framesPerPiece = n > 0 ? length / n : 0;
        const std::size_t fftFrames = m_level.selectedPieces.size() * framesPerPiece;
        LoopProgress pass(progress, fftFrames * n);
        return AverageFrameSpectrum(
            fftFrames, fftSize,
            [&](std::size_t frame, std::span<double> values)
            {
                pass.At(frame * n);
                const std::size_t piece = m_level.selectedPieces[frame / framesPerPiece];
                Read(side, piece * length + (frame % framesPerPiece) * n, values);
            });
    }

private:
    const double* m_samples;
    std::size_t m_frames;
    const LevelMatch& m_level;
};

// The shares of stage 2 at which the measuring of the side's spectrum, the
// filtering of the mid, then of the side, begin: the spectra are measured
// only on the loud pieces.
constexpr double kSideSpectrumFrom = 0.05;
constexpr double kMidFilteringFrom = 0.1;
constexpr double kSideFilteringFrom = 0.55;

// Stage 2 on the signals computed from the track's samples. Each stereo frame
// goes to write(frame, left, right), in ascending order and after the last
// read of that frame of the track, so write may store it over the track.
template <typename WriteFrame>
ToneMatchResult MatchComputedTone(const ComputedMidSide& signals, const LevelMatch& level,
                                  const MidSideMagnitudes& targets,
                                  const ToneMatchSettings& settings, int sampleRate,
                                  WriteFrame write, const WorkProgress& progress)
{
    const CorrectionDesign design = DesignCorrection(
        level.analysis,
        [&]
        {
            return signals.SelectedSpectrum(false, settings.fftSize,
                                            PartOfProgress(progress, 0.0, kSideSpectrumFrom));
        },
        [&]
        {
            return signals.SelectedSpectrum(
                true, settings.fftSize,
                PartOfProgress(progress, kSideSpectrumFrom, kMidFilteringFrom));
        },
        targets, settings, sampleRate);
    ToneMatchResult result = UnblendedResult(design.spectralDistanceDb, settings);
    const double amount = result.appliedStrength;
    const std::size_t frames = signals.Frames();

    std::vector<double>& mid = result.mid;
    mid.reserve(frames);
    LoopProgress midProgress(PartOfProgress(progress, kMidFilteringFrom, kSideFilteringFrom),
                             frames);
    FastConvolveBlocks(
        frames,
        [&signals](std::size_t first, std::span<double> values)
        { signals.Read(false, first, values); },
        design.midFir,
        [&mid, &signals, &midProgress, amount](std::size_t first, std::span<const double> wet)
        {
            midProgress.At(first);
            for (std::size_t t = 0; t < wet.size(); ++t)
            {
                const double dry = signals.Mid(first + t);
                mid.push_back(dry + (wet[t] - dry) * amount);
            }
        });

    LoopProgress sideProgress(PartOfProgress(progress, kSideFilteringFrom, 1.0), frames);
    FastConvolveBlocks(
        frames,
        [&signals](std::size_t first, std::span<double> values)
        { signals.Read(true, first, values); },
        design.sideFir,
        [&mid, &signals, &write, &sideProgress, amount](std::size_t first,
                                                        std::span<const double> wet)
        {
            sideProgress.At(first);
            for (std::size_t t = 0; t < wet.size(); ++t)
            {
                const std::size_t i = first + t;
                const double dry = signals.Side(i);
                const double blended = dry + (wet[t] - dry) * amount;
                write(i, mid[i] + blended, mid[i] - blended);
            }
        });
    result.audio.sampleRate = sampleRate;
    return result;
}

} // namespace

MidSideMagnitudes MidSideSpectra(const PieceAnalysis& analysis, int fftSize)
{
    return {AverageSelectedSpectrum(analysis.selectedMid, analysis, fftSize),
            AverageSelectedSpectrum(analysis.selectedSide, analysis, fftSize)};
}

ToneCorrection ComputeToneCorrection(const LevelAnalysis& level, const MidSideMagnitudes& targets,
                                     const ToneMatchSettings& settings, int sampleRate)
{
    const CorrectionDesign design = DesignCorrection(level, targets, settings, sampleRate);
    ToneCorrection correction;
    correction.spectralDistanceDb = design.spectralDistanceDb;
    correction.processedMid = FastConvolve(level.mid, design.midFir);
    correction.processedSide = FastConvolve(level.side, design.sideFir);
    return correction;
}

ToneMatchResult ApplyToneMatch(const LevelAnalysis& level, const ToneCorrection& correction,
                               const ToneMatchSettings& settings, int sampleRate)
{
    ToneMatchResult result = UnblendedResult(correction.spectralDistanceDb, settings);

    // The side is blended on the fly: only the mid is handed on as a signal.
    // Appended rather than resized first, so each whole-track vector is
    // written once.
    const std::size_t frames = std::min(level.mid.size(), level.side.size());
    result.mid.reserve(frames);
    result.audio.sampleRate = sampleRate;
    result.audio.samples.reserve(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double mid = BlendAt(level.mid, correction.processedMid, i, result.appliedStrength);
        const double side =
            BlendAt(level.side, correction.processedSide, i, result.appliedStrength);
        result.mid.push_back(mid);
        result.audio.samples.push_back(mid + side);
        result.audio.samples.push_back(mid - side);
    }
    return result;
}

ToneMatchResult MatchTone(const LevelMatch& level, const MidSideMagnitudes& targets,
                          const ToneMatchSettings& settings, int sampleRate,
                          const AudioBuffer& track, const WorkProgress& progress)
{
    const ComputedMidSide signals(track.samples.data(), track.FrameCount(), level);
    // Appended in order rather than resized first: a whole track is too large
    // to be written twice only to zero it.
    std::vector<double> stereo;
    stereo.reserve(2 * signals.Frames());
    ToneMatchResult result = MatchComputedTone(
        signals, level, targets, settings, sampleRate,
        [&stereo](std::size_t, double left, double right)
        {
            stereo.push_back(left);
            stereo.push_back(right);
        },
        progress);
    result.audio.samples = std::move(stereo);
    return result;
}

ToneMatchResult MatchToneInPlace(const LevelMatch& level, const MidSideMagnitudes& targets,
                                 const ToneMatchSettings& settings, int sampleRate,
                                 AudioBuffer& track, const WorkProgress& progress)
{
    double* samples = track.samples.data();
    const ComputedMidSide signals(samples, track.FrameCount(), level);
    ToneMatchResult result = MatchComputedTone(
        signals, level, targets, settings, sampleRate,
        [samples](std::size_t i, double left, double right)
        {
            samples[2 * i] = left;
            samples[2 * i + 1] = right;
        },
        progress);
    track.samples.resize(2 * signals.Frames());
    result.audio.samples = std::move(track.samples);
    track.samples.clear();
    return result;
}
