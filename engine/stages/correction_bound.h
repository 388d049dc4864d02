#pragma once

#include <vector>

// How far a tone correction may raise a track. A correction ratio (the
// reference's level over the track's own, per bin of fftSize / 2 + 1) grows
// without end where the track holds next to nothing: there it would turn the
// track's noise, dither and DC offset into programme. These cap every ratio
// above 1 in place and leave every ratio at or below 1 as it is, so a
// correction that lies inside the bound is not touched at all.

// The mid's correction: raised by 12 dB at most, and never below hearing.
void BoundMidCorrection(std::vector<double>& ratio, int sampleRate, int fftSize);

// The side's correction: raised by 9 dB at most, never below hearing, and not
// at all in a bin where the track's side lies 40 dB or more under its mid.
// trackSide and trackMid are the track's own spectra the ratio was taken from.
void BoundSideCorrection(std::vector<double>& ratio, const std::vector<double>& trackSide,
                         const std::vector<double>& trackMid, int sampleRate, int fftSize);
