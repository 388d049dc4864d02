// The spectral add-ons' levels are dBFS: the frame reads a full-scale sine as
// 0 dB in its bin, and the gate and the dynamics at their defaults act where
// their thresholds say on real levels.

#include "addons/kit/spectral_frame.h"
#include "addons/spectral/spectral_dynamics.h"
#include "addons/spectral/spectral_gate.h"

#include "engine/decibels.h"
#include "tests/support/addon_run.h"
#include "tests/support/signals.h"
#include "tests/support/spectrum_measures.h"
#include "tests/support/test_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// A tone on bin 85 of the 4096-point frame (about 996 Hz).
constexpr double kToneHz = 85.0 * kRate / 4096.0;

// The tone with white noise beside it at the given RMS levels (dBFS).
AudioBuffer ToneOverNoise(double toneDbfs, double noiseDbfs)
{
    AudioBuffer buffer = StereoSine(kToneHz, kRate, 3.0, DbToGain(toneDbfs));
    const AudioBuffer noise = StereoNoise(kRate, 3.0, DbToGain(noiseDbfs) * std::sqrt(3.0), 17);
    for (std::size_t i = 0; i < buffer.samples.size(); ++i)
    {
        buffer.samples[i] += noise.samples[i];
    }
    return buffer;
}

double TestToneGainDb(const AudioBuffer& input, const AudioBuffer& output)
{
    return ToneGainDbBetween(input, output, kToneHz, FramesIn(0.5, kRate), FramesIn(2.5, kRate), 0);
}

double NoiseGainDb(const AudioBuffer& input, const AudioBuffer& output)
{
    return BandGainDb(input.samples, output.samples, 2 * FramesIn(0.5, kRate), 1 << 16, kRate,
                      3000.0, 15000.0, 2);
}

} // namespace

// At both frame lengths the add-ons use, a full-scale sine centred on a bin
// reads 1 there, whatever the frame length.
TEST(SpectralFullScale, AFullScaleSineReadsZeroDbInItsBin)
{
    for (std::size_t n : {std::size_t{4096}, std::size_t{8192}})
    {
        const std::size_t bin = 85;
        const double hz = static_cast<double>(bin) * kRate / static_cast<double>(n);
        const std::vector<double> sine = Sine(hz, kRate, 4 * n, 1.0);
        SpectralFrame frame(n);
        double loudest = 0.0;
        frame.Analyse(sine, [&](const FrameSpectrum& spectrum)
                      { loudest = std::max(loudest, std::abs(spectrum[bin])); });
        EXPECT_NEAR(GainToDb(loudest, 1e-12), 0.0, 0.5) << "N = " << n;
    }
}

// Each add-on at its defaults on a tone over a noise floor: how much the tone
// and the floor lose.
TEST(SpectralFullScale, GateAndDynamicsAtTheirDefaultsActOnFullScaleLevels)
{
    struct Case
    {
        const char* what;
        bool gate;
        double toneDbfs;
        double noiseDbfs;
        double leastToneGainDb;
        double mostToneGainDb;
        double mostNoiseGainDb;
    };
    const Case cases[] = {
        // -60 dB threshold, -90 dB floor, -40 dB range: the floor is gated, the tone is not.
        {"gate: -80 dBFS floor under a -20 dBFS tone", true, -20.0, -80.0, -0.1, 0.1, -30.0},
        // -30 dB threshold: far under it nothing changes ...
        {"dynamics: a -60 dBFS tone far under the threshold", false, -60.0, -100.0, -0.01, 0.01,
         0.01},
        // ... while a loud tone's bins are turned down (half of it, at the default mix).
        {"dynamics: a -6 dBFS tone over the threshold", false, -6.0, -100.0, -40.0, -1.0, 0.01},
    };
    for (const Case& c : cases)
    {
        const AudioBuffer input = ToneOverNoise(c.toneDbfs, c.noiseDbfs);
        const AudioBuffer output =
            c.gate ? ProcessedBy<SpectralGate>(input) : ProcessedBy<SpectralDynamics>(input);
        const double toneDb = TestToneGainDb(input, output);
        EXPECT_GE(toneDb, c.leastToneGainDb) << c.what;
        EXPECT_LE(toneDb, c.mostToneGainDb) << c.what;
        EXPECT_LE(NoiseGainDb(input, output), c.mostNoiseGainDb) << c.what;
    }
}
