#include "app/export_delivery.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{

// The box judges on the figures it prints, so a reading that rounds onto the
// edge of the tolerance or onto the ceiling is a hit, not a miss shown with
// the very number that was asked for.
TEST(DeliveryShortfall, JudgesOnTheFiguresItPrints)
{
    LoudnessNormalizeOptions goal;
    goal.targetLufs = -8.0;
    goal.toleranceLu = 0.5;
    goal.ceilingDbtp = -0.3;
    struct Case
    {
        const char* name;
        DeliveryLevels levels;
        bool decoded;
        const char* text;
    };
    const Case cases[] = {
        {"on the edges", {true, -8.54, -0.26, 0}, false, ""},
        {"just past both edges",
         {true, -8.56, -0.24, 0},
         false,
         "The file reads -8.6 LUFS, outside 0.5 LU of the -8.0 LUFS target. It peaks at "
         "-0.2 dBTP, over the -0.3 dBTP ceiling."},
        {"over the target, one decoded sample at full scale",
         {true, -7.44, -0.31, 1},
         true,
         "The decoded file reads -7.4 LUFS, outside 0.5 LU of the -8.0 LUFS target. 1 decoded "
         "sample is at or over full scale."},
        {"a lossy file's decoded overs",
         {true, -8.1, -0.4, 412},
         true,
         "412 decoded samples are at or over full scale."},
        {"one sample flat", {true, -8.1, -0.4, 1}, false, "1 sample is clipped at full scale."},
        {"clipped far over",
         {true, -8.2, 1.69, 326569},
         false,
         "The file peaks at +1.7 dBTP, over the -0.3 dBTP ceiling. 326569 samples are clipped at "
         "full scale."},
        {"silence",
         {false, 0.0, -std::numeric_limits<double>::infinity(), 0},
         false,
         "The file is too quiet or too short to reach the -8.0 LUFS target."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DeliveryShortfallText(c.levels, goal, c.decoded), c.text) << c.name;
    }
}

} // namespace
