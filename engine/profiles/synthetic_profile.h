#pragma once

#include "engine/profiles/reference_profile.h"

// A neutral default reference made without audio: fixed level, loudness and
// dynamics figures, and spectra drawn from a built-in tilt curve (mid) and a
// side offset under it, both relative to the average spectrum of real music. Every call gives the
// same profile except createdAt.
ReferenceProfile BuildSyntheticDefaultProfile();

// The built-in tilt, dB: a smoothstep in log frequency between eight points
// from 1.2 dB at 30 Hz down to -13 dB at 20 kHz, 0 dB at 1 kHz.
double SyntheticTiltGainDb(double frequencyHz);

// How far the side spectrum lies from the mid spectrum, dB.
double SyntheticSideOffsetDb(double frequencyHz);

// Mid and side spectra (fftSize / 2 + 1 bins): the tilt and the side offset
// laid on the long-term average spectrum of finished music
// (MusicSpectrumBaselineDb), at the level the creation run records for a
// track whose loud pieces have the RMS levelLinear.
SpectrumSet BuildSyntheticSpectrumSet(int fftSize, double levelLinear);
