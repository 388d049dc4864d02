/*
 * Measures the delivery levels of an exported audio file a block at a time, passing progress as a
 * share from 0 to 1. For PCM it turns the source buffer into the writer's codes and scales them
 * back, so the meter sees what a reader would get without reading the disk. For a lossy file it
 * decodes block by block and creates the meter with the first block, once the decoder's rate is
 * known. Both paths feed a DeliveryMeter through Add and end with Finish.
 */
#include "app/written_file_check.h"

#include "engine/io/audio_file_reader.h"
#include "engine/io/pcm_sample.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

namespace
{

// About a second and a half of audio between progress reports.
constexpr size_t kReportFrames = size_t{1} << 16;

// The share of frames done, capped at 1. Zero expected frames counts as finished.
double Share(size_t done, size_t frames)
{
    return frames == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / frames);
}

} // namespace

DeliveryLevels MeasurePcmAsWritten(const AudioBuffer& written, double pcmFullScale,
                                   const CheckProgress& progress)
{
    const size_t frames = written.FrameCount();
    DeliveryMeter meter(written.sampleRate, PcmFullScale(pcmFullScale));
    std::vector<double> codes;
    for (size_t first = 0; first < frames; first += kReportFrames)
    {
        // The last block may be short: 100000 frames give blocks of 65536 and 34464.
        const size_t count = std::min(kReportFrames, frames - first);
        // Samples are interleaved stereo, two per frame, so a frame's offset is doubled.
        const double* source = written.samples.data() + 2 * first;
        codes.resize(2 * count);
        // What a reader gives back of each code the writer made.
        std::transform(source, source + 2 * count, codes.begin(),
                       [pcmFullScale](double x)
                       { return QuantizePcm(x, pcmFullScale) / pcmFullScale; });
        meter.Add(codes);
        progress(Share(first + count, frames));
    }
    return meter.Finish();
}

DeliveryLevels MeasureDecodedFile(const std::wstring& path, size_t expectedFrames,
                                  const CheckProgress& progress)
{
    // The rate is the decoder's: it is known with the first block.
    std::unique_ptr<DeliveryMeter> meter;
    size_t decoded = 0;
    size_t reported = 0;
    DecodeAudioFileInBlocks(path,
                            [&](int sampleRate, std::span<const double> stereo)
                            {
                                if (meter == nullptr)
                                {
                                    meter = std::make_unique<DeliveryMeter>(sampleRate,
                                                                            kDecodedFullScale);
                                }
                                meter->Add(stereo);
                                decoded += stereo.size() / 2;
                                // Progress is reported at most once per kReportFrames decoded
                                // frames. Share caps it at 1 when the file decodes to more frames
                                // than expected.
                                if (decoded >= reported + kReportFrames)
                                {
                                    reported = decoded;
                                    progress(Share(decoded, expectedFrames));
                                }
                            });
    // A file that yields no block leaves the meter unmade and gives default levels.
    return meter != nullptr ? meter->Finish() : DeliveryLevels{};
}
