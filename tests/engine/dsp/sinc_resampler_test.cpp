/*
 * Checks the stereo sinc resampler against its own definition and against outside measures, and
 * checks ResampleAudio, which wraps it. ReferenceSums recomputes each output as a double sum from
 * the shared coefficient table. The agreement test holds the converter to those sums within a
 * rounding bound, in both fused and plain arithmetic, and PlainResamplerArithmetic turns the fused
 * setting back on when that test leaves scope. Other tests pin the output length, the order of
 * refusals, DC gain, a sine's error, the distance to libsamplerate's best converter and how far a
 * NaN spreads. ResampleAudio keeps the analysis data only when the rate stays the same.
 */
#include "engine/dsp/sinc_resampler.h"

#include "engine/dsp/oversampler.h"
#include "tests/support/signals.h"

#include <gtest/gtest.h>
#include <numbers>
#include <samplerate.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Left and right carry different tones so that a channel mix-up shows.
std::vector<double> StereoTones(std::size_t frames, int rate, std::vector<double> leftHz,
                                double rightHz, double amplitude)
{
    // The left channel is the sum of every listed tone, added into a zero buffer, so several
    // frequencies can share one channel.
    std::vector<double> left(frames, 0.0);
    for (double hz : leftHz)
    {
        const std::vector<double> tone = Sine(hz, rate, frames, amplitude);
        for (std::size_t f = 0; f < frames; ++f)
        {
            left[f] += tone[f];
        }
    }
    // The right channel is one tone with a 0.3 rad phase offset, the same offset the sine test
    // expects back; only the interleaved samples are returned.
    return InterleaveStereo(left, Sine(rightHz, rate, frames, amplitude, 0.3), rate).samples;
}

// Returns the text of the runtime_error that Process throws, or "no error", so refusals are
// compared word for word; any other exception type passes through to the test.
std::string ResampleErrorText(const std::vector<double>& samples, int inRate, int outRate)
{
    try
    {
        SincResampler().Process(samples, inRate, outRate);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no error";
}

// The converter written out step by step as its definition reads: a float
// working buffer between zero guard frames, a fixed-point filter index, the
// left half walked upwards and the right half downwards, sums in double, each
// scaled sum before it is rounded to float. With magnitudes, the sums of
// |coefficient * sample| instead: the scale of the rounding in each sum.
std::vector<double> ReferenceSums(const std::vector<double>& x, int inRate, int outRate,
                                  bool magnitudes)
{
    // Entries are read at fixed-point indices with 12 fractional bits, 4096 steps per entry. The
    // index may reach halfLength whole entries, so its interpolation partner idx + 1 is at most
    // the table's last entry.
    const std::span<const float> c = SincCoefficients();
    const int halfLength = kSincTableSize - 2;
    const int increment = kSincIndexIncrement;
    const std::int64_t inFrames = static_cast<std::int64_t>(x.size() / 2);
    // The output length is floor(inFrames * outRate / inRate), but at least one frame; the 1e-12
    // keeps an exact ratio from flooring one short. For 1000 frames from 44100 to 96000, 2176.87
    // gives 2176; 3 frames from 48000 to 8000 give 0.5, which is raised to 1.
    const std::int64_t outFrames = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::floor(double(inFrames) * outRate / inRate + 1e-12)));
    const double ratio = double(outRate) / inRate;
    const double step = double(inRate) / outRate;
    // When downsampling, s below 1 stretches the kernel over 1/s times as many input frames and
    // scales the sum by s; upsampling leaves s at 1.
    const double s = std::min(ratio, 1.0);
    // Zero guard frames on both sides cover the kernel's reach of (halfLength + 2) / increment / s
    // input frames, so reads near either end see silence instead of leaving the buffer.
    const std::int64_t guard = static_cast<std::int64_t>((halfLength + 2.0) / increment / s + 1);
    std::vector<float> buffer(2 * (inFrames + 2 * guard), 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const float value = static_cast<float>(x[i]);
        // With magnitudes the samples are stored as absolute values, so the same walk sums
        // |coefficient * sample|.
        buffer[2 * guard + i] = magnitudes ? std::abs(value) : value;
    }
    const double floatIncrement = s * increment;
    // Rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const auto round = [](double v) { return static_cast<int>(v + (v >= 0 ? 0.5 : -0.5)); };
    // m is the fixed-point distance in the table between neighbouring input frames.
    const int m = round(floatIncrement * 4096);
    const int maxIndex = halfLength * 4096;
    const auto coefficient = [&](int fi)
    {
        const int idx = fi >> 12;
        const float difference = c[idx + 1] - c[idx];
        // Linear interpolation: entry idx plus the fraction (fi & 4095) / 4096 of the float step
        // to entry idx + 1, blended in double.
        const double value = double(c[idx]) + double(fi & 4095) / 4096.0 * double(difference);
        return magnitudes ? std::abs(value) : value;
    };
    std::vector<double> out(2 * outFrames);
    for (std::int64_t i = 0; i < outFrames; ++i)
    {
        // position is the output frame's place in input frames; base is the input frame at or
        // before it, and start is its fractional phase as a table index. At 44100 to 48000, output
        // frame 1 sits at 0.91875, so base is 0 and start is about 0.91875 * m.
        const double position = double(i) * step;
        const std::int64_t base = static_cast<std::int64_t>(position);
        const int start = round((position - double(base)) * floatIncrement * 4096);
        const std::int64_t d = 2 * (guard + base);
        double left = 0.0, right = 0.0, left2 = 0.0, right2 = 0.0;
        // n is the largest number of whole steps that fit between start and maxIndex. The walk
        // therefore begins at the farthest earlier frame the kernel reaches, k = d - 2n, and moves
        // toward base while fi stays non-negative; frames before the buffer are skipped by k >= 0.
        int n = (maxIndex - start) / m;
        int fi = start + n * m;
        std::int64_t k = d - 2 * n;
        while (fi >= 0)
        {
            const int idx = fi >> 12;
            if (idx + 1 < halfLength + 2 && k >= 0)
            {
                left += coefficient(fi) * buffer.at(k);
                right += coefficient(fi) * buffer.at(k + 1);
            }
            k += 2;
            fi -= m;
        }
        // The right half starts from phase m - start, which is that of frame base + 1, goes out to
        // the farthest later frame at d + 2(n + 1) and walks back. It stops before fi reaches 0,
        // so a centre tap at fi = 0, already taken by the left half, is not added twice.
        fi = m - start;
        n = (maxIndex - fi) / m;
        fi += n * m;
        k = d + 2 * (n + 1);
        do
        {
            const int idx = fi >> 12;
            if (idx >= 0 && idx + 1 < halfLength + 2)
            {
                left2 += coefficient(fi) * buffer.at(k);
                right2 += coefficient(fi) * buffer.at(k + 1);
            }
            fi -= m;
            k -= 2;
        } while (fi > 0);
        // Both halves are scaled by s and kept in double; the test rounds them to float itself.
        out[2 * i] = s * (left + left2);
        out[2 * i + 1] = s * (right + right2);
    }
    return out;
}

// Turns the resampler's global fused-arithmetic switch off on entry and back on at scope exit. A
// failed ASSERT that returns early still leaves fused arithmetic on for later tests.
struct PlainResamplerArithmetic
{
    PlainResamplerArithmetic() { SetSincResamplerFusedArithmetic(false); }
    ~PlainResamplerArithmetic() { SetSincResamplerFusedArithmetic(true); }
};

TEST(SincCoefficients, AgreeWithTheWindowedSincAtTellingEntries)
{
    const std::span<const float> table = SincCoefficients();
    ASSERT_EQ(table.size(), 340239u);
    const struct
    {
        int entry;
        double value;
    } telling[] = {{0, 0.9657284},       {1190, 0.6358822},   {2381, 0.03419239},
                   {2465, 0.00019442},   {2466, -0.00019712}, {4762, -0.03395560},
                   {119050, 0.00186879}, {340237, -4.575e-12}};
    for (const auto& expected : telling)
    {
        EXPECT_NEAR(table[expected.entry], expected.value, 5e-8) << "entry " << expected.entry;
    }
    EXPECT_EQ(table.back(), 0.0f);
    int signChanges = 0;
    for (std::size_t k = 1; k < table.size(); ++k)
    {
        // An entry equal to 0 is never counted as a change itself; for the comparison it sits with
        // the negative entries.
        signChanges += (table[k - 1] > 0) != (table[k] > 0) && table[k] != 0.0f;
    }
    EXPECT_EQ(signChanges, 137);
}

TEST(SincResampler, OutputLengthFollowsTheRateRatio)
{
    const struct
    {
        std::size_t inFrames;
        int inRate;
        int outRate;
        std::size_t outFrames;
    } cases[] = {
        {44100, 44100, 48000, 48000}, {48000, 48000, 44100, 44100}, {1000, 44100, 96000, 2176},
        {1001, 96000, 44100, 459},    {10, 48000, 48000, 10},       {1, 8000, 48000, 6},
        {1, 44100, 48000, 1},         {1, 48000, 8000, 1},          {3, 48000, 8000, 1},
    };
    for (const auto& c : cases)
    {
        // The output holds floor(in * out / in) frames, at least one. For example, 1001 frames
        // from 96000 to 44100 give 459.86, so 459, and 1 frame from 8000 to 48000 gives 6.
        const auto out =
            SincResampler().Process(Noise(2 * c.inFrames, 0.9, 1), c.inRate, c.outRate);
        EXPECT_EQ(out.size(), 2 * c.outFrames)
            << c.inFrames << " frames " << c.inRate << " -> " << c.outRate;
    }
}

TEST(SincResampler, RejectsBadInputInOrder)
{
    // Rates are checked before the size. A bad rate is reported even for empty or odd-length
    // input, and the divisibility error comes only with valid rates. Empty input with valid rates
    // gives an empty result rather than the one-frame minimum.
    EXPECT_EQ(ResampleErrorText(Noise(2 * 4, 0.9, 1), 0, 48000),
              "SincResampler sample rates must be > 0");
    EXPECT_EQ(ResampleErrorText(Noise(2 * 4, 0.9, 1), 44100, -1),
              "SincResampler sample rates must be > 0");
    EXPECT_EQ(ResampleErrorText({}, 0, 48000), "SincResampler sample rates must be > 0");
    EXPECT_EQ(ResampleErrorText({0.1, 0.2, 0.3}, 0, 48000),
              "SincResampler sample rates must be > 0");
    EXPECT_EQ(ResampleErrorText({0.1, 0.2, 0.3}, 44100, 48000),
              "SincResampler input size must be divisible by channels");
    EXPECT_TRUE(SincResampler().Process({}, 44100, 48000).empty());
}

// A ratio so low that the kernel would not move between input frames used to
// divide by zero; it is refused instead.
TEST(SincResampler, RefusesARatioTheTableCannotServe)
{
    // 20,000,000 to 1 is a ratio far below any the table can step through.
    EXPECT_EQ(ResampleErrorText(Noise(2 * 4, 0.9, 1), 20'000'000, 1),
              "SincResampler sample rate ratio is out of range");
}

// The fast paths sum the definition's products in another order, and fused
// arithmetic rounds each product into its sum, so a sum may differ from the
// definition's by rounding: within 1e-12 of the sum of the products'
// magnitudes. Every output is then the float that some sum within that bound
// rounds to, whether the processor's fused arithmetic is used or not.
TEST(SincResampler, AgreesWithItsStepByStepDefinitionWithinRounding)
{
    // Long inputs cross the blocks in which the converter reads its input.
    const struct
    {
        int inRate;
        int outRate;
        std::size_t frames;
    } cases[] = {{44100, 48000, 700},   {48000, 44100, 700},   {8000, 44100, 700},
                 {44100, 22050, 700},   {48000, 48000, 700},   {44100, 48001, 700},
                 {192000, 1000, 700},   {1, 3, 700},           {44100, 48000, 40000},
                 {48000, 44100, 40000}, {44100, 88200, 20000}, {44100, 48000, 17}};
    // The bound scales with scale[i], the sum of |coefficient * sample|, so it tracks the size of
    // the rounding in each sum rather than the result, which may cancel to near zero.
    constexpr double kRoundingBound = 1e-12;
    const PlainResamplerArithmetic restoresTheDefault;
    // The definition's sums, step by step, cost far more than the converter
    // (most of all under the sanitizers): both arithmetics are held to one
    // computation of them.
    for (const auto& c : cases)
    {
        const auto input = Noise(2 * c.frames, 0.9, 2);
        const auto sums = ReferenceSums(input, c.inRate, c.outRate, false);
        const auto scale = ReferenceSums(input, c.inRate, c.outRate, true);
        for (const bool fused : {true, false})
        {
            // Each pass sets the global switch; PlainResamplerArithmetic puts it back on at the
            // end of the test.
            SetSincResamplerFusedArithmetic(fused);
            const std::string label =
                std::string(fused ? "fused " : "plain ") + std::to_string(c.inRate) + " -> " +
                std::to_string(c.outRate) + ", " + std::to_string(c.frames) + " frames";
            const auto fast = SincResampler().Process(input, c.inRate, c.outRate);
            ASSERT_EQ(fast.size(), sums.size()) << label;
            for (std::size_t i = 0; i < fast.size(); ++i)
            {
                const double bound = kRoundingBound * scale[i];
                // Rounding to float is monotone, so fast[i] lying between the floats of sums[i] -
                // bound and sums[i] + bound means it is the float of some sum within the bound.
                ASSERT_GE(fast[i], static_cast<float>(sums[i] - bound)) << label << ", value " << i;
                ASSERT_LE(fast[i], static_cast<float>(sums[i] + bound)) << label << ", value " << i;
            }
        }
    }
}

TEST(SincResampler, KeepsDcAtUnityAwayFromTheEnds)
{
    const std::vector<double> dc(2 * 48000, 1.0);
    const auto out = SincResampler().Process(dc, 48000, 44100);
    // 150 frames at each end are skipped; there the kernel reaches the zero guard frames and a
    // constant is not kept at unity.
    constexpr std::size_t edgeFrames = 150;
    for (std::size_t f = edgeFrames; f + edgeFrames < out.size() / 2; ++f)
    {
        ASSERT_NEAR(out[2 * f], 1.0, 1e-5) << "frame " << f;
        ASSERT_NEAR(out[2 * f + 1], 1.0, 1e-5) << "frame " << f;
    }
}

TEST(SincResampler, ConvertsASineWithErrorBelowMinus90Db)
{
    constexpr int inRate = 44100;
    constexpr int outRate = 48000;
    // One second at 44100 Hz, both channels at 1 kHz, the right shifted by 0.3 rad.
    const auto input = StereoTones(inRate, inRate, {1000.0}, 1000.0, 1.0);
    const auto out = SincResampler().Process(input, inRate, outRate);
    constexpr std::size_t edgeFrames = 200;
    double worst = 0.0;
    for (std::size_t f = edgeFrames; f + edgeFrames < out.size() / 2; ++f)
    {
        // t is output frame f's time at 48000 Hz; each channel is compared with the ideal sine
        // there, the right with its 0.3 rad offset.
        const double t = static_cast<double>(f) / outRate;
        worst =
            std::max(worst, std::abs(out[2 * f] - std::sin(2.0 * std::numbers::pi * 1000.0 * t)));
        worst = std::max(
            worst, std::abs(out[2 * f + 1] - std::sin(2.0 * std::numbers::pi * 1000.0 * t + 0.3)));
    }
    // -90 dB means a peak error below about 3.2e-5 of the unit amplitude.
    const double worstDb = 20.0 * std::log10(worst);
    RecordProperty("worst_error_db", std::to_string(worstDb));
    EXPECT_LT(worstDb, -90.0) << "interior error of a 1 kHz sine";
}

TEST(SincResampler, AgreesWithLibsamplerateBestQuality)
{
    constexpr int inRate = 44100;
    constexpr int outRate = 48000;
    constexpr std::size_t frames = 2 * inRate;
    // Three tones on the left span 220 Hz to 12.5 kHz; an amplitude of 0.3 keeps the sum of three
    // under 1.
    const auto input = StereoTones(frames, inRate, {220.0, 3100.0, 12500.0}, 7000.0, 0.3);
    const auto ours = SincResampler().Process(input, inRate, outRate);

    // libsamplerate works in float, so the input is converted; the output buffer has 64 samples,
    // or 32 frames, of spare room.
    std::vector<float> inFloat(input.begin(), input.end());
    std::vector<float> theirs(ours.size() + 64);
    SRC_DATA data{};
    data.data_in = inFloat.data();
    data.input_frames = static_cast<long>(frames);
    data.data_out = theirs.data();
    data.output_frames = static_cast<long>(theirs.size() / 2);
    data.src_ratio = static_cast<double>(outRate) / inRate;
    // src_simple returns 0 on success; its generated count may fall short of ours by up to 100
    // frames, which the 2000-frame edges absorb.
    ASSERT_EQ(src_simple(&data, SRC_SINC_BEST_QUALITY, 2), 0);
    ASSERT_GE(static_cast<std::size_t>(data.output_frames_gen), ours.size() / 2 - 100);

    constexpr std::size_t edgeFrames = 2000;
    double difference = 0.0;
    double signal = 0.0;
    for (std::size_t f = edgeFrames; f + edgeFrames < ours.size() / 2; ++f)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const double ourValue = ours[2 * f + ch];
            const double delta = ourValue - theirs[2 * f + ch];
            difference += delta * delta;
            signal += ourValue * ourValue;
        }
    }
    // This is the difference energy relative to our own signal energy over both channels, in dB;
    // -120 dB is a ratio of 1e-12.
    const double differenceDb = 10.0 * std::log10(difference / signal);
    RecordProperty("difference_to_libsamplerate_db", std::to_string(differenceDb));
    EXPECT_LT(differenceDb, -120.0) << "two band-limited converters disagree on in-band tones";
}

TEST(SincResampler, NanStaysLocalAndNothingHangs)
{
    auto input = Noise(2 * 4000, 0.9, 3);
    input[2 * 2000] = std::nan("");
    const auto out = SincResampler().Process(input, 44100, 48000);
    // Input frame 2000 lands near output frame 2000 * 48000 / 44100 = 2176.87, truncated to 2176.
    // The left channel there must be NaN, while the right channel and both ends stay finite.
    const std::size_t hit = static_cast<std::size_t>(2000.0 * 48000 / 44100);
    EXPECT_TRUE(std::isnan(out[2 * hit]));
    EXPECT_FALSE(std::isnan(out[2 * hit + 1])) << "the right channel caught the left's NaN";
    EXPECT_FALSE(std::isnan(out[0]));
    EXPECT_FALSE(std::isnan(out[out.size() - 2]));
}

TEST(ResampleAudio, SameRateCopiesEverything)
{
    AudioBuffer buffer;
    buffer.sampleRate = 48000;
    buffer.samples = {0.1, 0.2};
    buffer.meterSeries = {{"stage4.gain_reduction_db", 10.0, {1.0f, 2.0f}}};
    buffer.stageMetrics = {{"stage1.match_delta_db", -1.5}};
    // At the same rate the samples, the meter series and the stage metrics all come back
    // unchanged.
    const AudioBuffer copy = ResampleAudio(buffer, 48000);
    EXPECT_EQ(copy.samples, buffer.samples);
    ASSERT_EQ(copy.meterSeries.size(), 1u);
    EXPECT_EQ(copy.meterSeries[0].values, buffer.meterSeries[0].values);
    ASSERT_EQ(copy.stageMetrics.size(), 1u);
    EXPECT_EQ(copy.stageMetrics[0].value, -1.5);
}

TEST(ResampleAudio, ConvertsAndDropsTheAnalysis)
{
    AudioBuffer buffer;
    buffer.sampleRate = 44100;
    buffer.samples = Noise(2 * 441, 0.9, 4);
    buffer.stageMetrics = {{"stage1.match_delta_db", -1.5}};
    // 441 frames at 44100 Hz make 441 * 48000 / 44100 = 480 frames; the analysis belongs to the
    // old rate and is dropped.
    const AudioBuffer out = ResampleAudio(buffer, 48000);
    EXPECT_EQ(out.sampleRate, 48000);
    EXPECT_EQ(out.FrameCount(), 480u);
    EXPECT_TRUE(out.stageMetrics.empty());
    EXPECT_TRUE(out.meterSeries.empty());
}

TEST(ResampleAudio, RefusesFewerThanTwoFrames)
{
    AudioBuffer buffer;
    buffer.sampleRate = 44100;
    buffer.samples = {0.5, 0.5};
    try
    {
        // A single frame is refused here, even though SincResampler itself returns one frame for
        // one.
        ResampleAudio(buffer, 48000);
        FAIL() << "a one-frame buffer was resampled";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Audio too short for resampling");
    }
}

} // namespace
