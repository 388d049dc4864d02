#include "addons/eq/resonance_suppressor.h"

#include "tests/support/addon_test_rates.h"
#include "tests/support/band_cut_check.h"

#include <gtest/gtest.h>

namespace
{

class ResonanceSuppressorAtRate : public ::testing::TestWithParam<int>
{
};

} // namespace

// The narrow band (k 0.4) at 3.2 kHz, G cut by at most 6.0 dB times the
// amount: at the defaults (amount 0.6, G -3.6 dB) the centre takes 1 +
// (G - 1)/0.4, about -16.4 dB, and from amount 0.74 on, where G falls under
// 1 - k, it is held at a null instead of being turned over.
TEST_P(ResonanceSuppressorAtRate, ALoudToneAtTheFrequencyIsCutToTheFloorAndNoFurther)
{
    ExpectALoudCentreToneCutToTheFloor<ResonanceSuppressor>(GetParam(), 3200.0, 0.4, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResonanceSuppressorAtRate, AddonTestRates(), RateTestName);
