#pragma once

#include <cmath>

// A knee of this width or less is no knee: the clipper is a plain clamp.
constexpr double kNarrowestKnee = 0.001;

inline bool IsHardKnee(double w)
{
    return w <= kNarrowestKnee;
}

inline double HardClip(double v)
{
    return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
}

// The knee of SoftKneeClip for a width above kNarrowestKnee. Music spends
// nearly all its time below the knee, and the branch says so: a sample loop
// then runs that path straight through with its only jump the loop's own,
// instead of where the compiler's guess and the link happen to put it (the
// clipper's loop ran 1.3 times as long in one optimised build or the other).
inline double KneeClip(double v, double w)
{
    const double kneeStart = 1.0 - w;
    const double magnitude = std::fabs(v);
    if (magnitude <= kneeStart) [[likely]]
    {
        return v;
    }
    if (magnitude > 1.0)
    {
        return v > 0.0 ? 1.0 : -1.0;
    }
    const double into = magnitude - kneeStart;
    const double bent = into * into / (4.0 * w) + kneeStart;
    return v > 0.0 ? bent : -bent;
}

// A hard clipper at ±1 with a knee of width w below full scale: up to 1 - w a
// value passes untouched; within the knee its magnitude follows a parabola
// that starts flat at 1 - w and has risen only to 1 - 0.75 w at full scale;
// above full scale it is held at exactly ±1, so the curve steps up there. The
// knee holds the loudest values under the clip level instead of rounding into
// it. A knee of kNarrowestKnee or less is a plain clamp.
inline double SoftKneeClip(double v, double w)
{
    return IsHardKnee(w) ? HardClip(v) : KneeClip(v, w);
}
