/*
 * Implements CompressSoftKnee on ForEachStereoFrame, with one double of state, the follower
 * envelope. For each frame, the RMS or peak level drives the follower. The soft-knee law turns the
 * envelope's dB excess over the threshold into a gain in dB, and that gain, with make-up, goes
 * through the wet/dry mix.
 */
#include "addons/dynamics/soft_knee_compression.h"

#include "addons/kit/gain_mix.h"
#include "addons/kit/knee_laws.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"

void CompressSoftKnee(std::vector<double>& x, const SoftKneeCompression& settings,
                      const WorkProgress& progress)
{
    // The level choice is read once, outside the frame loop, so the lambda only captures a bool.
    const bool rms = settings.level == FrameLevel::Rms;
    ForEachStereoFrame(
        x, progress, 0.0,
        [rms, settings](double& envelope, double& left, double& right)
        {
            const double level = rms ? StereoRmsLevel(left, right) : StereoPeakLevel(left, right);
            FollowLevel(envelope, level, settings.attack, settings.release);
            const double gainDb =
                SoftKneeGainDb(DecibelLevel(envelope) - settings.thresholdDb, settings.ratio);
            GainMixFrame(left, right, MadeUpGain(gainDb, settings.makeup), settings.mix);
        });
}
