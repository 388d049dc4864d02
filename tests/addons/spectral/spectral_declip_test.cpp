#include "addons/spectral/spectral_declip.h"

#include "addons/kit/spectral_band.h"
#include "addons/spectral/declip_pass.h"
#include "engine/decibels.h"
#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "tests/support/addon_run.h"
#include "tests/support/channel_of.h"
#include "tests/support/plain_overlap_add.h"
#include "tests/support/signals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{

const double kClipLevel = DbToGain(-0.1);

DeclipSettings DefaultSettings()
{
    return {.clipLevel = kClipLevel,
            .passes = 8,
            .frameLength = 8192,
            .smoothingRadius = 2,
            .lowHz = 30.0,
            .highHz = 20000.0,
            .postGain = 1.0};
}

std::vector<double> HardClipped(std::vector<double> x, double level)
{
    for (double& value : x)
    {
        value = std::clamp(value, -level, level);
    }
    return x;
}

// A band-limited signal (four sines under 5 kHz) whose peaks reach about 1.6.
std::vector<double> SinesUnder5kHz(std::size_t frames)
{
    std::vector<double> x(frames, 0.0);
    const double parts[][3] = {
        {220.0, 0.6, 0.0}, {1330.0, 0.4, 1.0}, {2710.0, 0.35, 2.0}, {4470.0, 0.25, 0.5}};
    for (const auto& [frequency, amplitude, phase] : parts)
    {
        const std::vector<double> sine = Sine(frequency, kRate, frames, amplitude, phase);
        for (std::size_t i = 0; i < frames; ++i)
        {
            x[i] += sine[i];
        }
    }
    return x;
}

// A bed of quiet noise with full-scale spikes far apart. A spike's widened
// neighbours lie far below the clip level, while the band-limited spike rings
// far beyond them, so their rebuilt values stop at their bounds.
std::vector<double> SpikesOnAQuietBed(std::size_t frames, std::initializer_list<std::size_t> at)
{
    std::vector<double> x = Noise(frames, 1e-4, 11);
    for (std::size_t i : at)
    {
        x[i] = 1.0;
    }
    return x;
}

AudioBuffer Stereo(const std::vector<double>& left, const std::vector<double>& right)
{
    return InterleaveStereo(left, right, kRate);
}

// The declip pass as written out step by step: the plain overlap-add, the
// kept bins found by comparing every bin with every other, the bounds applied
// to a whole-track resynthesis.
std::vector<double> PlainDeclip(const std::vector<double>& x, const DeclipSettings& s)
{
    const std::size_t half = s.frameLength / 2;
    const SpectralBand band = SpectralBandLimits(s.lowHz, s.highHz, kRate, s.frameLength);
    double share = 1.0;
    const auto rule = [&](FrameSpectrum& bins)
    {
        for (std::size_t k = 0; k <= half; ++k)
        {
            if (!band.Contains(k))
            {
                bins[k] = 0.0;
            }
        }
        double strongest = 0.0;
        for (std::size_t k = 0; k <= half; ++k)
        {
            strongest = std::max(strongest, std::abs(bins[k]));
        }
        const long r = s.smoothingRadius;
        std::vector<std::complex<double>> kept(half + 1, 0.0);
        for (long k = 0; k <= static_cast<long>(half); ++k)
        {
            for (long j = std::max(0L, k - r); j <= std::min(static_cast<long>(half), k + r); ++j)
            {
                const double magnitude = std::abs(bins[static_cast<std::size_t>(j)]);
                if (magnitude > 0.0 && magnitude >= share * strongest)
                {
                    kept[static_cast<std::size_t>(k)] = bins[static_cast<std::size_t>(k)];
                }
            }
        }
        std::copy(kept.begin(), kept.end(), bins.begin());
    };
    const std::vector<bool> marks = MarkClippedSamples(x, s.clipLevel);
    // Only the marked samples on the flat top of their sign are rebuilt.
    double tops[2] = {0.0, 0.0}; // positive, negative
    for (double value : x)
    {
        tops[value < 0.0 ? 1 : 0] = std::max(tops[value < 0.0 ? 1 : 0], std::fabs(value));
    }
    std::vector<bool> atTop(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        atTop[i] = marks[i] && std::fabs(x[i]) >= s.clipLevel &&
                   std::fabs(x[i]) >= (1.0 - 1e-4) * tops[x[i] < 0.0 ? 1 : 0];
    }
    // ... and only where a neighbour of the same sign is on it too.
    const auto besideAnother = [&](std::size_t i, std::size_t j)
    { return j < x.size() && atTop[j] && (x[i] < 0.0) == (x[j] < 0.0); };
    std::vector<bool> clipped(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        clipped[i] = atTop[i] && (besideAnother(i, i - 1) || besideAnother(i, i + 1));
    }
    std::vector<double> y = x;
    double b = 1.0;
    for (int p = 0; p < s.passes; ++p)
    {
        share = std::pow(10.0, -3.0 * (p + 1) / s.passes); // -60 dB in the last pass
        const std::vector<double> resynthesised = PlainOverlapAdd(y, s.frameLength, rule);
        b = (1.0 - static_cast<double>(p) / s.passes) * 2.0 + 1.0;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            // Between the input and b times it, on the input's side of 0.
            const double magnitude = std::fabs(x[i]);
            const double rebuilt =
                std::clamp(std::copysign(1.0, x[i]) * resynthesised[i], magnitude, magnitude * b);
            y[i] = clipped[i] ? std::copysign(rebuilt, x[i]) : x[i];
        }
    }
    // A run within a hop of an end, or one of fewer than four samples that the
    // last bound holds down, keeps its input.
    const std::size_t hop = s.frameLength / 4;
    for (std::size_t first = 0; first < x.size();)
    {
        std::size_t end = first;
        bool atBound = false;
        while (end < x.size() && clipped[end])
        {
            atBound = atBound || std::fabs(y[end]) >= b * std::fabs(x[end]);
            ++end;
        }
        if (end > first && (first < hop || x.size() - end < hop || (atBound && end - first < 4)))
        {
            std::copy(x.begin() + first, x.begin() + end, y.begin() + first);
        }
        first = std::max(end, first + 1);
    }
    // Each run's samples stay under both flanks' straight lines and the cubic
    // through the samples next to the run and a span further out (one sample
    // for a run of two or three, half the run for a longer one); in a short
    // run the excess over the flat top is the lower of the two estimates
    // times its ratio to the higher. A run whose flanks do not both rise
    // towards it, or that lacks a neighbour, keeps its input.
    for (std::size_t first = 1; first < x.size(); ++first)
    {
        if (!clipped[first] || clipped[first - 1])
        {
            continue;
        }
        std::size_t end = first;
        while (end < x.size() && clipped[end])
        {
            ++end;
        }
        const std::size_t length = end - first;
        const std::size_t d = length < 4 ? 1 : length / 2;
        const double sign = x[first] < 0.0 ? -1.0 : 1.0;
        const bool inside = first > d && end + d < x.size();
        const double before = inside ? sign * x[first - 1 - d] : 0.0;
        const double after = inside ? sign * x[end + d] : 0.0;
        const bool flanksRise = inside && sign * x[first - 1] > before && sign * x[end] > after;
        for (std::size_t i = first; i < end; ++i)
        {
            const double top = std::fabs(x[i]);
            double height = 0.0;
            if (flanksRise)
            {
                const double t = static_cast<double>(i);
                const double dd = static_cast<double>(d);
                const double left =
                    sign * x[first - 1] + (t - (first - 1.0)) * (sign * x[first - 1] - before) / dd;
                const double right = sign * x[end] + (end - t) * (sign * x[end] - after) / dd;
                // Neville's scheme over the four flank samples.
                const double at[4] = {first - 1.0 - dd, first - 1.0, end + 0.0, end + dd};
                double p[4] = {before, sign * x[first - 1], sign * x[end], after};
                for (int level = 1; level < 4; ++level)
                {
                    for (int j = 0; j + level < 4; ++j)
                    {
                        p[j] = ((t - at[j + level]) * p[j] + (at[j] - t) * p[j + 1]) /
                               (at[j] - at[j + level]);
                    }
                }
                height = std::min({left, right, p[0]});
            }
            if (!(height > top))
            {
                y[i] = x[i];
                continue;
            }
            const double lower = std::min(std::fabs(y[i]) - top, height - top);
            const double upper = std::max(std::fabs(y[i]) - top, height - top);
            y[i] = sign * (top + (length < 4 ? lower * lower / upper : lower));
        }
    }
    for (double& value : y)
    {
        value *= s.postGain;
    }
    return y;
}

} // namespace

// Without a sample at or above the clip level the track comes back times the
// post gain, to the bit (unchanged at the defaults).
TEST(SpectralDeclip, WithoutAClippedSampleTheTrackComesBackTimesThePostGain)
{
    const AudioBuffer input = Stereo(Sine(997.0, kRate, 30000, 0.98), Noise(30000, 0.5, 2));
    struct Case
    {
        AddonSetting setting;
        double gain;
    };
    const Case cases[] = {
        {{}, 1.0},
        {{{"clip_gain", -6.0}}, DbToGain(-6.0)},
        {{{"clip_threshold_db", 0.0}, {"clip_gain", -12.0}}, DbToGain(-12.0)},
    };
    for (const Case& c : cases)
    {
        const AudioBuffer output = ProcessedBy<SpectralDeclip>(input, c.setting);
        ASSERT_EQ(output.samples.size(), input.samples.size());
        for (std::size_t i = 0; i < input.samples.size(); ++i)
        {
            ASSERT_EQ(output.samples[i], input.samples[i] * c.gain) << "value " << i;
        }
    }
}

// A sample at or above the clip level, either sign, marks itself and two on
// each side, within the track; marks do not spread from the widened ones.
TEST(SpectralDeclip, AClippedSampleMarksTwoOnEachSideWithinTheTrack)
{
    struct Case
    {
        std::size_t length;
        std::vector<std::size_t> clipped;
        std::vector<std::size_t> marked;
    };
    const Case cases[] = {
        {20, {10}, {8, 9, 10, 11, 12}},
        {20, {0}, {0, 1, 2}},
        {20, {19}, {17, 18, 19}},
        {20, {10, 14}, {8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {20, {}, {}},
        {3, {1}, {0, 1, 2}},
        {1, {0}, {0}},
    };
    for (const Case& c : cases)
    {
        for (double sign : {1.0, -1.0})
        {
            std::vector<double> x(c.length, 0.5 * kClipLevel);
            for (std::size_t i : c.clipped)
            {
                x[i] = sign * kClipLevel; // at the level counts
            }
            const std::vector<bool> marks = MarkClippedSamples(x, kClipLevel);
            std::vector<std::size_t> marked;
            for (std::size_t i = 0; i < marks.size(); ++i)
            {
                if (marks[i])
                {
                    marked.push_back(i);
                }
            }
            EXPECT_EQ(marked, c.marked) << "length " << c.length << ", sign " << sign;
        }
    }
    EXPECT_FALSE(
        MarkClippedSamples(std::vector<double>{std::nextafter(kClipLevel, 0.0)}, kClipLevel)[0]);
}

// A rebuilt value stays within its own input magnitude times the last pass's
// bound, 1 + 2 / P: 3 times with one pass (iterations below 1.5), 2 with two,
// 1.25 with the default 8, and never below the flat top. A lone full-scale
// spike on a quiet bed, whose band-limited resynthesis rings far beyond any of
// those bounds, is a peak whose height only the bound would set: it and its
// neighbours (which were never clipped) keep their input.
TEST(SpectralDeclip, TheLastPassBoundsEachRebuiltValueByItsOwnMagnitude)
{
    const std::vector<double> sines = HardClipped(SinesUnder5kHz(40000), kClipLevel);
    const std::vector<double> spikes = SpikesOnAQuietBed(40000, {9000, 25000});
    const std::vector<bool> marks = MarkClippedSamples(sines, kClipLevel);
    struct Case
    {
        double iterations;
        double bound;
    };
    const Case cases[] = {{1.0, 3.0}, {1.49, 3.0}, {1.5, 2.0}, {8.0, 1.25}, {32.0, 1.0625}};
    for (const Case& c : cases)
    {
        const AudioBuffer output =
            ProcessedBy<SpectralDeclip>(Stereo(sines, spikes), {{"iterations", c.iterations}});
        const std::vector<double> y = ChannelOf(output, 0);
        double largest = 0.0;
        for (std::size_t i = 0; i < sines.size(); ++i)
        {
            if (marks[i])
            {
                ASSERT_GE(std::fabs(y[i]), std::fabs(sines[i])) << "sample " << i;
                largest = std::max(largest, std::fabs(y[i]) / std::fabs(sines[i]));
            }
        }
        EXPECT_LE(largest, c.bound + 1e-12) << "iterations " << c.iterations;
        EXPECT_GT(largest, 1.0) << "iterations " << c.iterations << ": nothing was rebuilt";
        EXPECT_EQ(ChannelOf(output, 1), spikes) << "iterations " << c.iterations;
    }
}

// The pass is the one written out plainly: band and kept bins per frame (the
// strong ones alone with smoothing 0), frames from H - N on (-3072 with
// oversampling 1, -6144 with 2), bounds narrowing pass by pass; frames over no
// mark left out.
TEST(SpectralDeclip, MatchesThePassWrittenOutStepByStep)
{
    const std::vector<double> left = HardClipped(SinesUnder5kHz(30000), kClipLevel);
    const std::vector<double> right = SpikesOnAQuietBed(30000, {500, 17000, 29998});
    struct Case
    {
        AddonSetting setting;
        DeclipSettings settings;
    };
    DeclipSettings shortFrames = DefaultSettings();
    shortFrames.frameLength = 4096;
    shortFrames.passes = 3;
    DeclipSettings longFrames = DefaultSettings();
    longFrames.passes = 3;
    DeclipSettings unlimited = shortFrames;
    unlimited.smoothingRadius = 0;
    DeclipSettings narrow = longFrames;
    narrow.smoothingRadius = 8;
    narrow.lowHz = 200.0;
    narrow.highHz = 8000.0;
    narrow.clipLevel = DbToGain(-3.0);
    narrow.postGain = DbToGain(-12.0);
    const Case cases[] = {
        {{{"oversampling", 1.0}, {"iterations", 3.0}}, shortFrames},
        {{{"oversampling", 2.0}, {"iterations", 3.0}}, longFrames},
        {{{"oversampling", 1.49}, {"iterations", 3.0}, {"smoothing_bins", 0.0}}, unlimited},
        {{{"oversampling", 1.5},
          {"iterations", 3.0},
          {"smoothing_bins", 8.0},
          {"low_freq_hz", 200.0},
          {"high_freq_hz", 8000.0},
          {"clip_threshold_db", -3.0},
          {"clip_gain", -12.0}},
         narrow},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "N " << c.settings.frameLength << ", radius "
                                          << c.settings.smoothingRadius);
        const AudioBuffer output = ProcessedBy<SpectralDeclip>(Stereo(left, right), c.setting);
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            const std::vector<double> expected =
                PlainDeclip(channel == 0 ? left : right, c.settings);
            const std::vector<double> y = ChannelOf(output, channel);
            for (std::size_t i = 0; i < y.size(); ++i)
            {
                ASSERT_NEAR(y[i], expected[i], 1e-9) << "channel " << channel << ", sample " << i;
            }
        }
    }
    // The radius keeps the strong bins' neighbours: it changes the result.
    std::vector<double> limited = left;
    std::vector<double> free = left;
    RunDeclipPass(limited, kRate, shortFrames);
    RunDeclipPass(free, kRate, unlimited);
    EXPECT_NE(limited, free);
}

// At the defaults every sample that was not clipped comes out exactly as it
// went in, the marked neighbours of clipped ones too, and leaving out the
// frames over no mark changes no output.
TEST(SpectralDeclip, UnmarkedSamplesStayAndFramesWithoutMarksChangeNothing)
{
    std::vector<double> x = Noise(200000, 0.3, 5);
    for (std::size_t at : {3000u, 3004u, 60000u, 150001u, 199999u})
    {
        x[at] = at % 2 == 0 ? 1.0 : -1.0;
    }
    const std::vector<double> clippedSines = HardClipped(SinesUnder5kHz(60000), kClipLevel);
    for (const std::vector<double>* input : {&std::as_const(x), &clippedSines})
    {
        for (std::size_t frameLength : {4096u, 8192u})
        {
            SCOPED_TRACE(::testing::Message() << "N " << frameLength);
            DeclipSettings settings = DefaultSettings();
            settings.frameLength = frameLength;
            std::vector<double> skipping = *input;
            RunDeclipPass(skipping, kRate, settings);
            settings.workEveryFrame = true;
            std::vector<double> whole = *input;
            RunDeclipPass(whole, kRate, settings);
            ASSERT_EQ(skipping, whole);
            std::size_t rebuilt = 0;
            for (std::size_t i = 0; i < input->size(); ++i)
            {
                if (std::fabs((*input)[i]) < kClipLevel)
                {
                    ASSERT_EQ(skipping[i], (*input)[i]) << "sample " << i;
                }
                rebuilt += skipping[i] != (*input)[i] ? 1 : 0;
            }
            if (input == &clippedSines)
            {
                EXPECT_GT(rebuilt, 0u) << "no clipped sample was rebuilt";
            }
        }
    }
}

// A kick every half second (a sine sweeping from 120 Hz down to 45 Hz under a
// fast decay), a bass line of a 55 Hz sawtooth's first six partials and a
// noise snare on the off-beats: a drum-and-bass bar with sharp peaks.
std::vector<double> DrumAndBass(std::size_t frames)
{
    std::vector<double> x(frames, 0.0);
    const std::vector<double> noise = Noise(frames, 1.0, 41);
    const std::size_t beat = FramesIn(0.5, kRate);
    double kickPhase = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i % beat) / kRate;
        if (i % beat == 0)
        {
            kickPhase = 0.0;
        }
        kickPhase += 2.0 * std::numbers::pi * (45.0 + 75.0 * std::exp(-t / 0.03)) / kRate;
        const double kick = std::exp(-t / 0.15) * std::sin(kickPhase);
        const double offBeat = static_cast<double>((i + beat / 2) % beat) / kRate;
        const double snare = 0.3 * std::exp(-offBeat / 0.05) * noise[i];
        double bass = 0.0;
        for (int k = 1; k <= 6; ++k)
        {
            bass += 0.25 / k *
                    std::sin(2.0 * std::numbers::pi * 55.0 * k * static_cast<double>(i) / kRate);
        }
        x[i] = kick + snare + bass;
    }
    return x;
}

// A track fades in and out over 50 ms rather than starting on a clipped peak.
double Fade(std::size_t i, std::size_t frames)
{
    const double fadeFrames = 0.05 * kRate;
    const double edge = static_cast<double>(std::min(i, frames - 1 - i));
    return edge >= fadeFrames ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fadeFrames);
}

double Rms(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    return std::sqrt(sum / static_cast<double>(a.size()));
}

// Signals clipped 0.1, 3 and 6 dB below their peaks, each brought up so that
// its flat tops lie at -0.1 dBFS, where the add-on looks by default (as a
// master clipped and then normalised): at its defaults the add-on brings each
// closer to the unclipped signal, never further, and by at least 6 dB on
// average.
TEST(SpectralDeclip, AtItsDefaultsTheErrorFallsOnEveryClippedSignal)
{
    const std::size_t frames = FramesIn(1.0, kRate);
    struct Signal
    {
        const char* name;
        std::vector<double> samples;
    };
    const Signal signals[] = {
        {"110 Hz sine", Sine(110.0, kRate, frames, 1.0)},
        {"1 kHz sine", Sine(1000.0, kRate, frames, 1.0)},
        {"3.1 kHz sine", Sine(3100.0, kRate, frames, 1.0)},
        {"multi-tone", SinesUnder5kHz(frames)},
        {"drum and bass", DrumAndBass(frames)},
    };
    double sumOfChangesDb = 0.0;
    int cases = 0;
    for (const Signal& signal : signals)
    {
        const double peak = std::abs(*std::max_element(signal.samples.begin(), signal.samples.end(),
                                                       [](double a, double b)
                                                       { return std::abs(a) < std::abs(b); }));
        for (double depthDb : {0.1, 3.0, 6.0})
        {
            std::vector<double> original = signal.samples;
            for (std::size_t i = 0; i < frames; ++i)
            {
                original[i] *= kClipLevel * DbToGain(depthDb) / peak * Fade(i, frames);
            }
            const std::vector<double> clipped = HardClipped(original, kClipLevel);
            AudioBuffer buffer;
            buffer.sampleRate = kRate;
            for (double value : clipped)
            {
                buffer.samples.insert(buffer.samples.end(), {value, value});
            }
            const AudioBuffer rebuilt = ProcessedBy<SpectralDeclip>(buffer);
            std::vector<double> left(frames);
            for (std::size_t i = 0; i < frames; ++i)
            {
                left[i] = rebuilt.samples[2 * i];
            }
            const double changeDb =
                GainToDb(Rms(left, original), 1e-12) - GainToDb(Rms(clipped, original), 1e-12);
            std::printf("%-14s clipped %.1f dB: error %+.2f dB\n", signal.name, depthDb, changeDb);
            EXPECT_LE(changeDb, 0.0) << signal.name << " clipped " << depthDb << " dB";
            sumOfChangesDb += changeDb;
            ++cases;
        }
    }
    EXPECT_LE(sumOfChangesDb / cases, -6.0) << "the error falls too little on average";
}

// Rates a direct caller may pass, a track of one frame, a track clipped
// throughout: untouched without a rate, else full length, finite and within
// the bounds.
TEST(SpectralDeclip, ShortAndFullyClippedTracksStayFiniteAndBounded)
{
    AudioBuffer noRate = Stereo(SpikesOnAQuietBed(5000, {100}), Noise(5000, 1.0, 3));
    noRate.sampleRate = 0;
    ProcessContext context;
    context.sampleRate = 0;
    AudioBuffer output = noRate;
    SpectralDeclip().process(output, context);
    EXPECT_EQ(output.samples, noRate.samples);

    for (std::size_t frames : {1u, 3u, 5000u})
    {
        // A square wave at the clip level: every sample is marked.
        std::vector<double> square(frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            square[i] = (i / 40) % 2 == 0 ? kClipLevel : -kClipLevel;
        }
        const AudioBuffer rebuilt = ProcessedBy<SpectralDeclip>(Stereo(square, square));
        ASSERT_EQ(rebuilt.samples.size(), 2 * frames);
        for (std::size_t i = 0; i < rebuilt.samples.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(rebuilt.samples[i])) << frames << " frames, value " << i;
            ASSERT_LE(std::fabs(rebuilt.samples[i]), 1.25 * kClipLevel) << frames << " frames";
        }
    }
}

// A value that is not a number is not marked and comes back as it was; it
// spoils the resynthesis of the frames it lies in, whose marked samples then
// keep their input values, the lower end of their bounds (a clamp lets
// nothing that is not a number through). An infinite value is marked with
// infinite bounds and comes out as itself. The call ends, every other sample
// is finite, and the other channel and every unmarked sample stay as they
// were.
TEST(SpectralDeclip, NonFiniteSamplesStayInTheirFramesAndChannel)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> left = HardClipped(SinesUnder5kHz(60000), kClipLevel);
    const std::vector<double> right = SpikesOnAQuietBed(60000, {30000});
    const AudioBuffer clean = ProcessedBy<SpectralDeclip>(Stereo(left, right));
    const std::size_t bad = 30000;
    for (double value : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
    {
        std::vector<double> spoilt = left;
        spoilt[bad] = value;
        const std::vector<bool> marks = MarkClippedSamples(spoilt, kClipLevel);
        const AudioBuffer output = ProcessedBy<SpectralDeclip>(Stereo(spoilt, right));
        const std::vector<double> y = ChannelOf(output, 0);
        EXPECT_EQ(ChannelOf(output, 1), ChannelOf(clean, 1)) << value;
        if (std::isnan(value))
        {
            EXPECT_TRUE(std::isnan(y[bad]));
        }
        else
        {
            EXPECT_EQ(y[bad], value);
        }
        std::printf("%g at sample %zu: out %g; neighbours %g %g\n", value, bad, y[bad], y[bad - 1],
                    y[bad + 1]);
        for (std::size_t i = 0; i < y.size(); ++i)
        {
            if (i == bad)
            {
                continue;
            }
            ASSERT_TRUE(std::isfinite(y[i])) << value << ": sample " << i;
            if (!marks[i])
            {
                ASSERT_EQ(y[i], spoilt[i]) << value << ": sample " << i;
            }
        }
    }
}

namespace
{

// A band's bar at 120 beats a minute: kick on one and three, snare on two and
// four, hats on the eighths, a sawtooth bass following the beats, piano-like
// chords changing every bar and a singing line with vibrato. `seed` varies
// the hits and the pan, so that two channels differ as a mix's do.
std::vector<double> BandMix(std::size_t frames, int rate, unsigned seed)
{
    std::vector<double> x(frames, 0.0);
    const std::vector<double> noise = Noise(frames, 1.0, seed);
    const double pi = std::numbers::pi;
    const std::size_t beat = static_cast<std::size_t>(rate / 2);
    const double bassNotes[] = {55.0, 55.0, 73.42, 65.41, 49.0, 49.0, 61.74, 58.27};
    const double chords[][3] = {
        {220.0, 277.18, 329.63}, {293.66, 369.99, 440.0}, {196.0, 246.94, 293.66}};
    const double pan = 0.8 + 0.05 * static_cast<double>(seed % 5);
    double kickPhase = 0.0;
    double hat = 0.0;
    double previousNoise = 0.0;
    double snareBody = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const std::size_t inBeat = i % beat;
        const std::size_t beatIndex = i / beat;
        const double t = static_cast<double>(inBeat) / rate;
        const double time = static_cast<double>(i) / rate;
        double value = 0.0;
        if (beatIndex % 2 == 0)
        {
            if (inBeat == 0)
            {
                kickPhase = 0.0;
            }
            kickPhase += 2.0 * pi * (48.0 + 100.0 * std::exp(-t / 0.025)) / rate;
            value += 0.9 * std::exp(-t / 0.18) * std::sin(kickPhase);
        }
        else
        {
            snareBody += 0.35 * (noise[i] - snareBody);
            value +=
                0.45 * std::exp(-t / 0.09) * (snareBody + 0.4 * std::sin(2.0 * pi * 185.0 * t));
        }
        const double eighth = static_cast<double>(i % (beat / 2)) / rate;
        hat = noise[(i * 7 + 13) % frames] - previousNoise;
        previousNoise = noise[(i * 7 + 13) % frames];
        value += 0.08 * pan * std::exp(-eighth / 0.025) * hat;
        const double bassHz = bassNotes[beatIndex % 8];
        double bass = 0.0;
        for (int k = 1; k <= 8; ++k)
        {
            bass += std::sin(2.0 * pi * bassHz * k * t) / k;
        }
        value += 0.22 * std::min(1.0, t / 0.005) * std::exp(-t / 0.6) * bass;
        const std::size_t bar = i / (4 * beat);
        const double inBar = static_cast<double>(i % (4 * beat)) / rate;
        for (double root : chords[bar % 3])
        {
            double note = 0.0;
            for (int k = 1; k <= 8; ++k)
            {
                note += std::sin(2.0 * pi * root * k * 1.0008 * inBar + k) / std::pow(k, 1.5);
            }
            value += 0.09 * pan * std::min(1.0, inBar / 0.004) * std::exp(-inBar / 0.9) * note;
        }
        const double leadHz = 440.0 * (1.0 + 0.006 * std::sin(2.0 * pi * 5.5 * time));
        value += 0.07 * (std::sin(2.0 * pi * leadHz * time) +
                         0.4 * std::sin(4.0 * pi * leadHz * time + 0.3));
        x[i] = value;
    }
    return x;
}

std::vector<double> Scaled(std::vector<double> x, double gain)
{
    for (double& value : x)
    {
        value *= gain;
    }
    return x;
}

// A stereo mix written as Ogg Vorbis and read back: a lossy codec's decode
// rises a little over the mix's loudest peaks, and over full scale near it.
std::pair<std::vector<double>, std::vector<double>> ThroughLossyCodec(const AudioBuffer& mix)
{
    TempDir dir;
    AudioWriteOptions write;
    write.format = 2;
    write.bitrateKbps = 160;
    WriteAudioFile((dir / "mix.ogg").wstring(), mix, write);
    const AudioBuffer decoded = ReadAudioFile((dir / "mix.ogg").wstring());
    return {ChannelOf(decoded, 0), ChannelOf(decoded, 1)};
}

// A mix that went through a lossy codec, with a few values a little over full
// scale at its loudest peaks, which a fixed-point decode flattens.
std::pair<std::vector<double>, std::vector<double>> DecodedLossyMix(std::size_t frames)
{
    return ThroughLossyCodec(
        Stereo(Scaled(BandMix(frames, kRate, 3), 0.9), Scaled(BandMix(frames, kRate, 4), 0.9)));
}

} // namespace

// Real-music-like tracks clipped at full scale as a master is: a decoded
// lossy mix with a few natural overs, a band's mix driven 1, 3 and 6 dB into
// the clip, and a tone and a drum loop that start on their first sample and
// stop on their last. At its defaults the add-on leaves none of them further
// from its unclipped original than the clipped input was, and on average
// brings them at least 3 dB closer.
TEST(SpectralDeclip, NoClippedTrackEndsFurtherFromItsOriginal)
{
    const std::size_t frames = FramesIn(6.0, kRate);
    struct Case
    {
        std::string name;
        std::vector<double> left;
        std::vector<double> right;
    };
    std::vector<Case> cases;
    {
        auto [left, right] = DecodedLossyMix(frames);
        const double gain = DbToGain(0.6) / std::max(PeakOf(left), PeakOf(right));
        cases.push_back({"decoded lossy, natural overs", Scaled(left, gain), Scaled(right, gain)});
    }
    const std::vector<double> mixLeft = BandMix(frames, kRate, 1);
    const std::vector<double> mixRight = BandMix(frames, kRate, 2);
    const double mixPeak = std::max(PeakOf(mixLeft), PeakOf(mixRight));
    for (double depthDb : {1.0, 3.0, 6.0})
    {
        const double gain = DbToGain(depthDb) / mixPeak;
        cases.push_back({"mix clipped " + std::to_string(depthDb).substr(0, 3) + " dB",
                         Scaled(mixLeft, gain), Scaled(mixRight, gain)});
    }
    const std::size_t toneFrames = FramesIn(1.5, kRate);
    const std::vector<double> tone = Sine(110.0, kRate, toneFrames, DbToGain(0.1));
    cases.push_back({"110 Hz tone, hard ends", tone, tone});
    const std::vector<double> loop = DrumAndBass(FramesIn(2.0, kRate));
    const double loopGain = DbToGain(3.0) / PeakOf(loop);
    cases.push_back({"drum loop, hard ends", Scaled(loop, loopGain), Scaled(loop, loopGain)});

    double sumOfChangesDb = 0.0;
    for (const Case& c : cases)
    {
        const std::vector<double> clippedLeft = HardClipped(c.left, 1.0);
        const std::vector<double> clippedRight = HardClipped(c.right, 1.0);
        const AudioBuffer rebuilt = ProcessedBy<SpectralDeclip>(Stereo(clippedLeft, clippedRight));
        std::vector<double> original = c.left;
        original.insert(original.end(), c.right.begin(), c.right.end());
        std::vector<double> clipped = clippedLeft;
        clipped.insert(clipped.end(), clippedRight.begin(), clippedRight.end());
        std::vector<double> y = ChannelOf(rebuilt, 0);
        const std::vector<double> yRight = ChannelOf(rebuilt, 1);
        y.insert(y.end(), yRight.begin(), yRight.end());
        std::size_t overs = 0;
        for (double value : original)
        {
            overs += std::fabs(value) > 1.0 ? 1 : 0;
        }
        const double before = ErrorDb(clipped, original);
        const double after = ErrorDb(y, original);
        std::printf("%-30s %7zu overs: error %7.2f dB -> %7.2f dB (%+.2f)\n", c.name.c_str(), overs,
                    before, after, after - before);
        EXPECT_LE(after, before + 1e-9) << c.name;
        sumOfChangesDb += after - before;
    }
    EXPECT_LE(sumOfChangesDb / static_cast<double>(cases.size()), -3.0)
        << "the error falls too little on average";
}

namespace
{

// A bright held chord: three notes of twenty harmonics each, falling as 1/k,
// whose sharp peaks a light clip cuts to flat tops of two or three samples.
std::vector<double> BrightChord(std::size_t frames)
{
    std::vector<double> x(frames, 0.0);
    for (double root : {220.0, 277.18, 329.63})
    {
        for (int k = 1; k <= 20; ++k)
        {
            const std::vector<double> partial =
                Sine(root * k * 1.0007, kRate, frames, 1.0 / k, 0.37 * k);
            for (std::size_t i = 0; i < frames; ++i)
            {
                x[i] += partial[i];
            }
        }
    }
    return x;
}

} // namespace

// Clipped by half a dB or one, a track is left with short flat tops over peaks
// that clipping barely cut, where a rebuild overshooting by a little is already
// further from the peak than the flat top was: at the defaults none of them
// ends further from its original. A track never clipped, whose highest sample
// stands alone over the clip level (one sample is no flat top), or shares its
// height with a lone sample of the other sign, comes back to the bit.
TEST(SpectralDeclip, LightClipsNeverEndFurtherFromTheOriginalAndLonePeaksStay)
{
    const std::size_t frames = FramesIn(3.0, kRate);
    struct Signal
    {
        const char* name;
        std::vector<double> left;
        std::vector<double> right;
    };
    const Signal signals[] = {
        {"band mix", BandMix(frames, kRate, 1), BandMix(frames, kRate, 2)},
        {"bright chord", BrightChord(frames), Scaled(BrightChord(frames), -1.0)},
        {"drum and bass", DrumAndBass(frames), Scaled(DrumAndBass(frames), -1.0)},
    };
    for (const Signal& signal : signals)
    {
        const double peak = std::max(PeakOf(signal.left), PeakOf(signal.right));
        for (double depthDb : {0.5, 1.0})
        {
            const std::vector<double> left = Scaled(signal.left, DbToGain(depthDb) / peak);
            const std::vector<double> right = Scaled(signal.right, DbToGain(depthDb) / peak);
            const std::vector<double> clippedLeft = HardClipped(left, 1.0);
            const std::vector<double> clippedRight = HardClipped(right, 1.0);
            const AudioBuffer rebuilt =
                ProcessedBy<SpectralDeclip>(Stereo(clippedLeft, clippedRight));
            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                const std::vector<double>& original = channel == 0 ? left : right;
                const double before = ErrorDb(HardClipped(original, 1.0), original);
                const double after = ErrorDb(ChannelOf(rebuilt, channel), original);
                std::printf("%-14s clipped %.1f dB, channel %zu: error %7.2f -> %7.2f dB\n",
                            signal.name, depthDb, channel, before, after);
                EXPECT_LE(after, before + 1e-9)
                    << signal.name << " clipped " << depthDb << " dB, channel " << channel;
            }
        }
        const std::vector<double> unclipped =
            Scaled(signal.left, DbToGain(-0.05) / PeakOf(signal.left));
        const AudioBuffer input = Stereo(unclipped, Scaled(unclipped, -1.0));
        EXPECT_EQ(ProcessedBy<SpectralDeclip>(input).samples, input.samples) << signal.name;
    }
}

// A master clipped 6 dB deep, faded by 2 dB over its length and put through a
// lossy codec decodes to steep flanks under rippled flat tops that rose no
// higher than the master's clip. Clipped again by half a dB or one, or
// flattened where its decode went over full scale, its flat tops lie on flanks
// as steep as a smooth peak's cut far deeper: a rebuild that believes them
// rises well past the master's plateau. None of these ends further from its
// original than the clipped input, both channels taken together.
TEST(SpectralDeclip, AMasterClippedBeforeItsCodecNeverEndsFurtherFromItsOriginal)
{
    const std::size_t frames = FramesIn(6.0, kRate);
    const auto master = [frames](unsigned seed)
    {
        const std::vector<double> mix = BandMix(frames, kRate, seed);
        std::vector<double> x = HardClipped(Scaled(mix, DbToGain(6.0) / PeakOf(mix)), 1.0);
        for (std::size_t i = 0; i < frames; ++i)
        {
            x[i] *= 0.99 * DbToGain(-2.0 * static_cast<double>(i) / static_cast<double>(frames));
        }
        return x;
    };
    const auto [left, right] = ThroughLossyCodec(Stereo(master(5), master(6)));
    const double peak = std::max(PeakOf(left), PeakOf(right));
    const auto both = [](std::vector<double> first, const std::vector<double>& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    for (double depthDb : {0.0, 0.5, 1.0})
    {
        // 0 dB: the decode as it came, only its own overs clipped.
        const double gain = depthDb == 0.0 ? 1.0 : DbToGain(depthDb) / peak;
        const std::vector<double> originalLeft = Scaled(left, gain);
        const std::vector<double> originalRight = Scaled(right, gain);
        const std::vector<double> clippedLeft = HardClipped(originalLeft, 1.0);
        const std::vector<double> clippedRight = HardClipped(originalRight, 1.0);
        const AudioBuffer rebuilt = ProcessedBy<SpectralDeclip>(Stereo(clippedLeft, clippedRight));
        const std::vector<double> original = both(originalLeft, originalRight);
        const double before = ErrorDb(both(clippedLeft, clippedRight), original);
        const double after = ErrorDb(both(ChannelOf(rebuilt, 0), ChannelOf(rebuilt, 1)), original);
        std::printf("master clipped again %.1f dB: error %7.2f -> %7.2f dB\n", depthDb, before,
                    after);
        EXPECT_LE(after, before + 1e-9) << depthDb << " dB";
    }
}
