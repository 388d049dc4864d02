#pragma once

// The check the add-ons that cut one band share. A loud steady tone at the
// band's centre drives the cut gain G to its floor, -maxCutDb times the
// amount, and never further. The band output stands at 1/k times the input
// there and is added (G - 1) times, so the centre takes 1 + (G - 1)/k: deeper
// than G for a band narrower than k 1, and a null where a deep G would take
// that under 0 and turn the centre over. Loud tones on either side are never
// lifted nor turned over. Two octaves down the band has nearly faded, and a
// tone there moves by less than 0.6 dB.

#include "engine/decibels.h"
#include "tests/support/addon_run.h"
#include "tests/support/signals.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

template <class Addon>
void ExpectALoudCentreToneCutToTheFloor(int rate, double centreHz, double damping, double maxCutDb)
{
    for (double amount : {0.4, 0.6, 1.0})
    {
        const double g = DbToGain(-maxCutDb * amount);
        const double centreGain = std::max(0.0, 1.0 + (g - 1.0) / damping);
        for (double amplitude : {0.7, 2.0})
        {
            const AudioBuffer input = StereoSine(centreHz, rate, 1.0, amplitude);
            const AudioBuffer output = ProcessedBy<Addon>(input, {{"amount", amount}});
            // 0.02 dB, or 60 dB down for a null
            EXPECT_NEAR(DbToGain(ToneGainDb(input, output, centreHz, rate / 2)), centreGain,
                        0.0025 * centreGain + 0.001)
                << "amount " << amount << ", amplitude " << amplitude;
        }
        for (double ratio : {0.5, 0.8, 0.9, 1.1, 1.25, 2.0})
        {
            const AudioBuffer input = StereoSine(ratio * centreHz, rate, 1.0, 2.0);
            const AudioBuffer output = ProcessedBy<Addon>(input, {{"amount", amount}});
            SCOPED_TRACE(::testing::Message() << "amount " << amount << " at " << ratio << " f");
            EXPECT_LE(ToneGainDb(input, output, ratio * centreHz, rate / 2), 0.02);
            EXPECT_GE(InPhaseToneGain(input, output, rate / 2), -0.001);
        }
    }
    AudioBuffer both = StereoSine(centreHz, rate, 1.0, 1.0);
    const AudioBuffer low = StereoSine(centreHz / 4.0, rate, 1.0, 0.3);
    for (std::size_t i = 0; i < both.samples.size(); ++i)
    {
        both.samples[i] += low.samples[i];
    }
    const AudioBuffer output = ProcessedBy<Addon>(both, {{"amount", 1.0}});
    EXPECT_GT(ToneGainDb(both, output, centreHz / 4.0, rate / 2), -0.6);
}
