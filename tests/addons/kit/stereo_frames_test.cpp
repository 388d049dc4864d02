#include "addons/kit/stereo_frames.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

// Each whole frame once, in order, its left and right written in place; a
// trailing odd value stays as it came. The running state crosses the reports'
// runs as one loop's would.
TEST(ForEachStereoFrame, WritesEveryWholeFrameInOrderAndCarriesTheStateAcrossRuns)
{
    const std::size_t frames = 2 * kProgressFrames + 3;
    std::vector<double> interleaved(2 * frames + 1);
    for (std::size_t i = 0; i < interleaved.size(); ++i)
    {
        interleaved[i] = static_cast<double>(i);
    }
    int reports = 0;
    const double frameCount = ForEachStereoFrame(
        interleaved, [&reports](double) { ++reports; }, 0.0,
        [](double& count, double& left, double& right)
        {
            // Left becomes the frame's number, right the sum of the pair.
            right += left;
            left = count;
            count += 1.0;
        });
    EXPECT_EQ(frameCount, static_cast<double>(frames));
    EXPECT_EQ(reports, 3);
    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        ASSERT_EQ(interleaved[2 * frame], static_cast<double>(frame)) << frame;
        ASSERT_EQ(interleaved[2 * frame + 1], static_cast<double>(4 * frame + 1)) << frame;
    }
    EXPECT_EQ(interleaved.back(), static_cast<double>(2 * frames)) << "the odd value is untouched";

    std::vector<double> pair{1.0, 2.0, 3.0};
    ForEachStereoFrame(pair, {}, [](double& left, double& right) { std::swap(left, right); });
    EXPECT_EQ(pair, (std::vector<double>{2.0, 1.0, 3.0})) << "without a state";
}
