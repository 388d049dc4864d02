// A sample becomes the PCM code nearest to it, ties to the even code, after
// being held inside full scale: the law both writers and the export's check
// of a written file rely on, at both widths.

#include "engine/io/pcm_sample.h"

#include <gtest/gtest.h>

#include <limits>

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

} // namespace
