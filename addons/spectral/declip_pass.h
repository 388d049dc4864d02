#pragma once

#include "engine/work_progress.h"

#include <cstddef>
#include <span>
#include <vector>

// The rebuilding of clipped peaks in one channel. The samples at or above the
// clip level are marked, and two on each side of each of them; the frames over
// marks are worked. Of the marked samples only those on the flat tops that
// clipping leaves (runs of two or more at the channel's largest magnitude of
// their sign) are rebuilt; the others, and every unmarked sample, are taken as
// known. Every pass
// resynthesises the current estimate through the spectral frame, keeping only
// the band and, of it, the bins near the frame's strongest (a share of the
// strongest that falls pass by pass, the smoothing radius keeping each strong
// bin's neighbours with it); the clipped samples take the result, each between
// its own input value and that value times b = (1 - p / P) * 2 + 1 (3 in the
// first pass, 1 + 2 / P in the last), and the known samples are put back. A
// clipped sample is thus pulled out beyond its flat top towards what the strong
// partials around it make of it, and never below what was seen. Where the
// rebuild cannot be trusted the run of clipped samples keeps its input: within
// a hop of either end of the track, and in a run of fewer than four samples
// that the last bound holds down. Every rebuilt sample then stays under the
// height the run's flanks let the peak reach (a cubic through two samples on
// each side of the run, and neither flank's slope carried on in a straight
// line), in a run of two or three samples only as far as that height and the
// rebuild agree, and a run whose flanks do not rise towards it keeps its
// input. How far over its flat top a run may rise is then scaled back by what
// the channel's own whole peaks show of its flanks: clipped again a little
// under the flat tops, the peaks that stayed under them rise, over the lower
// level, to a share of what their flanks say; where the lowest of those shares
// fall under 1 (a track already clipped when it was mixed, whose peaks turn
// flat just past steep flanks) the rebuilt runs of the same length class rise
// only that share as high. So the rebuild never moves a sample that was not clipped, and a
// track without a flat top comes back as it was.

struct DeclipSettings
{
    double clipLevel;        // linear
    int passes;              // 1 to 32
    std::size_t frameLength; // 4096 or 8192
    int smoothingRadius;     // in bins: the neighbours kept with each strong bin
    double lowHz;
    double highHz;
    double postGain; // linear
    // A frame over no marked sample cannot change the result (the unmarked
    // samples are put back), so such frames are left out; true works every
    // frame, which gives the same result to the bit.
    bool workEveryFrame = false;
};

// "iterations" rounded half away from zero, 1 to 32.
int DeclipPassCount(double iterations);

// 8192 from an "oversampling" of 1.5 on, else 4096.
std::size_t DeclipFrameLength(double oversampling);

// The bound factor of pass p (from 0) of P.
double DeclipBound(int pass, int passes);

// One flag per sample: |x| at or above the clip level, widened by two samples
// on each side of every such sample (and no further), within the track. The
// share done goes to progress as the samples are read.
std::vector<bool> MarkClippedSamples(std::span<const double> samples, double clipLevel,
                                     const WorkProgress& progress = {});

// The channel's samples, dry on entry, come out rebuilt and times the post gain.
// The share done goes to progress between the steps over the whole channel
// and as the frames of every pass go.
void RunDeclipPass(std::vector<double>& samples, double sampleRate, const DeclipSettings& settings,
                   const WorkProgress& progress = {});
