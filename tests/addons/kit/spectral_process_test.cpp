/*
 * Tests the spectral-pass helpers, which take an interleaved stereo buffer, hand its channels to a
 * pass together with a chosen sample rate, and blend the pass's wet output back with the dry
 * signal by a mix amount. ProcessEachChannelSpectrally calls the pass once per channel and
 * ProcessBothChannelsSpectrally calls it once with both channels. SpectralSampleRate decides the
 * rate, or a rate of 0 that leaves the buffer alone. Every test uses Invert as the pass, so each
 * output sample can be checked against an exact expected value.
 */
#include "addons/kit/spectral_process.h"

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Only the buffer's stated rate varies between calls; the noise and sine contents are the same
// every time, 3000 frames each.
AudioBuffer Track(int rate = 48000)
{
    return InterleaveStereo(Noise(3000, 0.5, 11), Sine(440.0, 48000, 3000, 0.6), rate);
}

// Every other context field keeps its default, so the tests vary the rate alone.
ProcessContext ContextAt(int rate)
{
    ProcessContext context;
    context.sampleRate = rate;
    return context;
}

// A pass whose wet signal is known: minus twice the dry.
void Invert(std::vector<double>& samples)
{
    for (double& value : samples)
    {
        // Scaling by -2 makes wet differ from dry in both sign and size. For dry 0.4 the wet is
        // -0.8, and at mix 0.5 the output is -0.2.
        value *= -2.0;
    }
}

} // namespace

// The rate is the context's, else the buffer's; without either (or with an
// odd or too short buffer) the pass is never called and nothing changes.
TEST(SpectralProcess, RateFromTheContextThenTheBufferElseUntouched)
{
    struct Case
    {
        int contextRate;
        int bufferRate;
        double expectedRate; // 0: untouched
    };
    // A positive context rate wins over the buffer's (44100, not 48000). A zero or negative
    // context rate falls back to a positive buffer rate. When neither rate is positive the result
    // is 0.
    const Case cases[] = {
        {44100, 48000, 44100.0}, {0, 48000, 48000.0}, {-96000, 48000, 48000.0}, {0, 0, 0.0},
        {0, -48000, 0.0},        {-1, -1, 0.0},
    };
    for (const Case& c : cases)
    {
        const AudioBuffer input = Track(c.bufferRate);
        // Each case runs through both entry points, which must agree on the rate and on leaving
        // the buffer untouched.
        for (bool bothTogether : {false, true})
        {
            AudioBuffer buffer = input;
            double seenRate = 0.0;
            int calls = 0;
            if (bothTogether)
            {
                ProcessBothChannelsSpectrally(buffer, ContextAt(c.contextRate), 1.0,
                                              [&](std::vector<double>& l, std::vector<double>& r,
                                                  double rate, const WorkProgress&)
                                              {
                                                  seenRate = rate;
                                                  ++calls;
                                                  Invert(l);
                                                  Invert(r);
                                              });
            }
            else
            {
                ProcessEachChannelSpectrally(
                    buffer, ContextAt(c.contextRate), 1.0,
                    [&](std::vector<double>& samples, double rate, const WorkProgress&)
                    {
                        seenRate = rate;
                        ++calls;
                        Invert(samples);
                    });
            }
            SCOPED_TRACE(::testing::Message() << "context " << c.contextRate << ", buffer "
                                              << c.bufferRate << ", together " << bothTogether);
            // Checked on the untouched input, so the rate choice is tested apart from any
            // processing.
            EXPECT_EQ(SpectralSampleRate(input, ContextAt(c.contextRate)), c.expectedRate);
            if (c.expectedRate == 0.0)
            {
                EXPECT_EQ(calls, 0);
                EXPECT_TRUE(buffer.samples == input.samples);
                continue;
            }
            // The per-channel entry calls the pass twice, once for left and once for right; the
            // joint entry calls it once.
            EXPECT_EQ(calls, bothTogether ? 1 : 2);
            EXPECT_EQ(seenRate, c.expectedRate);
            for (std::size_t i = 0; i < input.samples.size(); ++i)
            {
                // At mix 1 the wet replaces the dry outright, so exact equality must hold.
                ASSERT_EQ(buffer.samples[i], -2.0 * input.samples[i]) << i;
            }
        }
    }
}

// The pass sees each channel as it was in the buffer, left then right.
TEST(SpectralProcess, EachChannelIsTakenOutInTurn)
{
    const AudioBuffer input = Track();
    AudioBuffer buffer = input;
    std::vector<std::vector<double>> seen;
    ProcessEachChannelSpectrally(buffer, ContextAt(48000), 1.0,
                                 [&](std::vector<double>& samples, double, const WorkProgress&)
                                 { seen.push_back(samples); });
    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        // Stereo interleaving halves the count: 6000 values give each channel its 3000 frames.
        ASSERT_EQ(seen[channel].size(), input.samples.size() / 2);
        for (std::size_t i = 0; i < seen[channel].size(); ++i)
        {
            // Frame i of a channel sits at 2*i + channel, so the left channel takes the even
            // values and the right takes the odd ones.
            ASSERT_EQ(seen[channel][i], input.samples[2 * i + channel]);
        }
    }
}

// Mix 0 (and anything below 1e-6) gives the buffer back to the bit; 0.5 the
// mean of dry and wet; from 0.999999 on the wet samples replace the dry.
TEST(SpectralProcess, MixGivesTheDryTheMeanOrTheWet)
{
    const AudioBuffer input = Track();
    struct Case
    {
        double mix;
        double wetShare; // of the expected output
    };
    // Out-of-range mixes are clamped: -1 acts as 0 and 4 acts as 1. Values within 1e-6 of either
    // end snap to that end (9e-7 gives dry, 0.9999995 gives wet).
    const Case cases[] = {{-1.0, 0.0},      {0.0, 0.0}, {9e-7, 0.0}, {0.5, 0.5},
                          {0.9999995, 1.0}, {1.0, 1.0}, {4.0, 1.0}};
    for (const Case& c : cases)
    {
        AudioBuffer buffer = input;
        ProcessEachChannelSpectrally(buffer, ContextAt(48000), c.mix,
                                     [](std::vector<double>& samples, double, const WorkProgress&)
                                     { Invert(samples); });
        for (std::size_t i = 0; i < input.samples.size(); ++i)
        {
            const double dry = input.samples[i];
            const double expected = c.wetShare * (-2.0 * dry) + (1.0 - c.wetShare) * dry;
            // Only the snapped ends are bit-exact; a true blend rounds, so it gets a 1e-15
            // tolerance.
            if (c.wetShare == 0.0 || c.wetShare == 1.0)
            {
                ASSERT_EQ(buffer.samples[i], expected) << "mix " << c.mix << ", value " << i;
            }
            else
            {
                ASSERT_NEAR(buffer.samples[i], expected, 1e-15) << "mix " << c.mix;
            }
        }
    }
}

TEST(SpectralProcess, OddOrTooShortBuffersAreLeftAlone)
{
    // Covers no values, a single value, and three values, where the trailing value leaves an odd
    // count.
    for (std::vector<double> samples :
         {std::vector<double>{}, std::vector<double>{0.5}, std::vector<double>{0.1, 0.2, 0.3}})
    {
        AudioBuffer buffer;
        buffer.sampleRate = 48000;
        buffer.samples = samples;
        int calls = 0;
        ProcessEachChannelSpectrally(buffer, ContextAt(48000), 1.0,
                                     [&](std::vector<double>&, double, const WorkProgress&)
                                     { ++calls; });
        ProcessBothChannelsSpectrally(buffer, ContextAt(48000), 1.0,
                                      [&](std::vector<double>&, std::vector<double>&, double,
                                          const WorkProgress&) { ++calls; });
        EXPECT_EQ(calls, 0) << samples.size() << " values";
        // Neither entry point may alter a buffer it refuses.
        EXPECT_EQ(buffer.samples, samples);
    }
}
