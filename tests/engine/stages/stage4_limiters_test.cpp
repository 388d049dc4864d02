/*
 * Checks the standard stereo limiter and the Stage4 entry points against known outcomes. A click
 * lands exactly on the ceiling, loud music never passes it, strength blends linearly, and
 * non-finite samples neither change nor steer the gain. Bad arguments throw fixed messages.
 * PlainStandardLimit rebuilds the limiter from its definition with brute-force loops, so one test
 * can compare it sample by sample with StandardLimit. ClickAt supplies a stereo signal with one
 * known spike on a quiet sine bed, the right channel always half the left.
 */
#include "engine/stages/stage4_limiters.h"

#include "engine/dsp/zero_phase_one_pole.h"
#include "tests/engine/stages/limiter_fixtures.h"
#include "tests/support/test_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{

// Frames hold a slow sine scaled by bed, except frame at, which holds clickPeak. The right channel
// is half the left, so the left channel sets each frame's peak.
AudioBuffer ClickAt(size_t frames, size_t at, double clickPeak, double bed)
{
    return StereoFromFunction(
        kRate, frames,
        [&](size_t i)
        {
            const double x = i == at ? clickPeak : bed * std::sin(0.01 * static_cast<double>(i));
            return std::pair{x, 0.5 * x};
        });
}

// The standard limiter step by step as the textbook states it: a centred hold
// with mirrored edges, zero-phase smoothing, a trailing max and two release
// low-passes, each over whole vectors and with plain loops.
AudioBuffer PlainStandardLimit(const AudioBuffer& input, double ceiling, double strength)
{
    const long n = static_cast<long>(input.FrameCount());
    const double fs = input.sampleRate;
    std::vector<double> need(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
    {
        const double peak =
            std::max(std::fabs(input.samples[2 * i]), std::fabs(input.samples[2 * i + 1]));
        // need is the fraction of gain to remove so the frame peak lands on the ceiling. A peak of
        // 2 under a ceiling of 1 gives 1 - 1/2 = 0.5, and any peak at or below the ceiling gives
        // 0.
        need[i] = 1.0 - ceiling / std::max(peak, ceiling);
    }
    // h is 1 ms in frames, never below 1: 48 at 48 kHz, 44 at 44.1 kHz and 1 at 1 kHz.
    const long h = std::max(static_cast<long>(std::trunc(0.001 * fs)), 1L);
    // w is always odd, so the window is centred; an even h is first raised by one. Thus 48 gives 2
    // * 49 - 1 = 97, which is 48 frames either side, and 44 gives 89.
    const long w = 2 * (h % 2 == 1 ? h : h + 1) - 1;
    std::vector<double> hold(need.size());
    for (long i = 0; i < n; ++i)
    {
        double largest = 0.0;
        for (long j = i - w / 2; j <= i + w / 2; ++j)
        {
            long k = j;
            // Out-of-range indices reflect about the edges (-1 -> 0, n -> n-1). The loop repeats
            // because, when the window is wider than the buffer, one reflection can land past the
            // far edge.
            while (k < 0 || k >= n)
            {
                k = k < 0 ? -k - 1 : 2 * n - k - 1;
            }
            largest = std::max(largest, need[k]);
        }
        hold[i] = largest;
    }
    // With h = 48 the pole is exp(-2/48), about 0.959, so the smoothing time scales with the 1-ms
    // hold.
    const double p = std::exp(-2.0 / static_cast<double>(h));
    const std::vector<double> smooth = ZeroPhaseOnePole(hold, 1.0 - p, 0.0, -p);
    std::vector<double> trail(hold.size());
    for (long i = 0; i < n; ++i)
    {
        double largest = 0.0;
        // trail is the largest hold value over the current frame and the h - 1 before it, with
        // frames before the start counting as 0.
        for (long j = i - h + 1; j <= i; ++j)
        {
            largest = std::max(largest, j < 0 ? 0.0 : hold[j]);
        }
        trail[i] = largest;
    }
    // This is a first-order bilinear low-pass with a prewarped cutoff f. It computes y[i] = b
    // (x[i] + x[i-1]) - c y[i-1], and since 2b / (1 + c) = 1 its gain at DC is 1. The first output
    // is only b x[0] because there is no earlier sample.
    const auto lowPass = [fs](const std::vector<double>& x, double f)
    {
        const double k = 2.0 * fs * std::tan(std::numbers::pi * f / fs);
        const double b = k / (k + 2.0 * fs);
        const double c = (k - 2.0 * fs) / (k + 2.0 * fs);
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            y[i] = b * x[i] + (i > 0 ? b * x[i - 1] - c * y[i - 1] : 0.0);
        }
        return y;
    };
    // The min caps each cutoff just under half the sample rate; at every rate tested here, 7 Hz
    // and 0.2667 Hz stand as given.
    const std::vector<double> fast = lowPass(trail, std::min(7.0, 0.5 * fs * 0.999999));
    std::vector<double> fastHold(fast.size());
    for (size_t i = 0; i < fast.size(); ++i)
    {
        // Feeding max(fast, trail) to the slow stage makes it charge toward the held reduction
        // rather than toward the lagging fast output.
        fastHold[i] = std::max(fast[i], trail[i]);
    }
    const std::vector<double> slow =
        lowPass(fastHold, std::min(0.26666666666666666, 0.5 * fs * 0.999999));
    AudioBuffer output = input;
    for (long i = 0; i < n; ++i)
    {
        const double release = std::max(slow[i], fast[i]);
        // Keeping need in the max bounds every frame at full strength by |x| * ceiling / max(peak,
        // ceiling), which is at most the ceiling. A lone click with need 0.5 gets gain exactly
        // 0.5, since nothing else in the max exceeds it.
        const double gain = 1.0 - std::max({release, smooth[i], need[i]});
        for (long c = 0; c < 2; ++c)
        {
            double& x = output.samples[2 * i + c];
            // One gain serves both channels. The blend is linear in strength: 1 gives gain * x, 0
            // gives x and 0.5 gives the midpoint.
            x = x + (gain * x - x) * strength;
        }
    }
    return output;
}

} // namespace

TEST(StandardLimit, BufferWithinTheCeilingComesBackAsAnExactCopy)
{
    // When no frame passes the ceiling every need is 0, so the gain is 1 and samples must come
    // back bit for bit. The pushed meter series and stage metric show that the buffer's other
    // fields survive.
    AudioBuffer input = MusicLikeBursts(kRate, 1.0, 0.9, 1);
    input.meterSeries.push_back({"stage3.x", 50.0, {1.0f}});
    input.stageMetrics.push_back({"stage1.match_delta_db", 0.5});
    const AudioBuffer output = StandardLimit(input, 0.9, 1.0);
    EXPECT_EQ(output.samples, input.samples);
    EXPECT_EQ(output.sampleRate, kRate);
    ASSERT_EQ(output.meterSeries.size(), 1u);
    ASSERT_EQ(output.stageMetrics.size(), 1u);
}

TEST(StandardLimit, ClickIsHeldExactlyAtTheCeilingAndItsSurroundingsDucked)
{
    const size_t at = 24000;
    // A 2.0 click on a 0.3 bed under ceiling 1 needs gain 0.5, so the left channel gives 2 * 0.5 =
    // 1.0 and the right gives 1 * 0.5 = 0.5.
    const AudioBuffer input = ClickAt(48000, at, 2.0, 0.3);
    const AudioBuffer output = StandardLimit(input, 1.0, 1.0);
    ASSERT_EQ(output.samples.size(), input.samples.size());
    EXPECT_EQ(output.samples[2 * at], 1.0) << "the click frame should land on the ceiling";
    EXPECT_EQ(output.samples[2 * at + 1], 0.5) << "both channels share the gain";
    // The hold reaches 48 frames ahead of the click and releases over the
    // following hundreds of milliseconds.
    const auto gainAt = [&](size_t frame)
    { return output.samples[2 * frame] / input.samples[2 * frame]; };
    // at - 40 falls inside the 48-frame half window. at + 2400 is 50 ms later, still releasing,
    // and at - 4800 is 100 ms earlier, beyond any hold or smoothing reach.
    EXPECT_LT(gainAt(at - 40), 0.8) << "reduction did not start before the click";
    EXPECT_LT(gainAt(at + 40), 0.8) << "reduction did not hold after the click";
    EXPECT_LT(gainAt(at + 2400), 0.999) << "reduction stopped at once instead of releasing";
    EXPECT_GT(gainAt(at + 2400), 0.95) << "a lone click held the reduction too long";
    EXPECT_NEAR(gainAt(at - 4800), 1.0, 1e-9) << "reduction reached 100 ms before the click";
    EXPECT_LE(SamplePeak(output), 1.0 + 1e-12);
}

TEST(StandardLimit, AgreesWithThePlainStepByStepDefinition)
{
    struct Case
    {
        int rate;
        double seconds;
        double strength;
    };
    // 44.1 kHz has an even 1-ms hold (44), 48 kHz an odd one (48 -> 49); the
    // shortest buffers are shorter than the hold window and mirror repeatedly.
    const Case cases[] = {{48000, 0.5, 1.0},
                          {44100, 0.5, 0.7},
                          {48000, 0.0005, 1.0},
                          {8000, 0.002, 1.0},
                          {1000, 0.02, 1.0}};
    // 0.0005 s at 48 kHz is 24 frames against a 97-frame window, and 0.002 s at 8 kHz is 16 frames
    // against 17. At 1 kHz h drops to 1, so the hold is a single frame.
    for (const Case& c : cases)
    {
        const AudioBuffer input = MusicLikeBursts(c.rate, c.seconds, 1.8, 9);
        const AudioBuffer expected = PlainStandardLimit(input, 1.0, c.strength);
        const AudioBuffer output = StandardLimit(input, 1.0, c.strength);
        ASSERT_EQ(output.samples.size(), expected.samples.size());
        // The 1e-12 per-sample tolerance exposes any change in window size, edge mirroring or
        // filter order.
        for (size_t k = 0; k < output.samples.size(); ++k)
        {
            ASSERT_NEAR(output.samples[k], expected.samples[k], 1e-12)
                << "sample " << k << " at " << c.rate << " Hz, " << c.seconds << " s";
        }
    }
}

TEST(StandardLimit, MusicAtFullStrengthNeverExceedsTheCeiling)
{
    for (const int rate : {44100, 48000, 96000})
    {
        const AudioBuffer input = MusicLikeBursts(rate, 3.0, 2.5, 3);
        const AudioBuffer output = StandardLimit(input, 0.7, 1.0);
        ASSERT_EQ(output.samples.size(), input.samples.size());
        // The gain arithmetic may round one step above the ceiling.
        EXPECT_LE(SamplePeak(output), 0.7 * (1.0 + 1e-12))
            << "sample peak over the ceiling at " << rate << " Hz";
        // The lower bound keeps the limiter from over-reducing: the loudest frame should sit
        // within 0.01 below 0.7.
        EXPECT_GT(SamplePeak(output), 0.69) << "the loudest peak should reach the ceiling";
    }
}

TEST(StandardLimit, StrengthBlendsBetweenInputAndFullLimiting)
{
    const AudioBuffer input = MusicLikeBursts(kRate, 1.0, 1.6, 4);
    const AudioBuffer full = StandardLimit(input, 1.0, 1.0);
    const AudioBuffer half = StandardLimit(input, 1.0, 0.5);
    // Strength behaves as clamped to [0, 1], and a NaN strength leaves the input as it was. The
    // half-strength output must be the exact midpoint because the gain curve does not depend on
    // strength; every 97th sample is sampled.
    EXPECT_EQ(StandardLimit(input, 1.0, 2.0).samples, full.samples) << "strength 2 acts as 1";
    EXPECT_EQ(StandardLimit(input, 1.0, 0.0).samples, input.samples);
    EXPECT_EQ(StandardLimit(input, 1.0, std::nan("")).samples, input.samples);
    for (size_t k = 0; k < input.samples.size(); k += 97)
    {
        EXPECT_NEAR(half.samples[k], 0.5 * (input.samples[k] + full.samples[k]), 1e-12);
    }
}

TEST(StandardLimit, NonFiniteSamplesStayPutAndSteerNothing)
{
    AudioBuffer input = ClickAt(9600, 4800, 2.0, 0.3);
    input.samples[2 * 1000] = std::numeric_limits<double>::quiet_NaN();
    input.samples[2 * 7000 + 1] = std::numeric_limits<double>::infinity();
    // The NaN frame and the infinite right channel must be left unaltered and must not raise the
    // need around them. The click between them must still land on the ceiling.
    const AudioBuffer output = StandardLimit(input, 1.0, 1.0);
    EXPECT_TRUE(std::isnan(output.samples[2 * 1000]));
    EXPECT_EQ(output.samples[2 * 1001], input.samples[2 * 1001])
        << "a NaN frame must not pull its neighbours down";
    EXPECT_EQ(output.samples[2 * 4800], 1.0);
}

TEST(StandardLimit, EdgeLengthsKeepTheirLength)
{
    for (const size_t frames : {0u, 1u, 2u, 7u, 48u, 97u})
    {
        // With bed 0 only the click frame is non-zero (peak 3, need 2/3), and 0 frames yields an
        // empty buffer.
        const AudioBuffer input = ClickAt(frames, frames / 2, 3.0, 0.0);
        const AudioBuffer output = StandardLimit(input, 1.0, 1.0);
        ASSERT_EQ(output.samples.size(), input.samples.size());
        EXPECT_LE(SamplePeak(output), 1.0 + 1e-12) << frames << " frames";
    }
}

TEST(Stage4Limiters, InPlaceGivesWhatTheCopyingRouteGives)
{
    const AudioBuffer loud = MusicLikeBursts(kRate, 0.3, 1.6, 3);
    for (const int mode : {0, 1, 2, 7}) // the three LimiterModes and one outside them
    {
        for (const double strength : {1.0, 0.6, 0.0})
        {
            // Every mode, including the out-of-range 7, and every strength including 0 must give
            // identical samples whether copied or in place. Metadata counts must match too.
            AudioBuffer buffer = loud;
            buffer.stageMetrics.push_back({"stage3.x", 1.0});
            const AudioBuffer expected = Stage4Limit(buffer, 0.5, mode, 4, strength);
            Stage4LimitInPlace(buffer, 0.5, mode, 4, strength);
            EXPECT_EQ(buffer.samples, expected.samples) << "mode " << mode << " " << strength;
            EXPECT_EQ(buffer.sampleRate, expected.sampleRate);
            EXPECT_EQ(buffer.stageMetrics.size(), expected.stageMetrics.size());
        }
    }
    AudioBuffer odd = loud;
    odd.samples.pop_back();
    // Dropping one sample makes the count odd, so the in-place call throws, and the buffer keeps
    // its size.
    EXPECT_THROW(Stage4LimitInPlace(odd, 0.5, LimiterStandard, 1, 1.0), std::runtime_error);
    EXPECT_EQ(odd.samples.size(), loud.samples.size() - 1); // refused, left as it was
}

TEST(Stage4Limiters, BadInputIsRefusedWithAClearText)
{
    const AudioBuffer good = ClickAt(480, 100, 2.0, 0.1);
    AudioBuffer odd = good;
    odd.samples.resize(3);
    AudioBuffer noRate = good;
    noRate.sampleRate = 0;
    struct Case
    {
        const AudioBuffer* input;
        double ceiling;
        const char* text;
    };
    // Each case breaks exactly one rule. Zero, negative, NaN and infinite ceilings share one
    // message, while the odd-length and zero-rate buffers are tried with a valid ceiling.
    const Case cases[] = {
        {&good, 0.0, "Limiter ceiling must be > 0"},
        {&good, -1.0, "Limiter ceiling must be > 0"},
        {&good, std::nan(""), "Limiter ceiling must be > 0"},
        {&good, std::numeric_limits<double>::infinity(), "Limiter ceiling must be > 0"},
        {&odd, 1.0, "Limiter requires interleaved stereo input"},
        {&noRate, 1.0, "Limiter sample rate must be > 0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ErrorText([&] { StandardLimit(*c.input, c.ceiling, 1.0); }), c.text);
    }
}
