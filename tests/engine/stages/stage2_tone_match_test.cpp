/*
 * Tests stage 2 of the chain, tone matching. ComputeToneCorrection filters a track's mid and side
 * towards target magnitude spectra, and ApplyToneMatch blends the filtered signals with the dry
 * ones and rebuilds left and right. MatchTone and MatchToneInPlace run both steps from a stage-1
 * level measurement alone. The helpers build stereo tracks from noise shaped in the frequency
 * domain and cut them into stage-1 pieces without a gain. The tests compare the corrected output
 * with the dry track, with a reference shape and with a hand-computed blend.
 */
#include "engine/stages/stage2_tone_match.h"

#include "engine/dsp/fft.h"
#include "tests/support/test_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{

// Frame size for MidSideSpectra and the correction. Targets must have kFftSize / 2 + 1 bins, as
// the refusal tests show, and the tests skip kFftSize frames at each end, where the filter reaches
// past the track.
constexpr int kFftSize = 4096;

// Interleaves two channels into frames of left then right. The frame count comes from left, so
// right must be at least as long.
AudioBuffer StereoOf(const std::vector<double>& left, const std::vector<double>& right)
{
    AudioBuffer buffer;
    buffer.sampleRate = kRate;
    // Two samples per frame: 3 frames give 6 samples, left at even indices and right at odd ones.
    buffer.samples.resize(2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        buffer.samples[2 * i] = left[i];
        buffer.samples[2 * i + 1] = right[i];
    }
    return buffer;
}

// White noise of a power-of-two length shaped in the frequency domain by
// gain(frequency in Hz); the shaping is circular, so the noise has no edges.
std::vector<double> ShapedNoise(std::size_t frames, unsigned seed,
                                const std::function<double(double)>& gain)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::complex<double>> spectrum(frames);
    for (auto& value : spectrum)
    {
        // Real values with no imaginary part, so the forward transform gives a conjugate-symmetric
        // spectrum and the inverse comes back real up to rounding.
        value = normal(random);
    }
    Fft(spectrum, false);
    for (std::size_t k = 0; k < frames; ++k)
    {
        // Folds each negative-frequency bin onto its positive twin, so both get the same gain and
        // the symmetry holds: with 8 frames, k = 6 takes the gain of bin 2.
        const std::size_t bin = std::min(k, frames - k);
        spectrum[k] *= gain(static_cast<double>(bin) * kRate / frames);
    }
    Fft(spectrum, true);
    std::vector<double> signal(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Keeps the real part only; the imaginary part holds rounding alone because the shaping
        // kept the symmetry.
        signal[i] = 0.05 * spectrum[i].real();
    }
    return signal;
}

// Gain for unshaped, white noise.
double Flat(double)
{
    return 1.0;
}

// Stage 1 without its gain, so that stage 2 can be compared with the track itself.
LevelAnalysis Analyse(const AudioBuffer& track)
{
    LevelAnalysis level;
    // Fills only the PieceAnalysis base of the LevelAnalysis, with a piece length of 15.0. Every
    // field outside that base keeps its default.
    static_cast<PieceAnalysis&>(level) = SplitIntoPieces(track, 15.0);
    return level;
}

// Default settings with only the stage-2 strength set.
ToneMatchSettings ToneSettingsAt(double strength)
{
    ToneMatchSettings settings;
    settings.stage2Strength = strength;
    return settings;
}

// RMS over the frames [first, last). last must be above first, or the division is by zero.
double RmsOfRange(const std::vector<double>& signal, std::size_t first, std::size_t last)
{
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i)
    {
        sum += signal[i] * signal[i];
    }
    return std::sqrt(sum / static_cast<double>(last - first));
}

TEST(ToneMatch, ATrackMatchedToItsOwnSpectraComesBackUnchanged)
{
    // Content from 1 kHz up only: the flat correction's one deviation is the
    // cleared bin 0, and that removes only what lies within a few bins of DC.
    const auto highPass = [](double hz) { return hz >= 1000.0 ? 1.0 : 0.0; };
    // A power of two, as ShapedNoise needs.
    const std::size_t frames = std::size_t{1} << 17;
    const AudioBuffer track =
        StereoOf(ShapedNoise(frames, 1, highPass), ShapedNoise(frames, 2, highPass));
    const LevelAnalysis level = Analyse(track);
    // The targets are the track's own mid and side spectra, so the correction has nothing to move.
    const MidSideMagnitudes own = MidSideSpectra(level, kFftSize);

    ToneMatchSettings settings = ToneSettingsAt(0.5);
    settings.adaptiveStrength = true;
    const ToneCorrection correction = ComputeToneCorrection(level, own, settings, kRate);
    const ToneMatchResult result = ApplyToneMatch(level, correction, settings, kRate);

    // Exact equality: matching a track to its own spectra must give a distance of exactly zero.
    EXPECT_EQ(result.spectralDistanceDb, 0.0);
    EXPECT_EQ(result.confidence, 1.0);
    // Confidence 1 leaves the asked strength of 0.5 as it is.
    EXPECT_EQ(result.appliedStrength, 0.5);
    ASSERT_EQ(result.audio.samples.size(), track.samples.size());
    // Away from the ends, where the filter reaches past the track.
    double worst = 0.0;
    // The bounds are sample indices, so each margin of kFftSize frames is doubled.
    for (std::size_t i = 2 * kFftSize; i < 2 * (frames - kFftSize); ++i)
    {
        worst = std::max(worst, std::abs(result.audio.samples[i] - track.samples[i]));
    }
    // At half strength the output is half dry and half filtered. Any delay of the filtered half
    // would show as a difference far above 1e-6.
    EXPECT_LT(worst, 1e-6) << "half-corrected track differs from itself: the filtered "
                              "signal is misaligned with the dry one";
}

// A track with a large DC offset and a slow infrasonic sway under its content,
// matched to its own spectra: the correction (its DC bin cleared, about half
// the offset left through the windowed filter) treats the ends as it treats
// the rest, so the output's low part in the first and the last millisecond is
// what it is 20 ms further in, without a step from silence at either end.
TEST(ToneMatch, ATrackWithADcOffsetStartsAndEndsWithoutAStep)
{
    // Content of 1 and 3 kHz: whole cycles in a millisecond, so a millisecond's
    // mean holds the low part alone.
    const std::size_t frames = std::size_t{1} << 17;
    std::vector<double> left(frames);
    std::vector<double> right(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // An offset of 0.3 with a 2 Hz sway of 0.05 around it.
        const double offset = 0.3 + 0.05 * std::sin(2.0 * std::numbers::pi * 2.0 * t);
        left[i] = offset + 0.2 * std::sin(2.0 * std::numbers::pi * 1000.0 * t);
        right[i] = offset + 0.2 * std::sin(2.0 * std::numbers::pi * 3000.0 * t + 1.0);
    }
    const AudioBuffer track = StereoOf(left, right);
    const LevelAnalysis level = Analyse(track);
    const ToneMatchSettings settings = ToneSettingsAt(1.0);
    const ToneMatchResult result = ApplyToneMatch(
        level, ComputeToneCorrection(level, MidSideSpectra(level, kFftSize), settings, kRate),
        settings, kRate);
    // Frames in one millisecond.
    const std::size_t millisecond = kRate / 1000;
    // Mean of one channel (0 left, 1 right) over the millisecond that starts at frame first.
    const auto meanOf = [&](std::size_t first, std::size_t channel)
    {
        double sum = 0.0;
        for (std::size_t i = first; i < first + millisecond; ++i)
        {
            sum += result.audio.samples[2 * i + channel];
        }
        return sum / static_cast<double>(millisecond);
    };
    // The point 20 ms in serves as the reference for each end.
    const std::size_t further = 20 * millisecond;
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        // A fade of the low part from silence at either end would pull the edge millisecond's mean
        // far beyond 0.02 from the value further in.
        EXPECT_NEAR(meanOf(0, channel), meanOf(further, channel), 0.02)
            << "first millisecond, channel " << channel;
        EXPECT_NEAR(meanOf(frames - millisecond, channel),
                    meanOf(frames - millisecond - further, channel), 0.02)
            << "last millisecond, channel " << channel;
    }
}

TEST(ToneMatch, MovesTiltedPinkNoiseTowardsTheReferenceShape)
{
    // A longer track than the other tests, for finer bins in the band sums.
    const std::size_t frames = std::size_t{1} << 19;
    // An amplitude of 1 / sqrt(f / 1 kHz) gives power falling as 1 / f: 0.5 at 4 kHz. Nothing
    // below 20 Hz.
    const auto pink = [](double hz) { return hz < 20.0 ? 0.0 : 1.0 / std::sqrt(hz / 1000.0); };
    // The known EQ: +3 dB per octave about 1 kHz, -10 dB at 100 Hz, +10 dB at 10 kHz.
    const auto tilted = [&](double hz)
    { return hz < 20.0 ? 0.0 : pink(hz) * std::pow(10.0, 3.0 * std::log2(hz / 1000.0) / 20.0); };
    const AudioBuffer reference =
        StereoOf(ShapedNoise(frames, 3, pink), ShapedNoise(frames, 4, pink));
    const AudioBuffer track =
        StereoOf(ShapedNoise(frames, 5, tilted), ShapedNoise(frames, 6, tilted));

    // The reference is analysed with default level settings, and its mid and side spectra become
    // the targets.
    const LevelAnalysis referenceLevel = AnalyseReferenceLevel(reference, LevelSettings{});
    const MidSideMagnitudes targets = MidSideSpectra(referenceLevel, kFftSize);
    // Stage 1 brings the track's loudness to the reference's selected RMS, so only the tonal shape
    // is left to match.
    const LevelAnalysis level =
        MatchLevel(track, {referenceLevel.selectedRms, 1.0}, LevelSettings{});
    const ToneMatchSettings settings = ToneSettingsAt(1.0);
    const ToneMatchResult result = ApplyToneMatch(
        level, ComputeToneCorrection(level, targets, settings, kRate), settings, kRate);

    // 1/3-octave band levels of both channels, 100 Hz to 10 kHz.
    const auto bandLevelsDb = [&](const AudioBuffer& buffer)
    {
        std::vector<std::complex<double>> left(frames);
        std::vector<std::complex<double>> right(frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            left[i] = buffer.samples[2 * i];
            right[i] = buffer.samples[2 * i + 1];
        }
        Fft(left, false);
        Fft(right, false);
        std::vector<double> levels;
        for (int band = -10; band <= 10; ++band)
        {
            // Band centres run from 1000 * 2^(-10/3), about 99 Hz, to about 10.08 kHz: 21 bands in
            // all.
            const double centreHz = 1000.0 * std::exp2(band / 3.0);
            double power = 0.0;
            // Starts at bin 1 to leave out DC and stops below Nyquist. Power is summed over both
            // channels.
            for (std::size_t k = 1; k < frames / 2; ++k)
            {
                const double hz = static_cast<double>(k) * kRate / frames;
                // Each band reaches a sixth of an octave either side of its centre, so
                // neighbouring bands meet without overlap.
                if (hz >= centreHz * std::exp2(-1.0 / 6.0) && hz < centreHz * std::exp2(1.0 / 6.0))
                {
                    power += std::norm(left[k]) + std::norm(right[k]);
                }
            }
            levels.push_back(10.0 * std::log10(power));
        }
        return levels;
    };
    // How far two band-level shapes are apart: RMS of the difference about its mean.
    const auto shapeDistanceDb = [](const std::vector<double>& a, const std::vector<double>& b)
    {
        // Removes the mean difference first, so an overall level offset does not count:
        // differences {1, 3} have mean 2, residuals ±1 and a distance of 1.
        double mean = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            mean += (a[i] - b[i]) / a.size();
        }
        double sum = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            sum += (a[i] - b[i] - mean) * (a[i] - b[i] - mean);
        }
        return std::sqrt(sum / a.size());
    };
    const std::vector<double> referenceBands = bandLevelsDb(reference);
    const double beforeDb = shapeDistanceDb(bandLevelsDb(track), referenceBands);
    const double afterDb = shapeDistanceDb(bandLevelsDb(result.audio), referenceBands);
    // Prints both distances for inspection.
    std::printf("tilted pink noise: band-shape distance %.2f dB before, %.2f dB after\n", beforeDb,
                afterDb);
    EXPECT_GT(beforeDb, 5.0) << "the tilt should put the track well off the reference";
    // Tone match must cut the band-shape distance at least in half.
    EXPECT_LT(afterDb, beforeDb / 2.0) << "tone match did not move the track towards the reference";
    // The correction's own distance reports the tilt it saw.
    EXPECT_GT(result.spectralDistanceDb, 3.0);
}

TEST(ToneMatch, TheSideAmountScalesTheSideCorrectionLinearly)
{
    // A side target 6 dB above the track's own (a ratio of 2): amount 1 gives
    // the ratio, 0 leaves the side as it is, 2 doubles the deviation to 3.
    const std::size_t frames = std::size_t{1} << 17;
    const AudioBuffer track = StereoOf(ShapedNoise(frames, 7, Flat), ShapedNoise(frames, 8, Flat));
    const LevelAnalysis level = Analyse(track);
    MidSideMagnitudes targets = MidSideSpectra(level, kFftSize);
    // Doubling each side bin puts the side target 6 dB above the track's own side.
    for (double& bin : targets.side)
    {
        bin *= 2.0;
    }
    // Expected gain is 1 + amount * (2 - 1), so amount 2 gives 3.
    for (const auto& [amount, expectedGain] : {std::pair{0.0, 1.0}, {1.0, 2.0}, {2.0, 3.0}})
    {
        ToneMatchSettings settings = ToneSettingsAt(1.0);
        settings.sideAmount = amount;
        const ToneCorrection correction = ComputeToneCorrection(level, targets, settings, kRate);
        // Ends left out, where the filter reaches past the track.
        const std::size_t first = kFftSize;
        const std::size_t last = frames - kFftSize;
        EXPECT_NEAR(RmsOfRange(correction.processedSide, first, last) /
                        RmsOfRange(level.side, first, last),
                    expectedGain, 0.01 * expectedGain)
            << "side amount " << amount;
        // The side amount must leave the mid alone.
        EXPECT_NEAR(RmsOfRange(correction.processedMid, first, last) /
                        RmsOfRange(level.mid, first, last),
                    1.0, 0.01)
            << "the mid matched its own spectrum";
    }
}

TEST(ToneMatch, RaisesMidAndSideNoFurtherThanAMasteringEngineerWould)
{
    // Independent noise in each channel: side as loud as mid in every band,
    // an image the side correction may widen. Targets are the track's own
    // spectra moved by a fixed amount.
    const std::size_t frames = std::size_t{1} << 17;
    const LevelAnalysis level =
        Analyse(StereoOf(ShapedNoise(frames, 9, Flat), ShapedNoise(frames, 10, Flat)));
    const MidSideMagnitudes own = MidSideSpectra(level, kFftSize);
    // The dB asked of mid and side, then the dB the correction is expected to apply.
    struct Case
    {
        double askedMidDb, askedSideDb, midDb, sideDb;
    };
    for (const Case& c :
         {Case{8.0, 4.0, 8.0, 4.0}, Case{20.0, 15.0, 12.0, 9.0}, Case{-20.0, -15.0, -20.0, -15.0}})
    {
        MidSideMagnitudes targets = own;
        for (double& bin : targets.mid)
        {
            bin *= std::pow(10.0, c.askedMidDb / 20.0);
        }
        for (double& bin : targets.side)
        {
            bin *= std::pow(10.0, c.askedSideDb / 20.0);
        }
        const ToneCorrection correction =
            ComputeToneCorrection(level, targets, ToneSettingsAt(1.0), kRate);
        const std::size_t first = kFftSize;
        const std::size_t last = frames - kFftSize;
        // Gain in dB as the RMS ratio of output to input over the interior frames.
        const auto gainDb = [&](const std::vector<double>& out, const std::vector<double>& in)
        { return 20.0 * std::log10(RmsOfRange(out, first, last) / RmsOfRange(in, first, last)); };
        EXPECT_NEAR(gainDb(correction.processedMid, level.mid), c.midDb, 0.05)
            << "mid asked " << c.askedMidDb << " dB";
        EXPECT_NEAR(gainDb(correction.processedSide, level.side), c.sideDb, 0.05)
            << "side asked " << c.askedSideDb << " dB";
    }
}

TEST(ToneMatch, RefusesTargetsOfTheWrongSizeMidFirst)
{
    const std::size_t frames = 3 * kFftSize;
    const AudioBuffer track = StereoOf(ShapedNoise(frames, 9, Flat), ShapedNoise(frames, 10, Flat));
    const LevelAnalysis level = Analyse(track);
    // The right bin count for kFftSize; wrong is one bin short.
    const std::vector<double> right(kFftSize / 2 + 1, 1.0);
    const std::vector<double> wrong(kFftSize / 2, 1.0);
    // When both sizes are wrong, the message names the mid, so the mid is checked before the side.
    const struct
    {
        MidSideMagnitudes targets;
        const char* message;
    } cases[] = {
        {{wrong, wrong}, "Reference profile mid spectrum size mismatch"},
        {{wrong, right}, "Reference profile mid spectrum size mismatch"},
        {{right, wrong}, "Reference profile side spectrum size mismatch"},
    };
    for (const auto& c : cases)
    {
        // Only std::runtime_error is caught; another exception type escapes and fails the test.
        try
        {
            ComputeToneCorrection(level, c.targets, ToneSettingsAt(1.0), kRate);
            ADD_FAILURE() << "accepted targets of " << c.targets.mid.size() << " and "
                          << c.targets.side.size() << " bins";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(ToneMatch, RefusesAnalysisWithoutAWholeFrameOrAnFftSizeThatIsNoPowerOfTwo)
{
    const MidSideMagnitudes targets{std::vector<double>(kFftSize / 2 + 1, 1.0),
                                    std::vector<double>(kFftSize / 2 + 1, 1.0)};
    // One frame, and one frame short of a whole kFftSize frame: both must be refused.
    for (std::size_t frames : {std::size_t{1}, std::size_t{kFftSize - 1}})
    {
        const LevelAnalysis level =
            Analyse(StereoOf(std::vector<double>(frames, 0.1), std::vector<double>(frames, 0.2)));
        try
        {
            ComputeToneCorrection(level, targets, ToneSettingsAt(1.0), kRate);
            ADD_FAILURE() << "a track of " << frames << " frames was measured";
        }
        catch (const std::runtime_error& error)
        {
            // A track that is too short gives std::runtime_error.
            EXPECT_STREQ(error.what(), "Input audio too short for FFT size");
        }
    }
    const std::size_t frames = 2 * kFftSize;
    const LevelAnalysis level =
        Analyse(StereoOf(std::vector<double>(frames, 0.1), std::vector<double>(frames, 0.2)));
    // Zero, negative and not a power of two. These give std::invalid_argument, which is not a
    // std::runtime_error, so callers can tell a bad size from a short track.
    for (int fftSize : {0, -4096, 1000})
    {
        ToneMatchSettings settings = ToneSettingsAt(1.0);
        settings.fftSize = fftSize;
        EXPECT_THROW(ComputeToneCorrection(level, targets, settings, kRate), std::invalid_argument)
            << "fftSize " << fftSize;
    }
}

TEST(ToneMatch, CorruptReferenceBinsLeaveTheOutputFinite)
{
    const std::size_t frames = 4 * kFftSize;
    const AudioBuffer track =
        StereoOf(ShapedNoise(frames, 11, Flat), ShapedNoise(frames, 12, Flat));
    const LevelAnalysis level = Analyse(track);
    MidSideMagnitudes targets = MidSideSpectra(level, kFftSize);
    // A NaN, an infinity and a zero in the mid target, and a NaN in the side.
    targets.mid[100] = std::numeric_limits<double>::quiet_NaN();
    targets.mid[200] = std::numeric_limits<double>::infinity();
    targets.mid[300] = 0.0;
    targets.side[400] = std::numeric_limits<double>::quiet_NaN();
    ToneMatchSettings settings = ToneSettingsAt(1.0);
    // Adaptive strength makes the distance feed the confidence, so a non-finite distance would
    // reach the blend.
    settings.adaptiveStrength = true;
    const ToneMatchResult result = ApplyToneMatch(
        level, ComputeToneCorrection(level, targets, settings, kRate), settings, kRate);
    EXPECT_TRUE(std::isfinite(result.spectralDistanceDb));
    for (double sample : result.audio.samples)
    {
        ASSERT_TRUE(std::isfinite(sample)) << "a corrupt profile bin reached the audio";
    }
}

TEST(ToneMatch, SilenceAndAntiPhaseKeepTheirShape)
{
    const std::size_t frames = 2 * kFftSize;
    // Targets far above any level in the track, so the correction asks for a large raise.
    const MidSideMagnitudes targets{std::vector<double>(kFftSize / 2 + 1, 50.0),
                                    std::vector<double>(kFftSize / 2 + 1, 50.0)};

    // Silence matched to a level of 0.1 must stay exactly zero, whatever gain either stage asks
    // for.
    const LevelAnalysis silent =
        MatchLevel(StereoOf(std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)),
                   {0.1, 1.0}, LevelSettings{});
    const ToneMatchResult quiet =
        ApplyToneMatch(silent, ComputeToneCorrection(silent, targets, ToneSettingsAt(1.0), kRate),
                       ToneSettingsAt(1.0), kRate);
    EXPECT_EQ(quiet.audio.samples, std::vector<double>(2 * frames, 0.0));

    std::vector<double> left = ShapedNoise(frames, 13, Flat);
    std::vector<double> right(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Exact anti-phase: left + right is zero, so the mid is silent and all content sits in the
        // side.
        right[i] = -left[i];
    }
    const LevelAnalysis antiPhase = Analyse(StereoOf(left, right));
    const ToneMatchResult wide = ApplyToneMatch(
        antiPhase, ComputeToneCorrection(antiPhase, targets, ToneSettingsAt(1.0), kRate),
        ToneSettingsAt(1.0), kRate);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Exact equality: the correction must keep the mid at exactly zero, with no rounding
        // residue.
        ASSERT_EQ(wide.audio.samples[2 * i], -wide.audio.samples[2 * i + 1])
            << "a silent mid must stay silent";
    }
}

TEST(MatchTone, GivesTheResultOfTheTwoStepsFromTheTrackAlone)
{
    // Long enough for several block pairs of the convolution, with a tilted
    // target so that the correction is far from flat, and cut into short
    // pieces of which the quiet first third's are not selected.
    const std::size_t frames = std::size_t{1} << 17;
    AudioBuffer track = StereoOf(ShapedNoise(frames, 14, Flat), ShapedNoise(frames, 15, Flat));
    // The first 2 * frames / 3 samples are the first third of the frames, turned down 12 dB.
    std::for_each(track.samples.begin(), track.samples.begin() + 2 * frames / 3,
                  [](double& sample) { sample *= 0.25; });
    // Short pieces, so the quiet third holds whole pieces of its own.
    const LevelSettings shortPieces{0.4, 1.0, 1e-6};
    MidSideMagnitudes targets = MidSideSpectra(Analyse(track), kFftSize);
    for (std::size_t k = 0; k < targets.mid.size(); ++k)
    {
        // The mid target rises linearly over the bins, by a factor of 2 at the middle bin, and the
        // side target is halved.
        targets.mid[k] *= 1.0 + 2.0 * k / targets.mid.size();
        targets.side[k] *= 0.5;
    }
    const struct
    {
        double strength;
        bool adaptive;
        bool psychoacoustic;
        double sideAmount;
    } cases[] = {{0.75, true, true, 1.0}, {1.0, false, false, 2.0}, {0.0, false, false, 1.0}};
    for (const auto& c : cases)
    {
        ToneMatchSettings settings = ToneSettingsAt(c.strength);
        settings.adaptiveStrength = c.adaptive;
        settings.psychoacoustic = c.psychoacoustic;
        settings.sideAmount = c.sideAmount;
        // MatchLevel keeps the mid and side signals, so the two-step result computed from it is
        // the expected one.
        const LevelAnalysis kept = MatchLevel(track, {0.2, 0.9}, shortPieces);
        // At least one piece must be left unselected, or the test would not show that selection
        // carries through.
        ASSERT_LT(kept.selectedCount, kept.pieceCount);
        const ToneMatchResult expected = ApplyToneMatch(
            kept, ComputeToneCorrection(kept, targets, settings, kRate), settings, kRate);

        // MeasureLevelMatch keeps only the piece grid, the selected RMS and the amplitude.
        const LevelMatch level = MeasureLevelMatch(track, {0.2, 0.9}, shortPieces);
        // Stage 3 reads the piece grid; there are no signals to read.
        EXPECT_EQ(level.analysis.pieceCount, kept.pieceCount);
        EXPECT_EQ(level.analysis.pieceLength, kept.pieceLength);
        EXPECT_EQ(level.analysis.selectedCount, kept.selectedCount);
        EXPECT_EQ(level.analysis.selectedRms, kept.selectedRms);
        EXPECT_EQ(level.analysis.amplitude, 0.9);
        EXPECT_TRUE(level.analysis.mid.empty() && level.analysis.selectedMid.empty());

        AudioBuffer stage1Input = track;
        // An input metric, so the test can see whether the output carries the input's metrics
        // along.
        stage1Input.stageMetrics.push_back({"stage1.input", 1.0});
        // MatchTone runs first because MatchToneInPlace takes over the buffer's storage.
        const ToneMatchResult kept1 = MatchTone(level, targets, settings, kRate, stage1Input);
        EXPECT_EQ(stage1Input.samples, track.samples) << "the kept track was changed";
        const ToneMatchResult inPlace =
            MatchToneInPlace(level, targets, settings, kRate, stage1Input);
        EXPECT_TRUE(stage1Input.samples.empty()) << "the track's storage was not taken over";
        for (const ToneMatchResult* result : {&kept1, &inPlace})
        {
            // Exact equality: both one-step paths must give bit for bit the result of the two-step
            // path.
            EXPECT_EQ(result->mid, expected.mid) << "strength " << c.strength;
            EXPECT_EQ(result->audio.samples, expected.audio.samples) << "strength " << c.strength;
            EXPECT_EQ(result->audio.sampleRate, kRate);
            EXPECT_TRUE(result->audio.stageMetrics.empty()) << "the input's metrics came along";
            EXPECT_EQ(result->spectralDistanceDb, expected.spectralDistanceDb);
            EXPECT_EQ(result->confidence, expected.confidence);
            EXPECT_EQ(result->appliedStrength, expected.appliedStrength);
        }
    }
}

TEST(MatchTone, ARefusedReferenceLeavesTheInputsAsTheyWere)
{
    const std::size_t frames = 4 * kFftSize;
    const AudioBuffer track =
        StereoOf(ShapedNoise(frames, 16, Flat), ShapedNoise(frames, 17, Flat));
    const LevelMatch level = MeasureLevelMatch(track, {0.2, 0.9}, LevelSettings{});
    AudioBuffer stage1Input = track;
    // The side target is one bin short, so the reference is refused.
    const MidSideMagnitudes targets{std::vector<double>(kFftSize / 2 + 1, 1.0),
                                    std::vector<double>(kFftSize / 2, 1.0)};
    EXPECT_THROW(MatchToneInPlace(level, targets, ToneSettingsAt(1.0), kRate, stage1Input),
                 std::runtime_error);
    // MatchToneInPlace must not take over the storage before the targets pass their checks.
    EXPECT_EQ(stage1Input.samples, track.samples) << "a failed stage took over the track";
}

// ApplyToneMatch only blends: these cases hand it a made-up correction.
struct BlendFixture
{
    // A three-frame mid and side as the dry signals.
    LevelAnalysis level;
    // Made-up filtered signals and a made-up distance that ApplyToneMatch blends with the dry
    // signals.
    ToneCorrection correction;

    explicit BlendFixture(double distanceDb)
    {
        level.mid = {0.1, -0.2, 0.3};
        level.side = {0.05, 0.0, -0.1};
        correction.processedMid = {0.5, 0.5, 0.5};
        correction.processedSide = {-0.5, 0.25, 0.0};
        correction.spectralDistanceDb = distanceDb;
    }
};

TEST(ApplyToneMatch, AdaptiveConfidenceFallsSmoothlyWithTheSpectralDistance)
{
    const struct
    {
        double distanceDb;
        double confidence;
    } cases[] = {{2.0, 1.0},   {3.0, 1.0},   {7.5, 0.675},
                 {12.0, 0.35}, {20.0, 0.35}, {std::numeric_limits<double>::quiet_NaN(), 0.35}};
    for (const auto& c : cases)
    {
        const BlendFixture fixture(c.distanceDb);
        ToneMatchSettings settings = ToneSettingsAt(0.8);
        settings.adaptiveStrength = true;
        const ToneMatchResult result =
            ApplyToneMatch(fixture.level, fixture.correction, settings, kRate);
        EXPECT_NEAR(result.confidence, c.confidence, 1e-12) << c.distanceDb << " dB";
        // The applied strength is the asked 0.8 times the confidence.
        EXPECT_NEAR(result.appliedStrength, 0.8 * c.confidence, 1e-12) << c.distanceDb << " dB";

        // Without adaptive strength, the confidence stays 1 at any distance, NaN included.
        settings.adaptiveStrength = false;
        EXPECT_EQ(ApplyToneMatch(fixture.level, fixture.correction, settings, kRate).confidence,
                  1.0);
    }
}

TEST(ApplyToneMatch, BlendsByTheStrengthClampedToOne)
{
    const BlendFixture fixture(0.0);
    const struct
    {
        double strength;
        double applied;
    } cases[] = {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}, {1.4, 1.0}, {-1.0, 0.0}};
    for (const auto& c : cases)
    {
        const ToneMatchResult result =
            ApplyToneMatch(fixture.level, fixture.correction, ToneSettingsAt(c.strength), kRate);
        EXPECT_EQ(result.appliedStrength, c.applied) << "strength " << c.strength;
        EXPECT_EQ(result.audio.sampleRate, kRate);
        ASSERT_EQ(result.audio.samples.size(), 6u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            // Dry plus the difference times the applied strength. At 0.5, frame 0 gives mid 0.1 +
            // 0.4 * 0.5 = 0.3 and side 0.05 - 0.55 * 0.5 = -0.225, so left is 0.075 and right
            // 0.525.
            const double mid =
                fixture.level.mid[i] +
                (fixture.correction.processedMid[i] - fixture.level.mid[i]) * c.applied;
            const double side =
                fixture.level.side[i] +
                (fixture.correction.processedSide[i] - fixture.level.side[i]) * c.applied;
            // Exact equality requires ApplyToneMatch to compute in this same order of operations.
            EXPECT_EQ(result.mid[i], mid);
            EXPECT_EQ(result.audio.samples[2 * i], mid + side) << "left = mid + side";
            EXPECT_EQ(result.audio.samples[2 * i + 1], mid - side) << "right = mid - side";
        }
    }
}

} // namespace
