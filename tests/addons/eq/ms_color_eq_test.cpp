/*
 * Tests the MS colour add-on with mid-only or side-only sines at pivot 600 Hz and amount 1,
 * reading each tone's gain from half a second in. It also copies noise into both channels, which
 * must stay equal frame by frame yet still be changed.
 */
#include "addons/eq/ms_color_eq.h"

#include "tests/support/addon_run.h"
#include "tests/support/signals.h"
#include "tests/support/test_rate.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>

namespace
{

} // namespace

// Well above the pivot the mid rises towards +1.5 dB and the side falls
// towards -1 dB at amount 1; well below, the other way round.
TEST(MSColorEQ, TiltsTheMidBrighterAndTheSideDarker)
{
    struct Case
    {
        bool side;
        double toneHz;
        double expectedDb;
    };
    // The 15 kHz and 60 Hz tones lie far on either side of the 600 Hz pivot, so each should read
    // close to the tilt's end value, with opposite signs for mid and side.
    const Case cases[] = {
        {false, 15000.0, 1.5}, {true, 15000.0, -1.0}, {false, 60.0, -1.5}, {true, 60.0, 1.0}};
    for (const Case& c : cases)
    {
        const AudioBuffer input = MidOrSideSine(c.toneHz, kRate, 1.0, 0.5, c.side);
        const AudioBuffer output =
            ProcessedBy<MSColorEQ>(input, {{"amount", 1.0}, {"pivot_hz", 600.0}});
        // The 0.25 dB tolerance allows for tones that only approach the tilt's end values.
        EXPECT_NEAR(ToneGainDb(input, output, c.toneHz, kRate / 2), c.expectedDb, 0.25)
            << (c.side ? "side" : "mid") << " at " << c.toneHz << " Hz";
    }
}

TEST(MSColorEQ, MonoStaysMono)
{
    const AudioBuffer input = StereoNoise(kRate, 0.5, 0.8, 5);
    AudioBuffer mono = input;
    for (size_t i = 0; i < mono.samples.size(); i += 2)
    {
        // Copying left into right leaves no side signal, only mid.
        mono.samples[i + 1] = mono.samples[i];
    }
    const AudioBuffer output = ProcessedBy<MSColorEQ>(mono, {{"amount", 1.0}});
    for (size_t i = 0; i < output.samples.size(); i += 2)
    {
        ASSERT_EQ(output.samples[i], output.samples[i + 1]) << "frame " << i / 2;
    }
    // The mid tilt must still change the track, so passing the input through unchanged fails.
    EXPECT_FALSE(output.samples == mono.samples);
}
