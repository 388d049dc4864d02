#pragma once

#include "addons/kit/gain_mix.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"
#include "engine/work_progress.h"

#include <cstddef>
#include <type_traits>
#include <vector>

// The attack and release times, in milliseconds, of the two peak followers a
// transient add-on compares.
struct TransientFollowerTimes
{
    double fastAttackMs;
    double fastReleaseMs;
    double slowAttackMs;
    double slowReleaseMs;
};

// What a transient add-on hands the shared loop besides its gain law.
struct TransientShaping
{
    TransientFollowerTimes times;
    double mix; // wet share, 0..1
    // The slow follower follows the fast one's level instead of each frame's
    // peak. Fed with the peaks, a slow follower settles near the waveform's
    // average magnitude, well under the fast one's crest even on a held note;
    // fed with the fast follower it settles on the same crest, so the two part
    // only where the level itself moves: over a hit and in its decay.
    bool slowFollowsFast = false;
};

// The frame loop the transient shapers share. Each frame's stereo peak level
// drives a fast and then a slow follower (both starting from 0; the slow one
// on the fast one's level when the shaping asks for it); the add-on's
// gain law turns the two into a gain, held to the add-on's limits, which is
// applied to both channels through the gain mix. Only the coefficients cost an
// exp, once per call; the rest is arithmetic. The whole frames of the
// interleaved values are processed; a trailing odd value is not touched. The
// share done goes to progress every kProgressFrames frames.
//
//     ShapeTransients(samples, fs, shaping, [k](double fast, double slow)
//                     { return ClampToRange(1.0 + k * (fast - slow), 0.5, 2.0); });
//
// The gain law holds what it reads by value, as the frame loop's steps do, and
// its limits as constants: the loop runs out of line, where limits handed in
// at run time became a compare-and-select on every frame's gain and made the
// loop a tenth slower than a compare with constants.
template <class GainLaw>
void ShapeTransients(std::vector<double>& x, double sampleRate, const TransientShaping& shaping,
                     GainLaw gainOf, const WorkProgress& progress = {})
{
    const TransientFollowerTimes& times = shaping.times;
    const double fastAttack = TimeCoefficient(times.fastAttackMs, sampleRate);
    const double fastRelease = TimeCoefficient(times.fastReleaseMs, sampleRate);
    const double slowAttack = TimeCoefficient(times.slowAttackMs, sampleRate);
    const double slowRelease = TimeCoefficient(times.slowReleaseMs, sampleRate);
    // The two followers' levels, both from 0.
    struct Levels
    {
        double fast = 0.0;
        double slow = 0.0;
    };
    // What the slow follower hears is settled once, as a type, rather than
    // asked at every frame.
    const auto shape = [&](auto slowFollowsFast)
    {
        ForEachStereoFrame(x, progress, Levels{},
                           [fastAttack, fastRelease, slowAttack, slowRelease, mix = shaping.mix,
                            gainOf](Levels& levels, double& left, double& right)
                           {
                               const double peak = StereoPeakLevel(left, right);
                               FollowLevel(levels.fast, peak, fastAttack, fastRelease);
                               FollowLevel(levels.slow,
                                           decltype(slowFollowsFast)::value ? levels.fast : peak,
                                           slowAttack, slowRelease);
                               GainMixFrame(left, right, gainOf(levels.fast, levels.slow), mix);
                           });
    };
    if (shaping.slowFollowsFast)
    {
        shape(std::true_type{});
    }
    else
    {
        shape(std::false_type{});
    }
}
