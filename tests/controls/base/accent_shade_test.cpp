#include "controls/base/accent_shade.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ShadeChannel, ScalesLiftsRoundsAndHoldsToAByte)
{
    struct Case
    {
        BYTE channel;
        double scale, offset;
        ChannelRounding rounding;
        BYTE expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {100, 0.855, 0.0, ChannelRounding::Truncate, 85}, // 85.5 loses its half
        {100, 0.855, 0.0, ChannelRounding::Round, 86},    // halves away from zero
        {200, 0.9, 30.0, ChannelRounding::Truncate, 210},
        {250, 1.0, 12.0, ChannelRounding::Truncate, 255}, // held at the top
        {20, 1.0, -38.0, ChannelRounding::Truncate, 0},   // and at the bottom
        {20, 1.0, -20.4, ChannelRounding::Round, 0},      // -0.4 rounds to no light at all
        {9, nan, 0.0, ChannelRounding::Truncate, 0},      // nothing drawn from a NaN
        {9, 1e300, 0.0, ChannelRounding::Round, 255},     // nor from a factor no byte holds
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ShadeChannel(c.channel, c.scale, c.offset, c.rounding), c.expected)
            << int(c.channel) << " * " << c.scale << " + " << c.offset;
    }
}

TEST(ShadeChannel, SinglePrecisionKeepsItsOwnWholeValues)
{
    // 0.7 * 90 truncated: the float product lands on 63, the double just below.
    EXPECT_EQ(ShadeChannel(BYTE(90), 0.7f, 0.0f), 63);
    EXPECT_EQ(ShadeChannel(BYTE(90), 0.7, 0.0), 62);
}

TEST(MixColor, MovesEachChannelTowardTheOtherColour)
{
    EXPECT_EQ(MixColor(RGB(0, 100, 255), kMixWhite, 0.0f), RGB(0, 100, 255));
    EXPECT_EQ(MixColor(RGB(0, 100, 255), kMixWhite, 1.0f), kMixWhite);
    EXPECT_EQ(MixColor(RGB(0, 100, 200), RGB(100, 0, 0), 0.5f), RGB(50, 50, 100));
}
