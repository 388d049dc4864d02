#pragma once

#include "engine/audio_buffer.h"

#include <cstddef>

// A delivered track as a standard meter reads it: what a file must hold to meet
// a loudness target and a true-peak ceiling. Read from the file as written
// (a lossy one decoded back), since the encoder moves both.
struct DeliveryLevels
{
    bool hasIntegratedLufs = false;
    double integratedLufs = 0.0; // 0 when not measured
    // The largest sample of both channels oversampled four times, dBTP;
    // -infinity for silence.
    double truePeakDbtp = 0.0;
    // Samples at the largest code a 16-bit file can hold or beyond: what a
    // writer or a player clamps, so the waveform is cut flat there.
    size_t fullScaleSamples = 0;
};

DeliveryLevels MeasureDeliveryLevels(const AudioBuffer& buffer);
