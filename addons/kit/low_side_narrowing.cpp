#include "addons/kit/low_side_narrowing.h"

#include "addons/kit/mid_side.h"
#include "engine/dsp/one_pole_low_pass.h"

void NarrowLowSide(std::span<double> interleaved, double& sideLow, double coefficient,
                   double amount, const WorkProgress& progress)
{
    RunReported(interleaved.size() / 2, kProgressFrames, progress,
                [&](size_t begin, size_t end)
                {
                    for (size_t i = 2 * begin; i < 2 * end; i += 2)
                    {
                        const double mid = MidOf(interleaved[i], interleaved[i + 1]);
                        const double side = SideOf(interleaved[i], interleaved[i + 1]);
                        const double newSide =
                            side - amount * OnePoleLowPassStep(sideLow, side, coefficient);
                        interleaved[i] = mid + newSide;
                        interleaved[i + 1] = mid - newSide;
                    }
                });
}
