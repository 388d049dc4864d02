#pragma once

#include "engine/audio_buffer.h"
#include "engine/dsp/oversampler.h"
#include "engine/loudness/loudness.h"
#include "engine/stages/limiter_input.h"

#include <cstddef>
#include <span>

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
    // Samples at the file's full scale (see FullScale).
    size_t fullScaleSamples = 0;
};

// Where a file's samples count as cut flat: at or above `positive`, at or
// under `negative`.
struct FullScale
{
    double positive = 1.0;
    double negative = -1.0;
};

// A PCM file's extreme codes, as the readers give them back (code / full
// scale): a writer clamps to them, so the waveform is cut flat there.
FullScale PcmFullScale(double pcmFullScale);

// A lossy file holds no samples: its decoded values at or over full scale are
// what a player clamps.
inline constexpr FullScale kDecodedFullScale{};

// The levels of a signal handed over a block at a time, without the whole
// track in memory, to the figures MeasureDeliveryLevels gives the whole.
class DeliveryMeter
{
public:
    DeliveryMeter(int sampleRate, FullScale fullScale);

    // The frames of an interleaved stereo block, after those handed before.
    void Add(std::span<const double> interleaved);
    // The levels of everything handed; call once, at the signal's end.
    DeliveryLevels Finish();

private:
    FullScale m_fullScale;
    LoudnessMeter m_loudness;
    Oversampler m_oversampler;
    OversampledPeakStream m_truePeak;
    size_t m_fullScaleSamples = 0;
};

DeliveryLevels MeasureDeliveryLevels(const AudioBuffer& buffer, FullScale fullScale);
