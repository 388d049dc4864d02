#include "engine/io/audio_file_reader.h"

#include "tests/support/signals.h"
#include "tests/support/stated_rate.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_level.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace
{

constexpr int kOpusRateHz = 48000;
constexpr double kOpusToneHz = 10000.0;
constexpr double kOpusToneAmplitude = 0.5;
constexpr double kOpusToneSeconds = 1.0;

// A 10 kHz tone as libsndfile writes Opus, which states the rate it was
// given as the source's.
std::string EncodedOpusTone(const TempDir& dir)
{
    const AudioBuffer tone =
        StereoSine(kOpusToneHz, kOpusRateHz, kOpusToneSeconds, kOpusToneAmplitude);
    SF_INFO info{};
    info.samplerate = kOpusRateHz;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    const auto path = dir / "tone.opus.ogg";
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr)
    {
        return {};
    }
    sf_writef_double(file, tone.samples.data(), static_cast<sf_count_t>(tone.FrameCount()));
    sf_close(file);
    return ReadFileBytes(path);
}

// The tone's level in the left channel, past the decoder's start.
double ToneAmplitude(const AudioBuffer& track)
{
    return GoertzelAmplitude(track.samples, kOpusToneHz, track.sampleRate, 2 * 4800, 2);
}

AudioBuffer ReadInBlocks(const std::filesystem::path& path)
{
    AudioBuffer track;
    DecodeAudioFileInBlocks(path.wstring(),
                            [&](int sampleRate, std::span<const double> stereo)
                            {
                                track.sampleRate = sampleRate;
                                track.samples.insert(track.samples.end(), stereo.begin(),
                                                     stereo.end());
                            });
    return track;
}

} // namespace

// Opus codes at 48 kHz whatever its source was. A header that states no source
// rate (0, which the format allows) or one outside the supported range is read
// at 48 kHz with all of its band, as a plain one is, not at 8 kHz with all
// above 4 kHz gone; a valid stated rate still chooses the rate it decodes at.
TEST(SndfileStreamSetup, AStreamStatingNoOrAnAbsurdSourceRateIsReadAt48kHzWithItsFullBand)
{
    struct Case
    {
        uint32_t statedHz;
        int readHz;
    };
    const Case cases[] = {
        {0, kOpusRateHz},           {1, kOpusRateHz},     {999, kOpusRateHz},
        {4000000000u, kOpusRateHz}, {44100, kOpusRateHz}, {16000, 16000},
    };
    TempDir dir;
    const std::string plain = EncodedOpusTone(dir);
    ASSERT_FALSE(plain.empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE("stated " + std::to_string(c.statedHz) + " Hz");
        const auto path = dir / "stated.ogg";
        const std::string stated = WithStatedOggRate(plain, c.statedHz);
        // Alone, and as the second stream of a chain after a plain one (a
        // chain whose rate changes is refused).
        for (const std::string& file : {stated, plain + stated})
        {
            if (file.size() > stated.size() && c.readHz != kOpusRateHz)
            {
                continue;
            }
            WriteFileBytes(path, file);
            const size_t streams = file.size() / plain.size();
            for (const AudioBuffer& track : {ReadAudioFile(path.wstring()), ReadInBlocks(path)})
            {
                ASSERT_EQ(track.sampleRate, c.readHz);
                EXPECT_NEAR(static_cast<double>(track.FrameCount()),
                            streams * kOpusToneSeconds * c.readHz, 0.01 * c.readHz);
                if (c.readHz == kOpusRateHz)
                {
                    EXPECT_NEAR(ToneAmplitude(track), kOpusToneAmplitude, 0.1);
                }
            }
        }
    }
}
