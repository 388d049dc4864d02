#pragma once

#include "addons/kit/state_variable_filter.h"
#include "engine/audio_buffer.h"
#include "engine/chain/audio_processor.h"

#include <algorithm>
#include <array>

// A region of the spectrum, picked out by a state-variable filter per channel,
// is turned down only while its peak level stands over a threshold: by `slope`
// dB per dB over, at most by maxCutDb times the amount. That bounds the cut
// gain G; what a frequency takes follows from how G is applied (below). The
// level is read from the filter's output as it comes.

enum class BandCutOutput
{
    // The signal plus (G - 1) times the band output, which is 1/k at f: a
    // bell whose centre takes 1 + (G - 1)/k, deeper than G for a band narrower
    // than k 1 and never under 0 (BandCutFactor).
    Band,
    // The level is read from the high output; the region above f is cut by a
    // shelf from 1 under f to G far above it, which lifts nothing.
    High,
};

// The factor by which a band cut adds the band output to the signal: G - 1,
// but never under -k. Past that the centre, 1 + (G - 1)/k, would go through
// zero and come out turned over in sign, and soon louder than it went in; it
// is held at a null instead, and no frequency is lifted or turned over.
inline double BandCutFactor(double gain, double damping)
{
    return std::max(gain - 1.0, -damping);
}

// The fixed character of one add-on's cut: the threshold is thresholdDb -
// thresholdPerAmountDb * amount.
struct DynamicBandCutLaw
{
    BandCutOutput output;
    double damping; // k of the filter the level is read from
    double attackMs;
    double releaseMs;
    double thresholdDb;
    double thresholdPerAmountDb;
    double slope;
    double maxCutDb;
};

// What the cut carries from one call to the next: the filter states of the
// left and the right channel, those of the shelf's own split (used by a High
// cut only) and the level follower.
struct DynamicBandCutState
{
    std::array<StateVariableState, 2> filters{};
    std::array<StateVariableState, 2> shelfFilters{};
    double envelope = 0.0;
};

// Cuts the band of whole stereo frames in place. The filter runs at the
// context's rate and the follower at the buffer's; the buffer is left as it is
// when the amount is 0 or less, the buffer holds no whole frame or an odd
// count of values, or either rate is 0 or less. The frequency is used as given.
void CutBandWhenLoud(AudioBuffer& buffer, const ProcessContext& context,
                     const DynamicBandCutLaw& law, double amount, double frequencyHz,
                     DynamicBandCutState& state);
