#pragma once

#include "addons/kit/state_variable_filter.h"
#include "engine/audio_buffer.h"
#include "engine/chain/audio_processor.h"

#include <algorithm>
#include <array>

// A region of the spectrum, picked out by a state-variable filter per channel,
// is turned down only while its peak level stands over a threshold: by `slope`
// dB per dB over, at most by maxCutDb times the amount. The level is read from
// the filter's output as it comes. No frequency is cut deeper than G: a band
// is cut by adding (G - 1) times its band output, scaled so that it peaks at
// no more than the input; the region above f is cut by a shelf made of the
// same filter's outputs.

enum class BandCutOutput
{
    Band, // a bell of depth G at f, or shallower for a band wider than k 1
    High, // a shelf from 1 under f to G above it, with no lift on the way
};

// The band output peaks at 1/k at the centre, so a narrow band (k under 1)
// stands over the input there, and the signal plus (G - 1) times it would
// fall far below G and, for a deep G, turn over in sign. Scaled by k it peaks
// at exactly the input, whose part at f then takes G; a band of k 1 or wider
// peaks at or under the input already and is used as it comes.
inline double BandCutScale(double damping)
{
    return std::min(damping, 1.0);
}

// The fixed character of one add-on's cut: the threshold is thresholdDb -
// thresholdPerAmountDb * amount.
struct DynamicBandCutLaw
{
    BandCutOutput output;
    double damping; // k; a shelf keeps between G and 1 only for k of sqrt(2) or more
    double attackMs;
    double releaseMs;
    double thresholdDb;
    double thresholdPerAmountDb;
    double slope;
    double maxCutDb;
};

// What the cut carries from one call to the next: the filter states of the
// left and the right channel and the level follower.
struct DynamicBandCutState
{
    std::array<StateVariableState, 2> filters{};
    double envelope = 0.0;
};

// Cuts the band of whole stereo frames in place. The filter runs at the
// context's rate and the follower at the buffer's; the buffer is left as it is
// when the amount is 0 or less, the buffer holds no whole frame or an odd
// count of values, or either rate is 0 or less. The frequency is used as given.
void CutBandWhenLoud(AudioBuffer& buffer, const ProcessContext& context,
                     const DynamicBandCutLaw& law, double amount, double frequencyHz,
                     DynamicBandCutState& state);
