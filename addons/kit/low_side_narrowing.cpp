/*
 * Narrows the stereo image below a corner by subtracting a share of the low-passed side from each
 * frame.
 */
#include "addons/kit/low_side_narrowing.h"

#include "addons/kit/mid_side.h"
#include "addons/kit/stereo_frames.h"
#include "engine/dsp/one_pole_low_pass.h"

void NarrowLowSide(std::span<double> interleaved, double& sideLow, double coefficient,
                   double amount, const WorkProgress& progress)
{
    sideLow = ForEachStereoFrame(interleaved, progress, sideLow,
                                 [amount, coefficient](double& low, double& left, double& right)
                                 {
                                     const double mid = MidOf(left, right);
                                     const double side = SideOf(left, right);
                                     // With amount 1 only the side above the corner survives, so
                                     // the lows become mono. The filter state is the frame loop's
                                     // low, which is handed back to sideLow.
                                     const double newSide =
                                         side - amount * OnePoleLowPassStep(low, side, coefficient);
                                     left = mid + newSide;
                                     right = mid - newSide;
                                 });
}
