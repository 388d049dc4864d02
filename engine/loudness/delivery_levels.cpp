#include "engine/loudness/delivery_levels.h"

#include "engine/decibels.h"

#include <algorithm>

namespace
{

// Four times is what the loudness standard asks of a true-peak meter at 48 kHz,
// read through the limiters' own filter: a file the limiter held under its
// ceiling reads under it here too.
constexpr int kTruePeakFactor = 4;

} // namespace

FullScale PcmFullScale(double pcmFullScale)
{
    return {(pcmFullScale - 1.0) / pcmFullScale, -1.0};
}

DeliveryMeter::DeliveryMeter(int sampleRate, FullScale fullScale)
    : m_fullScale(fullScale), m_loudness(sampleRate),
      m_oversampler(TruePeakConfig(kTruePeakFactor)), m_truePeak(m_oversampler, sampleRate)
{
}

void DeliveryMeter::Add(std::span<const double> interleaved)
{
    m_loudness.Add(interleaved);
    m_truePeak.Add(interleaved);
    for (const double x : interleaved)
    {
        m_fullScaleSamples += x >= m_fullScale.positive || x <= m_fullScale.negative ? 1 : 0;
    }
}

DeliveryLevels DeliveryMeter::Finish()
{
    DeliveryLevels levels;
    const LoudnessStats loudness = m_loudness.Stats();
    levels.hasIntegratedLufs = loudness.hasIntegratedLufs;
    levels.integratedLufs = loudness.integratedLufs;
    levels.fullScaleSamples = m_fullScaleSamples;
    levels.truePeakDbtp = GainToDb(m_truePeak.Finish(), 0.0);
    return levels;
}

DeliveryLevels MeasureDeliveryLevels(const AudioBuffer& buffer, FullScale fullScale)
{
    // Handed over in blocks, as a file is, so the meter never holds a copy of it.
    constexpr size_t kBlockValues = size_t{2} << 16;
    DeliveryMeter meter(buffer.sampleRate, fullScale);
    const std::span<const double> samples(buffer.samples);
    for (size_t at = 0; at < samples.size(); at += kBlockValues)
    {
        meter.Add(samples.subspan(at, std::min(kBlockValues, samples.size() - at)));
    }
    return meter.Finish();
}
