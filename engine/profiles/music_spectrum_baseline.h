#pragma once

// The long-term average spectrum of finished music in the domain a profile's
// spectra are written in: the mean magnitude of each FFT bin over the loud
// pieces, in dB relative to sqrt(fftSize) x the RMS of those pieces, which is
// where white noise of that RMS would lie. Real mixes fall steeply with
// frequency here, so a neutral target is drawn relative to this, not to a
// flat line. Read in log frequency between the table's points, held beyond
// its ends; the table measured at 4096 points serves FFT sizes above 2048 and
// the one measured at 2048 points the rest.
double MusicSpectrumBaselineDb(double frequencyHz, int fftSize);
