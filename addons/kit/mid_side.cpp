/*
 * Splits interleaved stereo into separate mid and side arrays and joins them back, one frame at a
 * time. Progress is reported through ForEachReported.
 */
#include "addons/kit/mid_side.h"

#include <algorithm>

MidSideSignals SplitMidSide(std::span<const double> interleaved, const WorkProgress& progress)
{
    // The integer division drops a trailing odd value, so 5 values give 2 frames.
    const size_t frameCount = interleaved.size() / 2;
    MidSideSignals signals;
    signals.mid.resize(frameCount);
    signals.side.resize(frameCount);
    ForEachReported(frameCount, kProgressFrames, progress,
                    [from = interleaved.data(), mid = signals.mid.data(),
                     side = signals.side.data()](std::size_t i)
                    {
                        const double left = from[2 * i];
                        const double right = from[2 * i + 1];
                        mid[i] = MidOf(left, right);
                        side[i] = SideOf(left, right);
                    });
    return signals;
}

void JoinMidSide(std::span<const double> mid, std::span<const double> side,
                 std::span<double> interleaved, const WorkProgress& progress)
{
    // Example: 100 mid values, 90 side values and 200 interleaved values give 90 rewritten frames.
    const size_t frameCount = std::min({mid.size(), side.size(), interleaved.size() / 2});
    ForEachReported(frameCount, kProgressFrames, progress,
                    [to = interleaved.data(), mid = mid.data(), side = side.data()](std::size_t i)
                    {
                        to[2 * i] = mid[i] + side[i];
                        to[2 * i + 1] = mid[i] - side[i];
                    });
}
