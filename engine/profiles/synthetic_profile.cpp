/*
 * Builds the built-in default reference profile without any audio. The level, loudness and
 * dynamics figures are fixed constants. Each spectrum set is made by BuildSyntheticSpectrumSet.
 * For each bin, it adds SyntheticTiltGainDb (mid), plus SyntheticSideOffsetDb for side, to
 * MusicSpectrumBaselineDb, then shifts everything by one level offset. Both sets use
 * kMatchRmsLinear, the same level the profile records as referenceMatchRms.
 */
#include "engine/profiles/synthetic_profile.h"

#include "engine/decibels.h"
#include "engine/profiles/music_spectrum_baseline.h"
#include "engine/profiles/utc_timestamp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// One point of the tilt curve. kTiltCurve must rise in frequency for the find_if in
// SyntheticTiltGainDb to bracket a frequency.
struct TiltCurvePoint
{
    double frequencyHz;
    double gainDb;
};

// A gentle low lift and a rolled-off top, flat at 1 kHz.
constexpr std::array<TiltCurvePoint, 8> kTiltCurve{{
    {30.0, 1.2},
    {90.0, 2.0},
    {200.0, 1.6},
    {1000.0, 0.0},
    {5000.0, -2.5},
    {10000.0, -5.0},
    {16000.0, -9.0},
    {20000.0, -13.0},
}};

// The curves are drawn on a 48 kHz bin grid whatever rate a profile records.
constexpr double kCurveSampleRateHz = 48000.0;
// Bin 0 would sit at 0 Hz; reading it at 1 Hz keeps both curves on a positive frequency.
constexpr double kLowestBinFrequencyHz = 1.0; // bin 0 is read at 1 Hz
constexpr double kLevelFloorLinear = 1e-10;

// The two FFT sizes given spectrum sets; the first is also the profile's own fftSize.
constexpr int kDefaultFftSize = 4096;
constexpr int kSecondFftSize = 2048;
constexpr double kMatchRmsLinear = 0.18;

// Runs 0 to 1 over t in [0, 1] with zero slope at both ends, so neighbouring segments of the curve
// meet without a kink.
double SmoothStep(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double SyntheticTiltGainDb(double frequencyHz)
{
    const TiltCurvePoint& first = kTiltCurve.front();
    const TiltCurvePoint& last = kTiltCurve.back();
    const double x = std::max(frequencyHz, first.frequencyHz);
    // Written so that a NaN frequency lands on an end of the curve.
    if (!(x > first.frequencyHz))
    {
        return first.gainDb;
    }
    if (!(x < last.frequencyHz))
    {
        return last.gainDb;
    }
    // The early returns leave first < x < last, so the search from the second point always finds
    // one, and upper - 1 stays inside the array.
    const auto upper =
        std::find_if(kTiltCurve.begin() + 1, kTiltCurve.end(),
                     [x](const TiltCurvePoint& point) { return point.frequencyHz >= x; });
    const TiltCurvePoint& p0 = *(upper - 1);
    const TiltCurvePoint& p1 = *upper;
    // The max guards keep both logs finite and hi above lo. Example: 500 Hz lies between 200 Hz
    // (1.6) and 1 kHz (0.0). t = ln 2.5 / ln 5 ≈ 0.569, smoothstep ≈ 0.603, gain ≈ 0.64 dB.
    const double lo = std::log(std::max(1.0, p0.frequencyHz));
    const double hi = std::log(std::max(p0.frequencyHz + 1.0, p1.frequencyHz));
    const double t =
        hi > lo ? std::clamp((std::log(std::max(1.0, x)) - lo) / (hi - lo), 0.0, 1.0) : 0.0;
    return p0.gainDb + (p1.gainDb - p0.gainDb) * SmoothStep(t);
}

double SyntheticSideOffsetDb(double frequencyHz)
{
    // Narrower lows, a little openness in the highs.
    constexpr double kLowOffsetDb = -2.8;
    constexpr double kMidOffsetDb = -2.0;
    constexpr double kHighOffsetDb = -1.4;
    if (frequencyHz < 160.0)
    {
        return kLowOffsetDb;
    }
    if (frequencyHz < 350.0)
    {
        // Linear ramp from -2.8 to -2.0 dB over 160 to 350 Hz; for example, 255 Hz gives -2.4 dB.
        return kLowOffsetDb + (kMidOffsetDb - kLowOffsetDb) * (frequencyHz - 160.0) / 190.0;
    }
    if (frequencyHz < 8000.0)
    {
        return kMidOffsetDb;
    }
    if (frequencyHz < 14000.0)
    {
        return kMidOffsetDb + (kHighOffsetDb - kMidOffsetDb) * (frequencyHz - 8000.0) / 6000.0;
    }
    return kHighOffsetDb;
}

SpectrumSet BuildSyntheticSpectrumSet(int fftSize, double levelLinear)
{
    SpectrumSet set;
    set.fftSize = fftSize;
    // A non-positive size gives a set with empty spectra.
    if (fftSize <= 0)
    {
        return set;
    }
    // An FFT magnitude of a signal at level L grows with sqrt(N); the tilt is
    // laid on the spectrum finished music shows there, so that matching music
    // to the profile moves its balance by the tilt, not by the fall of music
    // against white noise.
    const double offsetDb = GainToDb(std::sqrt(double(fftSize)) * levelLinear, kLevelFloorLinear);
    // For 4096, the set has 2049 bins. At 0.18 the level factor is 64 × 0.18 = 11.52 before
    // conversion to dB.
    const int binCount = fftSize / 2 + 1;
    set.mid.resize(binCount);
    set.side.resize(binCount);
    for (int i = 0; i < binCount; ++i)
    {
        // Bin spacing comes from the 48 kHz grid, so bin 1 of a 4096 FFT is about 11.7 Hz.
        const double frequencyHz =
            std::max(kLowestBinFrequencyHz, double(i) * kCurveSampleRateHz / fftSize);
        const double tiltDb =
            SyntheticTiltGainDb(frequencyHz) + MusicSpectrumBaselineDb(frequencyHz, fftSize);
        set.mid[i] = tiltDb + offsetDb;
        set.side[i] = tiltDb + SyntheticSideOffsetDb(frequencyHz) + offsetDb;
    }
    return set;
}

ReferenceProfile BuildSyntheticDefaultProfile()
{
    ReferenceProfile profile;
    profile.version = 6;
    profile.sampleRate = 48000;
    profile.fftSize = kDefaultFftSize;
    profile.linLogOversampling = 4;
    profile.toneReserved = 0.0375;
    profile.smoothingOctaveDenominator = 6;
    profile.psychoacoustic = true;
    profile.adaptiveStrength = true;
    profile.maxPieceSeconds = 15.0;
    profile.peakCeiling = 1.0;
    profile.floor = 1e-6;
    profile.referenceMatchRms = kMatchRmsLinear;
    profile.finalAmplitudeCoefficient = 1.0;
    // A true peak 1 dB under full scale, stored as linear gain.
    profile.truePeak = DbToGain(-1.0);
    profile.hasIntegratedLufs = true;
    profile.integratedLufs = -9.0;
    profile.hasShortTermDistribution = true;
    const double shortTermLufs[] = {-12.0, -10.8, -9.7, -8.9, -8.3};
    std::copy(std::begin(shortTermLufs), std::end(shortTermLufs), profile.shortTermLufsPercentiles);
    profile.loudnessRange = 6.0;
    const double pieceRms[] = {0.08, 0.11, 0.145, 0.19, 0.24};
    std::copy(std::begin(pieceRms), std::end(pieceRms), profile.pieceRmsPercentiles);
    profile.dynamicsBandCount = 1;
    profile.dynamicsSets = {
        {1, {0.18}},
        {3, {0.185, 0.18, 0.172}},
        {6, {0.188, 0.184, 0.18, 0.176, 0.172, 0.168}},
    };
    profile.spectrumSets = {
        BuildSyntheticSpectrumSet(kDefaultFftSize, kMatchRmsLinear),
        BuildSyntheticSpectrumSet(kSecondFftSize, kMatchRmsLinear),
    };
    // The mirrored spectra copy the 4096 set, matching profile.fftSize.
    profile.midSpectrum = profile.spectrumSets.front().mid;
    profile.sideSpectrum = profile.spectrumSets.front().side;
    profile.name = "Default";
    profile.description = "Synthetic unity mastering profile with flat tonal mapping, restrained "
                          "low-end width, slight high-band stereo openness, and moderate modern "
                          "loudness.";
    // The only field that differs between calls.
    profile.createdAt = CurrentUtcTimestamp();
    profile.sourcePath.clear();
    profile.sourceFileName = "Synthetic Default";
    profile.sourceSampleRate = 48000;
    return profile;
}
