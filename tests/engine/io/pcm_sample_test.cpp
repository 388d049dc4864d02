// A sample becomes the PCM code nearest to it, ties to the even code, after
// being held inside full scale: the law both writers and the export's check
// of a written file rely on, at both widths.

#include "engine/io/pcm_sample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace
{

TEST(PcmSample, RoundsToTheNearestCodeTiesToEvenWithinFullScale)
{
    struct Case
    {
        double sample; // in codes of the width below
        double fullScale;
        int32_t code;
    };
    constexpr double k16 = kPcm16FullScale;
    constexpr double k24 = kPcm24FullScale;
    const Case cases[] = {
        {0.5, k16, 0},
        {1.5, k16, 2},
        {2.5, k16, 2},
        {-0.5, k16, 0},
        {-1.5, k16, -2},
        {-2.5, k16, -2},
        {2.4999, k16, 2},
        {2.5001, k16, 3},
        {8388606.5, k24, 8388606},
        {8388605.5, k24, 8388606},
        {-8388607.5, k24, -8388608},
        {32766.5, k16, 32766},
        // Full scale and beyond: the largest code up, the smallest down.
        {32768.0, k16, 32767},
        {40000.0, k16, 32767},
        {-32768.0, k16, -32768},
        {-1e9, k16, -32768},
        {8388608.0, k24, 8388607},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(QuantizePcm(c.sample / c.fullScale, c.fullScale), c.code)
            << c.sample << " of " << c.fullScale;
    }
    EXPECT_EQ(QuantizePcm(std::numeric_limits<double>::quiet_NaN(), k24), 0);
    EXPECT_EQ(QuantizePcm(std::numeric_limits<double>::infinity(), k24), 8388607);
    EXPECT_EQ(QuantizePcm(-std::numeric_limits<double>::infinity(), k16), -32768);
}

// A stated count sizes the samples once, as far as the bytes behind it can
// hold; a later stream adds its count to what is there, growing by half at
// least so that many short ones do not copy the track once each.
TEST(PcmSample, AStatedCountReservesAsFarAsItsBytesHold)
{
    struct Case
    {
        size_t heldDoubles;
        int64_t statedFrames;
        int64_t sourceBytes;
        int64_t framesPerByte;
        size_t capacity;
    };
    const Case cases[] = {
        {0, 1000, 100000, 16, 2000},
        {0, int64_t{1} << 50, 1000, 16, 32000}, // a lying count
        {0, 1000, 10, 16, 320},                 // denser than the bound: it grows
        {0, 0, 100000, 16, 0},
        {0, -5, 100000, 16, 0},
        {0, 1000, 0, 16, 0},
        {0, 10, INT64_MAX, 64, 20},
        {2000, 5000, 100000, 16, 12000},
        {2000, 100, 100000, 16, 3000},
        {2000, 0, 100000, 16, 2000},
    };
    for (const Case& c : cases)
    {
        std::vector<double> samples(c.heldDoubles, 0.25);
        samples.shrink_to_fit();
        ReserveStatedStereoFrames(samples, c.statedFrames, c.sourceBytes, c.framesPerByte);
        EXPECT_EQ(samples.capacity(), c.capacity)
            << c.heldDoubles << " held, " << c.statedFrames << " stated in " << c.sourceBytes;
        EXPECT_EQ(samples.size(), c.heldDoubles);
    }
}

} // namespace
