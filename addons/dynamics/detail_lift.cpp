/*
 * Implements the shared upward lift of quiet detail. LiftQuietDetail checks the buffer and turns a
 * voicing plus the stored amount, lift and mix into per-sample follower coefficients, a threshold
 * and a cap. It then hands them to LiftDetail, which walks the stereo frames with one running
 * follower and gives both channels of each frame one gain.
 */
#include "addons/dynamics/detail_lift.h"

#include "addons/kit/clamp_range.h"
#include "addons/kit/denormal_flush.h"
#include "addons/kit/entry_guard.h"
#include "addons/kit/gain_mix.h"
#include "addons/kit/knee_laws.h"
#include "addons/kit/level_follower.h"
#include "addons/kit/stereo_frames.h"
#include "addons/kit/stereo_level.h"
#include "addons/kit/time_coefficient.h"

#include <algorithm>

void LiftDetail(std::vector<double>& x, const DetailLift& settings, const WorkProgress& progress)
{
    const bool rms = settings.level == FrameLevel::Rms;
    const double noMakeup = 1.0;
    ForEachStereoFrame(
        x, progress, 0.0,
        [rms, noMakeup, settings](double& follower, double& left, double& right)
        {
            // Only FrameLevel::Rms selects the RMS reading; any other level setting falls through
            // to the peak reading.
            const double level = rms ? StereoRmsLevel(left, right) : StereoPeakLevel(left, right);
            const double levelDb =
                DecibelLevel(FollowLevel(follower, level, settings.attack, settings.release));
            // Example: threshold -19 dB, followed level -31 dB, liftPerDb 0.5 and cap 3 dB give
            // min(3, 6) = 3 dB. At or above the threshold the lift is 0.
            const double liftDb = levelDb < settings.thresholdDb
                                      ? std::min(settings.capDb, (settings.thresholdDb - levelDb) *
                                                                     settings.liftPerDb)
                                      : 0.0;
            GainMixFrame(left, right, MadeUpGain(liftDb, noMakeup), settings.mix);
        });
}

void LiftQuietDetail(AudioBuffer& buffer, const DetailLifterVoicing& voicing, double amount,
                     double liftDb, double mix, const WorkProgress& progress)
{
    const double a = ClampToRange(amount, 0.0, 1.0);
    if (a <= 0.0 || !IsWholeStereoBuffer(buffer) || buffer.sampleRate <= 0)
    {
        return;
    }
    const ScopedDenormalFlush flush;
    const double fs = buffer.sampleRate;
    LiftDetail(buffer.samples,
               {.level = voicing.level,
                .attack = TimeCoefficient(voicing.attackMs, fs),
                .release = TimeCoefficient(voicing.releaseMs, fs),
                .thresholdDb = voicing.thresholdAtZeroDb + voicing.thresholdPerAmountDb * a,
                .liftPerDb = voicing.liftPerDb,
                .capDb = a * liftDb,
                .mix = ClampToRange(mix, 0.0, 1.0)},
               progress);
}
