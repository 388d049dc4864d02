#include "engine/stages/limiter_input.h"

#include "tests/engine/stages/limiter_fixtures.h"
#include "tests/engine/report_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

TEST(OversampledBlockPeak, BlocksReadTheSameTruePeakAsTheWholeBufferUpsampled)
{
    // Several blocks and a short last one; a loud block in the middle and a
    // quiet fade at the ends, so some blocks are settled by their bound alone.
    const size_t frames = 3 * kPeakBlockFrames + 777;
    AudioBuffer buffer = MusicLikeBursts(48000, static_cast<double>(frames) / 48000.0, 1.3, 41);
    buffer.samples.resize(2 * frames, 0.0);
    for (const int factor : {2, 4})
    {
        const Oversampler oversampler({factor, 32, 0.94});
        const AudioBuffer up = oversampler.Upsample(buffer);
        const std::vector<double> bounds = OversampledBlockPeakBounds(buffer, oversampler);
        ASSERT_EQ(bounds.size(), PeakBlockCount(buffer));
        EXPECT_EQ(*std::max_element(bounds.begin(), bounds.end()), SamplePeak(up))
            << "factor " << factor;
        for (size_t b = 0; b < bounds.size(); ++b)
        {
            const size_t begin = 2 * factor * b * kPeakBlockFrames;
            const size_t end = std::min(up.samples.size(), begin + 2 * factor * kPeakBlockFrames);
            double blockPeak = 0.0;
            for (size_t k = begin; k < end; ++k)
            {
                blockPeak = std::max(blockPeak, std::fabs(up.samples[k]));
            }
            EXPECT_EQ(OversampledBlockPeak(buffer, oversampler, b), blockPeak) << "block " << b;
            EXPECT_GE(bounds[b], blockPeak) << "block " << b << " bound under its peak";
        }
    }
}

// A limiter's looks and rounds over a long track take seconds: each reports
// within the tests' bound of frames, so that a Cancel does not wait for it.
TEST(OversampledBlockPeak, RoundsOverTheBlocksReportEveryRunOfFrames)
{
    constexpr size_t kFrames = 3 * kReportBoundFrames;
    AudioBuffer buffer = MusicLikeBursts(48000, 1.0, 0.5, 43);
    buffer.samples.resize(2 * kFrames, 0.0);
    const Oversampler oversampler(TruePeakConfig(4));
    std::vector<double> fractions;
    const WorkProgress record = [&fractions](double fraction) { fractions.push_back(fraction); };

    // A look that finds nothing over goes through every frame.
    for (const bool oversampled : {false, true})
    {
        SCOPED_TRACE(oversampled ? "oversampled" : "sample peaks");
        fractions.clear();
        EXPECT_FALSE(oversampled ? AnyOversampledFrameOver(buffer, oversampler, 1.0, record)
                                 : AnyFrameOver(buffer, 1.0, record));
        ASSERT_FALSE(fractions.empty());
        EXPECT_EQ(fractions.front(), 0.0);
        EXPECT_LE(MostFramesBetweenReports(fractions, kFrames), kReportBoundFrames);
    }

    fractions.clear();
    EXPECT_EQ(OversampledBlockPeakBounds(buffer, oversampler, record),
              OversampledBlockPeakBounds(buffer, oversampler));
    EXPECT_GE(fractions.size(), FewestReports(2, kFrames)) << "the bounds and the upsampling";
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

TEST(FramePeak, NonFiniteFramesReadSilence)
{
    const double samples[] = {0.5, -0.7, std::nan(""), 0.1, 0.2, -INFINITY};
    EXPECT_EQ(FramePeak(samples, 0), 0.7);
    EXPECT_EQ(FramePeak(samples, 1), 0.0);
    EXPECT_EQ(FramePeak(samples, 2), 0.0);
}

// Read a run at a time, the peak is the largest finite magnitude wherever in
// the runs it lies, and each run reports before it is read.
TEST(LargestMagnitude, ReadInReportedRunsSkipsWhatIsNotFinite)
{
    std::vector<double> values(2 * kProgressFrames + 5, 0.25);
    values[3] = std::numeric_limits<double>::quiet_NaN();
    values[7] = -std::numeric_limits<double>::infinity();
    values[2 * kProgressFrames + 1] = -0.75;
    std::size_t reports = 0;
    EXPECT_EQ(LargestMagnitude(values, [&reports](double) { ++reports; }), 0.75);
    EXPECT_EQ(LargestMagnitude(values), 0.75);
    EXPECT_EQ(reports, 2u) << "one report before each run";
}
