// Lengths designed at 96 DPI and font sizes in points become pixels as the
// Win32 MulDiv makes them: exact products, halves rounded away from zero.

#include "platform/ui_base/dpi_scale.h"

#include <gtest/gtest.h>

namespace
{

using brvl::ui::PointsToPixels;
using brvl::ui::ScaleForDpi;

TEST(DpiScale, HalvesRoundAwayFromZeroOnBothSides)
{
    struct Case
    {
        int length;
        UINT dpi;
        int pixels;
    };
    // At 144 DPI every odd length lands on a half; at 120 DPI 2 -> 2.5.
    for (const Case c :
         {Case{1, 144, 2}, Case{-1, 144, -2}, Case{3, 144, 5}, Case{-3, 144, -5}, Case{2, 120, 3},
          Case{-2, 120, -3}, Case{22, 120, 28}, Case{7, 96, 7}, Case{0, 288, 0}, Case{5, 0, 0}})
    {
        EXPECT_EQ(ScaleForDpi(c.length, c.dpi), c.pixels) << c.length << " at " << c.dpi;
    }
    // 9 pt is 12 px at 96 DPI; 1 pt at 108 DPI is exactly 1.5 px.
    EXPECT_EQ(PointsToPixels(9, 96), 12);
    EXPECT_EQ(PointsToPixels(1, 108), 2);
    EXPECT_EQ(PointsToPixels(-1, 108), -2);
}

TEST(DpiScale, AgreesWithMulDivOverTheUsualRange)
{
    for (const UINT dpi : {72u, 96u, 108u, 120u, 144u, 168u, 192u, 240u, 288u, 384u})
    {
        for (int length = -2000; length <= 2000; ++length)
        {
            ASSERT_EQ(ScaleForDpi(length, dpi), MulDiv(length, int(dpi), 96)) << length;
            ASSERT_EQ(PointsToPixels(length, dpi), MulDiv(length, int(dpi), 72)) << length;
        }
    }
}

} // namespace
