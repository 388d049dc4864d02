// Mastering mono recordings stored as stereo against the factory default: what
// lies in their side is noise, dither or a DC offset, never an image to widen.

#include "engine/runs/full_run.h"

#include "engine/profiles/synthetic_profile.h"
#include "tests/support/mono_like_tracks.h"
#include "tests/support/test_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

namespace
{

TEST(MonoLikeMaster, KeepsTheSideUnderTheMidAndTheProgrammeAsTheExactlyMonoTrack)
{
    constexpr double kSeconds = 12.0;
    // Past the ends, where the correction filter reaches beyond the track.
    const std::size_t skip = kRate / 2;
    const ReferenceProfile profile = BuildSyntheticDefaultProfile();
    std::optional<double> exactlyMonoMidDb;
    for (const StereoCase& c : MonoLikeTracksAndAStereoMix(kRate, kSeconds))
    {
        SCOPED_TRACE(c.name);
        EngineRequest request;
        const AudioBuffer master = ProcessTrack(c.track, request, &profile, ProcessorChain()).audio;
        const MidSideLevels before = MeasureMidSide(c.track, skip);
        const MidSideLevels after = MeasureMidSide(master, skip);
        std::printf("%-44s mid %6.1f dB  side %6.1f -> %6.1f dB under it  side DC %.2g -> %.2g\n",
                    c.name.c_str(), after.midDb, before.midDb - before.sideDb,
                    after.midDb - after.sideDb, before.sideDc, after.sideDc);
        const double programmeGain = DbToGain(after.midDb - before.midDb);
        // The side's DC may follow the programme's level, never rise above it.
        EXPECT_LE(std::abs(after.sideDc), std::abs(before.sideDc) * programmeGain + 1e-9);
        if (!c.monoLike)
        {
            // Moved towards the factory default's wide image, by no more
            // than a mastering engineer widens.
            const double wideningDb = (after.sideDb - after.midDb) - (before.sideDb - before.midDb);
            EXPECT_GT(wideningDb, 1.0);
            EXPECT_LT(wideningDb, 6.5);
            continue;
        }
        EXPECT_LT(after.sideDb, after.midDb - 40.0);
        if (!exactlyMonoMidDb)
        {
            exactlyMonoMidDb = after.midDb;
        }
        EXPECT_NEAR(after.midDb, *exactlyMonoMidDb, 1.0);
    }
}

} // namespace
