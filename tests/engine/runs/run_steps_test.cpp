/*
 * Tests the run-step checks: whether a reference profile suits a request's match settings, and how
 * the stage 4 peak ceiling is chosen. Each compatibility case starts from the synthetic default
 * profile and a default request. It then changes either or both through a captureless lambda
 * stored as a function pointer. Errors and warnings are compared as ordered lists, so both their
 * wording and their order are part of the contract.
 */
#include "engine/runs/run_steps.h"

#include "engine/profiles/synthetic_profile.h"
#include "engine/settings/mastering_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(RunSteps, CompatibilityCheckListsErrorsAndWarningsInOrder)
{
    struct Case
    {
        const char* name;
        void (*change)(ReferenceProfile&, MatchSettings&);
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };
    // With default settings the synthetic profile already draws two warnings. Cases that switch
    // psychoacoustic and adaptive strength on clear them.
    const Case cases[] = {
        {"synthetic default with default settings",
         [](ReferenceProfile&, MatchSettings&) {},
         {},
         {"profile psychoacoustic metadata differs", "profile adaptive-strength metadata differs"}},
        {"other rate, no set for the FFT size",
         [](ReferenceProfile& p, MatchSettings&)
         {
             // Both errors are reported together, rate mismatch first, so the check does not stop
             // at the first error.
             p.sampleRate = 44100;
             // Removing every spectrum set leaves none that matches the settings' FFT size.
             p.spectrumSets.clear();
         },
         {"sample rate mismatch", "FFT size mismatch"},
         {"profile psychoacoustic metadata differs", "profile adaptive-strength metadata differs"}},
        {"empty side spectrum",
         [](ReferenceProfile& p, MatchSettings&) { p.spectrumSets[0].side.clear(); },
         {"profile spectra are missing"},
         {"profile psychoacoustic metadata differs", "profile adaptive-strength metadata differs"}},
        {"nine bands, then an inconsistent set: only the first faulty set counts",
         [](ReferenceProfile& p, MatchSettings& s)
         {
             // Each dynamics set pairs a number with a value list. The second set's 9 is rejected
             // outright, and the third set's mismatch goes unreported because only the first
             // faulty set counts.
             p.dynamicsSets = {{1, {0.2}}, {9, std::vector<double>(9, 0.1)}, {3, {0.1}}};
             s.psychoacoustic = true;
             s.adaptiveStrength = true;
         },
         {"profile dynamics set has invalid band count"},
         {}},
        {"inconsistent set before one of zero bands",
         [](ReferenceProfile& p, MatchSettings& s)
         {
             // The first set claims 3 entries but holds 2, so it is reported as inconsistent, and
             // the zero-band set after it adds nothing.
             p.dynamicsSets = {{3, {0.1, 0.2}}, {0, {}}};
             s.psychoacoustic = true;
             s.adaptiveStrength = true;
         },
         {"profile dynamics fingerprint is inconsistent"},
         {}},
        {"old profile without loudness data",
         [](ReferenceProfile& p, MatchSettings& s)
         {
             // An older version and missing loudness data only add warnings. Changing lin-log
             // oversampling adds one more, listed after the version warning and before the other
             // metadata warnings.
             p.version = 3;
             p.hasIntegratedLufs = false;
             p.hasShortTermDistribution = false;
             s.linLogOversampling = 2;
         },
         {},
         {"profile uses older metadata version", "profile oversampling metadata differs",
          "profile psychoacoustic metadata differs", "profile adaptive-strength metadata differs",
          "profile has no integrated LUFS target",
          "profile has no short-term loudness distribution"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReferenceProfile profile = BuildSyntheticDefaultProfile();
        EngineRequest request;
        c.change(profile, request.settings);
        const ProfileCompatibility compatibility = CheckProfileCompatibility(profile, request);
        EXPECT_EQ(compatibility.errors, c.errors);
        EXPECT_EQ(compatibility.warnings, c.warnings);
    }
}

TEST(RunSteps, Stage4CeilingMovesTowardsTheReferencePeak)
{
    struct Case
    {
        double base, peak, strength, floor, expected;
    };
    // The default MatchSettings ceiling serves as the run's own ceiling in most cases. The first
    // case expects 0.5, so it lies above 0.5.
    const double factoryCeiling = MatchSettings{}.peakCeiling;
    // The cases show the ceiling moving from base towards a positive peak below base, by strength
    // clamped to [0, 1], then held at no less than the floor. For example, 0.5 strength gives the
    // midpoint of base and 0.5.
    const Case cases[] = {
        {factoryCeiling, 0.5, 1.0, 1e-6, 0.5},
        {factoryCeiling, 1.2, 1.0, 1e-6, factoryCeiling}, // never above the run's own
        {factoryCeiling, 0.5, 0.0, 1e-6, factoryCeiling},
        {factoryCeiling, 0.5, 0.5, 1e-6, (factoryCeiling + 0.5) / 2},
        {factoryCeiling, 0.5, 3.0, 1e-6, 0.5},            // strength above 1 counts as 1
        {factoryCeiling, 0.0, 1.0, 1e-6, factoryCeiling}, // no reference peak
        {factoryCeiling, -1.0, 1.0, 1e-6, factoryCeiling},
        {factoryCeiling, 1e-9, 1.0, 1e-6, 1e-6}, // held at the floor
        {1e-8, 0.5, 1.0, 1e-6, 1e-6},            // a base below the floor
    };
    for (const Case& c : cases)
    {
        // A tolerance of 1e-15 means the expected ceilings must match almost exactly, not just
        // roughly.
        EXPECT_NEAR(ComputeStage4Ceiling(c.base, c.peak, c.strength, c.floor), c.expected, 1e-15)
            << "base " << c.base << ", peak " << c.peak << ", strength " << c.strength;
    }
}
