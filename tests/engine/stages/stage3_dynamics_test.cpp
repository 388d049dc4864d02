/*
 * Tests stage 3 of the chain, dynamics. ApplyDynamicsStage changes a track's mid signal and its
 * interleaved audio together, in place. Its level passes scale the track until its loud pieces
 * match a reference's selected RMS. An optional macro gain curve pulls the short-term loudness
 * distribution towards the reference's percentiles and loudness range. Results are reported
 * through a DynamicsMetrics pointer and an optional curve destination. Noise tracks whose level
 * steps once a second come with the stage-1 piece grid and the mid signal. Also tested are
 * DynamicsFingerprint's sets of band RMS values and IsUsableDynamicsSet.
 */
#include "engine/stages/stage3_dynamics.h"

#include "engine/stages/dynamics_fingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace
{

// A low rate keeps the 24-s tracks small.
constexpr int kDynamicsRate = 8000;
// Floor for levels, also handed to the fingerprint.
constexpr double kDynamicsFloor = 1e-6;

// A stereo track of noise whose level follows levelsDb, one value per second;
// the run's stage-1 piece grid with 4-s pieces goes with it.
struct Track
{
    // The audio and mid must stay in step; ExpectMidMatchesAudio checks that they do.
    AudioBuffer audio;
    std::vector<double> mid;
    // The stage-1 piece grid the level passes read.
    PieceAnalysis pieces;
};

Track NoiseTrack(const std::vector<double>& levelsDb, unsigned seed = 5)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 0.25);
    Track track;
    track.audio.sampleRate = kDynamicsRate;
    for (const double db : levelsDb)
    {
        // -6 dB gives an amplitude of about 0.501.
        const double amplitude = std::pow(10.0, db / 20.0);
        for (int i = 0; i < kDynamicsRate; ++i)
        {
            // A common part in both channels plus small independent parts (0.2 of it) makes a
            // strongly correlated stereo pair with most energy in the mid.
            const double common = normal(random);
            track.audio.samples.push_back(amplitude * (common + 0.2 * normal(random)));
            track.audio.samples.push_back(amplitude * (common - 0.2 * normal(random)));
        }
    }
    // Pieces of 4 s, so the 24-s swinging track has six, one per section.
    track.pieces = SplitIntoPieces(track.audio, 4.0);
    track.mid = SplitMidSide(track.audio).mid;
    return track;
}

// 24 s swinging between loud and quiet in 4-s sections.
Track SwingingTrack()
{
    std::vector<double> levels;
    for (const double db : {-3.0, -24.0, -6.0, -20.0, -4.0, -22.0})
    {
        // Each level fills four seconds: 24 values in all.
        levels.insert(levels.end(), 4, db);
    }
    return NoiseTrack(levels);
}

PieceAnalysis ReferencePieces(double rms)
{
    // Only the selected RMS is set; each other field keeps its default.
    PieceAnalysis reference;
    reference.selectedRms = rms;
    return reference;
}

// The loud-piece level of the mid signal as stage 1 would measure it.
double LoudPieceRms(const Track& track)
{
    // One RMS per stage-1 piece of the mid signal.
    const std::vector<double> rms =
        BlockRms(track.mid, static_cast<size_t>(track.pieces.pieceLength),
                 static_cast<size_t>(track.pieces.pieceCount));
    double all = 0.0;
    for (const double r : rms)
    {
        all += r * r;
    }
    // The threshold is the power mean of the piece RMS values. The largest piece is always at or
    // above it, so count is never zero for a non-empty grid.
    const double threshold = std::sqrt(all / static_cast<double>(rms.size()));
    double loud = 0.0;
    int count = 0;
    for (const double r : rms)
    {
        // With pieces of RMS 1 and 0.1 the threshold is sqrt(0.505), about 0.71, so only the first
        // counts and the result is 1.
        if (r >= threshold)
        {
            loud += r * r;
            ++count;
        }
    }
    return std::sqrt(loud / count);
}

DynamicsSettings DynamicsSettingsAt(double strength, double macroStrength, DynamicsMetrics* metrics,
                                    std::vector<double>* curve = nullptr)
{
    // Four level passes by default. The reference distribution has percentiles of -16 to -12 and a
    // loudness range of 4.
    DynamicsSettings settings;
    settings.iterations = 4;
    settings.floor = kDynamicsFloor;
    settings.strength = strength;
    settings.macroStrength = macroStrength;
    settings.sampleRate = kDynamicsRate;
    settings.hasShortTermDistribution = true;
    settings.shortTermLufsPercentiles = {-16.0, -15.0, -14.0, -13.0, -12.0};
    settings.loudnessRange = 4.0;
    // The stage writes its metrics here and, when it builds a curve, fills curve.
    settings.metrics = metrics;
    settings.gainCurve = curve;
    return settings;
}

// Values away from zero, so the tests can see which fields the stage resets.
DynamicsMetrics Junk()
{
    DynamicsMetrics junk;
    junk.macroAttempted = true;
    junk.macroApplied = true;
    junk.midGainDb = 9.0;
    junk.currentPercentiles = {1, 2, 3, 4, 5};
    junk.minGainDb = -9.0;
    return junk;
}

// Checks the macro fields only, since level passes set midGainDb on their own.
void ExpectAllZero(const DynamicsMetrics& m, const char* what)
{
    EXPECT_FALSE(m.macroAttempted) << what;
    EXPECT_FALSE(m.macroApplied) << what;
    EXPECT_EQ(m.currentPercentiles, PercentileSet{}) << what;
    EXPECT_EQ(m.referencePercentiles, PercentileSet{}) << what;
    EXPECT_EQ(m.currentLoudnessRange, 0.0) << what;
    EXPECT_EQ(m.referenceLoudnessRange, 0.0) << what;
    EXPECT_EQ(m.minGainDb, 0.0) << what;
    EXPECT_EQ(m.maxGainDb, 0.0) << what;
    EXPECT_EQ(m.meanGainDb, 0.0) << what;
}

void ExpectMidMatchesAudio(const Track& track)
{
    // Checks every 101st frame that mid equals the mean of left and right.
    for (size_t i = 0; i < track.mid.size(); i += 101)
    {
        const double mid = 0.5 * (track.audio.samples[2 * i] + track.audio.samples[2 * i + 1]);
        ASSERT_NEAR(track.mid[i], mid, 1e-12) << "mid and audio drifted apart at frame " << i;
    }
}

} // namespace

TEST(ApplyDynamicsStage, NoStrengthChangesNothingAndZeroesTheMetrics)
{
    // Zero, negative and NaN strengths all count as off.
    for (const double strength : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN()})
    {
        Track track = SwingingTrack();
        const Track before = track;
        DynamicsMetrics metrics = Junk();
        std::vector<double> curve{42.0};
        ApplyDynamicsStage(track.mid, track.audio, track.pieces, ReferencePieces(0.05),
                           DynamicsSettingsAt(strength, 1.0, &metrics, &curve));
        EXPECT_EQ(track.mid, before.mid);
        EXPECT_EQ(track.audio.samples, before.audio.samples);
        ExpectAllZero(metrics, "strength <= 0");
        EXPECT_EQ(metrics.midGainDb, 0.0);
        // Unlike the macro step that does not apply, which empties the curve, an off stage leaves
        // it alone.
        EXPECT_EQ(curve, std::vector<double>{42.0}) << "the curve destination is left alone";
    }
}

TEST(ApplyDynamicsStage, LevelPassesBringTheLoudPiecesToTheReference)
{
    Track track = SwingingTrack();
    const double before = LoudPieceRms(track);
    // A target 6 dB below the loud pieces.
    const double target = 0.5 * before;
    DynamicsMetrics metrics = Junk();
    DynamicsSettings settings = DynamicsSettingsAt(1.0, 0.0, &metrics);
    settings.hasShortTermDistribution = false;
    ApplyDynamicsStage(track.mid, track.audio, track.pieces, ReferencePieces(target), settings);
    // After four passes the loud-piece level must sit on the target to a relative 1e-9.
    EXPECT_NEAR(LoudPieceRms(track), target, 1e-9 * target);
    // 20 * log10(0.5), about -6.02 dB.
    EXPECT_NEAR(metrics.midGainDb, 20.0 * std::log10(0.5), 1e-9);
    ExpectAllZero(metrics, "no distribution leaves the macro fields empty");
    ExpectMidMatchesAudio(track);
}

TEST(ApplyDynamicsStage, PartialStrengthMovesPartWayPerPass)
{
    Track track = SwingingTrack();
    const Track before = track;
    const double loud = LoudPieceRms(track);
    DynamicsMetrics metrics;
    DynamicsSettings settings = DynamicsSettingsAt(0.5, 0.0, &metrics);
    // One pass, so the test sees a single partial step.
    settings.iterations = 1;
    settings.hasShortTermDistribution = false;
    ApplyDynamicsStage(track.mid, track.audio, track.pieces, ReferencePieces(2.0 * loud), settings);
    // g = (2 - 1) * 0.5 + 1
    for (size_t i = 0; i < track.mid.size(); i += 997)
    {
        ASSERT_NEAR(track.mid[i], 1.5 * before.mid[i], 1e-12);
    }
}

TEST(ApplyDynamicsStage, TrackAlreadyAtTheReferenceIsLeftAsItIs)
{
    Track track = SwingingTrack();
    const Track before = track;
    DynamicsMetrics metrics;
    DynamicsSettings settings = DynamicsSettingsAt(1.0, 0.0, &metrics);
    settings.hasShortTermDistribution = false;
    // The reference equals the track's own loud-piece level, so each pass asks for a gain of 1.
    ApplyDynamicsStage(track.mid, track.audio, track.pieces, ReferencePieces(LoudPieceRms(track)),
                       settings);
    for (size_t i = 0; i < track.mid.size(); i += 997)
    {
        ASSERT_NEAR(track.mid[i], before.mid[i], 1e-14);
    }
    EXPECT_NEAR(metrics.midGainDb, 0.0, 1e-12);
}

TEST(ApplyDynamicsStage, MacroCurveReshapesMidAndAudioAlike)
{
    struct Case
    {
        const char* name;
        int iterations;
        double macroStrength;
        bool applied;
    };
    // Macro with level passes, macro alone, and a macro strength of 0, which is attempted but not
    // applied.
    const Case cases[] = {
        {"macro on", 4, 1.0, true},
        {"macro on, no level passes", 0, 1.0, true},
        {"macro strength 0", 4, 0.0, false},
    };
    for (const Case& c : cases)
    {
        Track track = SwingingTrack();
        const Track before = track;
        DynamicsMetrics metrics;
        std::vector<double> curve{42.0};
        DynamicsSettings settings = DynamicsSettingsAt(1.0, c.macroStrength, &metrics, &curve);
        settings.iterations = c.iterations;
        ApplyDynamicsStage(track.mid, track.audio, track.pieces,
                           ReferencePieces(LoudPieceRms(track)), settings);
        EXPECT_TRUE(metrics.macroAttempted) << c.name;
        EXPECT_EQ(metrics.macroApplied, c.applied) << c.name;
        EXPECT_EQ(metrics.referencePercentiles, settings.shortTermLufsPercentiles) << c.name;
        if (!c.applied)
        {
            // A macro step that is not applied empties the curve destination.
            EXPECT_TRUE(curve.empty()) << c.name;
            EXPECT_EQ(track.mid, before.mid) << c.name;
            continue;
        }
        ASSERT_EQ(curve.size(), track.mid.size()) << c.name;
        // With no level passes the curve alone changes the mid, so each frame is the old value
        // times its curve entry: the curve holds linear gains.
        if (c.iterations == 0)
        {
            EXPECT_EQ(metrics.midGainDb, 0.0) << c.name;
            for (size_t i = 0; i < track.mid.size(); i += 997)
            {
                ASSERT_NEAR(track.mid[i], before.mid[i] * curve[i], 1e-15) << c.name;
            }
        }
        // The swing of 20 dB is pulled towards the reference's 4 dB: quiet parts
        // come up and loud parts go down, by at most 3 dB.
        EXPECT_GT(metrics.currentLoudnessRange, 15.0) << c.name;
        // In this case the curve's gains stay within ±3 dB.
        EXPECT_NEAR(metrics.maxGainDb, 3.0, 0.05) << c.name;
        EXPECT_NEAR(metrics.minGainDb, -3.0, 0.05) << c.name;
        // Frame 6 s lies in the second section, at -24 dB; frame 2 s lies in the first, at -3 dB.
        EXPECT_GT(curve[kDynamicsRate * 6], 1.0) << "quiet section was not raised";
        EXPECT_LT(curve[kDynamicsRate * 2], 1.0) << "loud section was not lowered";
        ExpectMidMatchesAudio(track);
    }
}

TEST(ApplyDynamicsStage, TrackUnderFourSecondsGetsNoCurve)
{
    // Three seconds, shorter than one 4-s piece.
    Track track = NoiseTrack({-6, -20, -10});
    DynamicsMetrics metrics;
    std::vector<double> curve{42.0};
    DynamicsSettings settings = DynamicsSettingsAt(1.0, 1.0, &metrics, &curve);
    settings.loudnessRange = 0.1;
    ApplyDynamicsStage(track.mid, track.audio, track.pieces, ReferencePieces(0.1), settings);
    EXPECT_TRUE(metrics.macroAttempted);
    EXPECT_FALSE(metrics.macroApplied);
    EXPECT_TRUE(curve.empty());
    // No range is measured, and the reference range echoes the setting of 0.1.
    EXPECT_EQ(metrics.currentLoudnessRange, 0.0);
    EXPECT_EQ(metrics.referenceLoudnessRange, 0.1);
}

TEST(ApplyDynamicsStage, BadInputIsRefusedOrContained)
{
    // A mid signal of another length than the audio is refused untouched.
    Track track = SwingingTrack();
    // The mid is one frame shorter than the audio.
    track.mid.pop_back();
    const Track before = track;
    DynamicsMetrics metrics;
    EXPECT_THROW(ApplyDynamicsStage(track.mid, track.audio, track.pieces, ReferencePieces(0.1),
                                    DynamicsSettingsAt(1.0, 1.0, &metrics)),
                 std::invalid_argument);
    EXPECT_EQ(track.audio.samples, before.audio.samples);

    // A piece grid that does not fit gives no level pass (no gain of 1/floor).
    Track noGrid = SwingingTrack();
    const Track unchanged = noGrid;
    // An empty piece grid gives no level pass.
    noGrid.pieces.pieceCount = 0;
    DynamicsSettings levelOnly = DynamicsSettingsAt(1.0, 0.0, &metrics);
    ApplyDynamicsStage(noGrid.mid, noGrid.audio, noGrid.pieces, ReferencePieces(0.1), levelOnly);
    EXPECT_EQ(noGrid.audio.samples, unchanged.audio.samples);

    // A NaN sample stays where it is; it does not spread into the gains.
    Track withNan = SwingingTrack();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN at frame 1000 in both the mid and its two audio samples.
    withNan.mid[1000] = nan;
    withNan.audio.samples[2000] = nan;
    withNan.audio.samples[2001] = nan;
    std::vector<double> curve;
    ApplyDynamicsStage(withNan.mid, withNan.audio, withNan.pieces, ReferencePieces(0.1),
                       DynamicsSettingsAt(1.0, 1.0, &metrics, &curve));
    EXPECT_TRUE(std::isnan(withNan.mid[1000]));
    // The next frame stays finite, so the NaN does not spread through the gains.
    EXPECT_TRUE(std::isfinite(withNan.mid[1001]));
    EXPECT_TRUE(std::isfinite(metrics.midGainDb));
    EXPECT_TRUE(metrics.macroApplied);
    for (const double g : curve)
    {
        ASSERT_TRUE(std::isfinite(g));
    }

    // NaN in the reference's distribution switches the macro step off.
    Track nanReference = SwingingTrack();
    DynamicsSettings settings = DynamicsSettingsAt(1.0, 1.0, &metrics, &curve);
    // The curve left over from the NaN case must be emptied by this call.
    settings.shortTermLufsPercentiles[2] = nan;
    ApplyDynamicsStage(nanReference.mid, nanReference.audio, nanReference.pieces,
                       ReferencePieces(0.1), settings);
    EXPECT_FALSE(metrics.macroApplied);
    EXPECT_TRUE(curve.empty());
}

TEST(DynamicsFingerprint, SetsForOneThreeAndSixBands)
{
    const Track track = SwingingTrack();
    const std::vector<DynamicsSet> sets =
        DynamicsFingerprint(track.mid, kDynamicsRate, kDynamicsFloor);
    // Sets of 1, 3 and 6 bands, in that order.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].bandCount, 1);
    EXPECT_EQ(sets[1].bandCount, 3);
    EXPECT_EQ(sets[2].bandCount, 6);
    // The single-band set's one value is the RMS of the whole mid signal.
    EXPECT_NEAR(sets[0].bandRms[0], Rms(track.mid), 1e-15);
    for (const DynamicsSet& set : sets)
    {
        EXPECT_TRUE(IsUsableDynamicsSet(set));
    }
    // Silence is floored, never 0.
    const std::vector<double> silence(kDynamicsRate, 0.0);
    // Each band value of silence equals the floor exactly.
    for (const DynamicsSet& set : DynamicsFingerprint(silence, kDynamicsRate, kDynamicsFloor))
    {
        for (const double rms : set.bandRms)
        {
            EXPECT_EQ(rms, kDynamicsFloor);
        }
    }
}

TEST(DynamicsFingerprint, UnusableSetsAreRecognised)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No bands, 9 bands, a count that does not match the values, a NaN, a zero and an infinity.
    const DynamicsSet unusable[] = {
        {0, {}},         {9, std::vector<double>(9, 0.1)},
        {3, {0.1, 0.1}}, {2, {0.1, nan}},
        {1, {0.0}},      {1, {std::numeric_limits<double>::infinity()}},
    };
    for (const DynamicsSet& set : unusable)
    {
        EXPECT_FALSE(IsUsableDynamicsSet(set)) << set.bandCount << " bands";
    }
    // Eight bands pass where nine fail, and a value at the floor itself is usable.
    EXPECT_TRUE(IsUsableDynamicsSet({8, std::vector<double>(8, 1e-6)}));
}
