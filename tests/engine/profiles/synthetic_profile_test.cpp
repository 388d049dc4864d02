/*
 * Checks the synthetic default reference profile piece by piece: the tilt curve and side offset it
 * is drawn from, the mid and side spectra built from them at each FFT size, the overall fall those
 * spectra show between the octaves around 125 Hz and 8 kHz, and the fixed figures of the whole
 * profile. The spectra are compared after removing a level offset of 20·log10(√fftSize · rms), so
 * their shape is tested apart from their level. Two local helpers turn bins into hertz at 48 kHz
 * and average a spectrum over one octave.
 */
#include "engine/profiles/synthetic_profile.h"

#include "engine/profiles/music_spectrum_baseline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Bins are spaced sampleRate / fftSize apart at the profiles' fixed 48 kHz. At 4096 points, bin 1
// is 11.72 Hz and bin 2048 is the 24 kHz Nyquist.
double BinFrequencyHz(int bin, int fftSize)
{
    return bin * 48000.0 / fftSize;
}

// The mean of a spectrum over the octave around centreHz, against its level offset.
double OctaveMeanDb(const SpectrumSet& set, double centreHz, double offsetDb)
{
    double sum = 0.0;
    int count = 0;
    // Bin 0 is left out, and the loop runs to fftSize / 2 inclusive so that the Nyquist bin
    // counts.
    for (int bin = 1; bin <= set.fftSize / 2; ++bin)
    {
        const double f = BinFrequencyHz(bin, set.fftSize);
        // The half-open band runs from centreHz/√2 to centreHz·√2. Around 125 Hz that is 88.4 to
        // 176.8 Hz, which at 4096 points holds bins 8 to 15.
        if (f >= centreHz / std::sqrt(2.0) && f < centreHz * std::sqrt(2.0))
        {
            sum += set.mid[bin] - offsetDb;
            ++count;
        }
    }
    return sum / count;
}

} // namespace

TEST(SyntheticProfileTest, TiltCurvePassesItsPointsAndSmoothsBetweenThem)
{
    struct Case
    {
        double frequencyHz;
        double gainDb;
    };
    // The expected gains are the curve's points. The gain is held at 1.2 dB below 30 Hz and at -13
    // dB from 20 kHz up.
    const Case cases[] = {
        {1.0, 1.2},
        {30.0, 1.2},
        {90.0, 2.0},
        {200.0, 1.6},
        {1000.0, 0.0},
        {5000.0, -2.5},
        {16000.0, -9.0},
        {20000.0, -13.0},
        {24000.0, -13.0},
        {std::sqrt(1000.0 * 5000.0), -1.25}, // halfway in log frequency: smoothstep gives half
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(SyntheticTiltGainDb(c.frequencyHz), c.gainDb, 1e-3) << c.frequencyHz << " Hz";
    }
    // Exact equality here, not a tolerance: the 1 kHz point must come out as 0.0 itself.
    EXPECT_EQ(SyntheticTiltGainDb(1000.0), 0.0) << "1 kHz is exactly flat";
    // A NaN frequency must still give a finite gain rather than carry the NaN into a spectrum.
    EXPECT_TRUE(std::isfinite(SyntheticTiltGainDb(std::nan(""))));

    // A smoothstep has no slope at the points: just around 1 kHz the curve stays flat.
    EXPECT_NEAR(SyntheticTiltGainDb(1001.0), 0.0, 1e-4);
    EXPECT_NEAR(SyntheticTiltGainDb(999.0), 0.0, 1e-4);
}

TEST(SyntheticProfileTest, SideOffsetNarrowsTheLowsAndOpensTheHighs)
{
    struct Case
    {
        double frequencyHz;
        double offsetDb;
    };
    // The offset is -2.8 dB up to 160 Hz, -2.0 dB from 350 Hz to 8 kHz and -1.4 dB from 14 kHz,
    // and it is linear in hertz between these points. So 255 Hz, halfway from 160 to 350, gets
    // -2.4, and 11 kHz, halfway from 8 to 14 kHz, gets -1.7.
    const Case cases[] = {{1.0, -2.8},     {159.9, -2.8},   {160.0, -2.8},
                          {255.0, -2.4},   {350.0, -2.0},   {7999.0, -2.0},
                          {11000.0, -1.7}, {14000.0, -1.4}, {20000.0, -1.4}};
    for (const Case& c : cases)
    {
        EXPECT_NEAR(SyntheticSideOffsetDb(c.frequencyHz), c.offsetDb, 1e-12) << c.frequencyHz;
    }
}

TEST(SyntheticProfileTest, SpectrumSetsLayTheTiltOnMusicAtTheLevelOfTheirFftSize)
{
    for (int fftSize : {4096, 2048})
    {
        const SpectrumSet set = BuildSyntheticSpectrumSet(fftSize, 0.18);
        // With rms 0.18 this is 20·log10(64·0.18) ≈ 21.23 dB at 4096 points (written out below)
        // and 20·log10(45.25·0.18) ≈ 18.22 dB at 2048 points.
        const double offsetDb = 20.0 * std::log10(std::sqrt(double(fftSize)) * 0.18);
        ASSERT_EQ(set.fftSize, fftSize);
        // One value per bin from 0 to Nyquist: 2049 values at 4096 points.
        ASSERT_EQ(set.mid.size(), size_t(fftSize / 2 + 1));
        ASSERT_EQ(set.side.size(), set.mid.size());
        const double musicAt1HzDb = MusicSpectrumBaselineDb(1.0, fftSize);
        // Bin 0 has frequency zero, so it takes the values at 1 Hz: a tilt of 1.2 dB, and for the
        // side the -2.8 dB low offset as well.
        EXPECT_NEAR(set.mid[0], 1.2 + musicAt1HzDb + offsetDb, 1e-12) << "bin 0 is read at 1 Hz";
        EXPECT_NEAR(set.side[0], 1.2 - 2.8 + musicAt1HzDb + offsetDb, 1e-12);
        for (int bin = 1; bin <= fftSize / 2; ++bin)
        {
            const double f = BinFrequencyHz(bin, fftSize);
            ASSERT_NEAR(set.mid[bin] - offsetDb - MusicSpectrumBaselineDb(f, fftSize),
                        SyntheticTiltGainDb(f), 1e-9)
                << f << " Hz: the tilt is relative to music";
            // In this band the side offset is flat at -2.0 dB, so the side sits exactly 2 dB below
            // the mid.
            if (f >= 350.0 && f < 8000.0)
            {
                ASSERT_NEAR(set.mid[bin] - set.side[bin], 2.0, 1e-9) << f << " Hz";
            }
        }
    }
    // The 4096-point offset written out, since √4096 = 64.
    EXPECT_NEAR(20.0 * std::log10(64.0 * 0.18), 21.23, 0.01);
}

TEST(SyntheticProfileTest, SpectrumFallsWithFrequencyLikeFinishedMusic)
{
    // Twelve released mixes of several styles, measured by the creation run,
    // fell by 10.9 to 44.6 dB from the octave around 125 Hz to the one around
    // 8 kHz at both FFT sizes; white noise does not fall at all. A neutral
    // target must lie among them, or matching music to it brightens the top
    // by tens of dB.
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    // Each set is measured with its own FFT size's offset. A constant offset cancels in the
    // difference of the two octave means anyway.
    for (const SpectrumSet& set : profile.spectrumSets)
    {
        const double offsetDb =
            20.0 * std::log10(std::sqrt(double(set.fftSize)) * profile.referenceMatchRms);
        const double fallDb =
            OctaveMeanDb(set, 125.0, offsetDb) - OctaveMeanDb(set, 8000.0, offsetDb);
        EXPECT_GE(fallDb, 10.9) << set.fftSize << " points";
        EXPECT_LE(fallDb, 44.6) << set.fftSize << " points";
    }
}

TEST(SyntheticProfileTest, DefaultProfileHoldsItsFixedFigures)
{
    const ReferenceProfile p = BuildSyntheticDefaultProfile();
    EXPECT_EQ(p.version, 6u);
    EXPECT_EQ(p.sampleRate, 48000);
    EXPECT_EQ(p.fftSize, 4096);
    EXPECT_EQ(p.linLogOversampling, 4);
    EXPECT_EQ(p.smoothingOctaveDenominator, 6);
    EXPECT_TRUE(p.psychoacoustic);
    EXPECT_TRUE(p.adaptiveStrength);
    EXPECT_EQ(p.peakCeiling, 1.0);
    EXPECT_EQ(p.referenceMatchRms, 0.18);
    // 0.8913 is -1 dB as an amplitude, 10^(-1/20).
    EXPECT_NEAR(p.truePeak, 0.8913, 1e-4);
    EXPECT_TRUE(p.hasIntegratedLufs);
    EXPECT_EQ(p.integratedLufs, -9.0);
    EXPECT_TRUE(p.hasShortTermDistribution);
    EXPECT_EQ(p.shortTermLufsPercentiles[0], -12.0);
    EXPECT_EQ(p.shortTermLufsPercentiles[4], -8.3);
    EXPECT_EQ(p.loudnessRange, 6.0);
    EXPECT_EQ(p.pieceRmsPercentiles[2], 0.145);
    ASSERT_EQ(p.dynamicsSets.size(), 3u);
    for (const DynamicsSet& set : p.dynamicsSets)
    {
        // Each dynamics set must carry one band RMS per band it declares.
        EXPECT_EQ(set.bandRms.size(), size_t(set.bandCount)) << "a run would reject this set";
    }
    EXPECT_EQ(p.dynamicsSets[2].bandRms[5], 0.168);
    ASSERT_EQ(p.spectrumSets.size(), 2u);
    EXPECT_EQ(p.spectrumSets[0], BuildSyntheticSpectrumSet(4096, 0.18));
    EXPECT_EQ(p.spectrumSets[1], BuildSyntheticSpectrumSet(2048, 0.18));
    EXPECT_EQ(p.midSpectrum, p.spectrumSets[0].mid);
    EXPECT_EQ(p.sideSpectrum, p.spectrumSets[0].side);
    EXPECT_EQ(p.name, "Default");
    EXPECT_EQ(p.description,
              "Synthetic unity mastering profile with flat tonal mapping, restrained low-end "
              "width, slight high-band stereo openness, and moderate modern loudness.");
    EXPECT_TRUE(p.sourcePath.empty());
    EXPECT_EQ(p.sourceFileName, "Synthetic Default");
    EXPECT_EQ(p.sourceSampleRate, 48000);
    // Only the length of the creation time is fixed, since its text depends on the clock.
    EXPECT_EQ(p.createdAt.size(), 20u);

    ReferenceProfile again = BuildSyntheticDefaultProfile();
    again.createdAt = p.createdAt;
    // Copying the creation time across makes the two profiles comparable field by field.
    EXPECT_EQ(again, p) << "only the creation time may differ between calls";
}
