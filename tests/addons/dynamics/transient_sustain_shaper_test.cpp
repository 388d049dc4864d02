#include "addons/dynamics/transient_sustain_shaper.h"

#include "tests/support/addon_run.h"
#include "tests/support/signals.h"
#include "tests/support/test_rate.h"
#include "tests/support/transient_signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double kShaperLeadIn = 0.2;

// The hit's RMS level from 100 to 400 ms against its first 5 ms.
double TailOverAttack(const AudioBuffer& hit)
{
    const size_t onset = FramesIn(kShaperLeadIn, kRate);
    return RmsBetween(hit, onset + FramesIn(0.1, kRate), onset + FramesIn(0.4, kRate)) /
           PeakBetween(hit, onset, onset + FramesIn(0.005, kRate));
}

} // namespace

TEST(TransientSustainShaper, SustainRaisesOrShortensTheTailOfADrumHit)
{
    const AudioBuffer hit = DecayingNoiseHit(kRate, kShaperLeadIn, 0.6, 0.7, 80.0, 12);
    const double before = TailOverAttack(hit);
    const auto shaped = [&](double sustain, double bodyMs)
    {
        return TailOverAttack(ProcessedBy<TransientSustainShaper>(
            hit, {{"amount", 1.0}, {"sustain", sustain}, {"body_ms", bodyMs}}));
    };
    for (double bodyMs : {40.0, 140.0, 300.0})
    {
        EXPECT_GT(shaped(1.0, bodyMs), 1.2 * before) << "sustain +1, body " << bodyMs << " ms";
        EXPECT_LT(shaped(-1.0, bodyMs), 0.85 * before) << "sustain -1, body " << bodyMs << " ms";
    }
}

// A held note has no hit and no decay, only body: whatever its waveform's
// crest it must pass as a square wave of the same peak level does, lifted by a
// positive sustain and lowered by a negative one by what the law gives a level
// that never moves. Noise, whose peaks come and go, is held to that within a
// looser margin. The gain is read once the body follower has long settled.
TEST(TransientSustainShaper, AHeldNoteIsBodyWhateverItsCrest)
{
    struct Case
    {
        const char* name;
        AudioBuffer note;
        double toleranceDb;
    };
    const double peak = 0.5;
    const Case cases[] = {
        {"100 Hz sine", StereoSine(100.0, kRate, 4.0, peak), 0.05},
        {"1 kHz sine", StereoSine(1000.0, kRate, 4.0, peak), 0.05},
        {"pink noise", StereoPinkNoise(kRate, 4.0, 0.3 * peak, 5), 0.4},
    };
    for (const Case& c : cases)
    {
        for (double sustain : {1.0, 0.5, -1.0})
        {
            const double steadyLawDb =
                20.0 * std::log10(1.0 + 1.35 * sustain * 0.18 * peak / (peak + 0.08));
            const double gainDb =
                SteadyStateGainDb(c.note,
                                  ProcessedBy<TransientSustainShaper>(
                                      c.note, {{"amount", 1.0}, {"sustain", sustain}}),
                                  FramesIn(2.0, kRate));
            EXPECT_NEAR(gainDb, steadyLawDb, c.toleranceDb) << c.name << ", sustain " << sustain;
        }
    }
}
