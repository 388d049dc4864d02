#include "engine/io/audio_file_reader.h"

#include "tests/support/signals.h"
#include "tests/support/sndfile_ogg.h"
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
    const std::string bytes = SndfileOggBytes(
        dir / "tone.opus.ogg",
        StereoSine(kOpusToneHz, kOpusRateHz, kOpusToneSeconds, kOpusToneAmplitude), SF_FORMAT_OPUS);
    EXPECT_FALSE(bytes.empty()) << sf_strerror(nullptr);
    return bytes;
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

// Opus codes at 48 kHz whatever its source was, and is read at 48 kHz with all
// of its band, as its reference reader reads it: a header that states no source
// rate (0, which the format allows), one outside the supported range or a lower
// one, not at 8 kHz with all above 4 kHz gone, nor at the rate it states.
TEST(SndfileStreamSetup, AStreamStatingNoOrAnAbsurdSourceRateIsReadAt48kHzWithItsFullBand)
{
    TempDir dir;
    const std::string plain = EncodedOpusTone(dir);
    ASSERT_FALSE(plain.empty());
    // A third stream cut within its headers: the reference reader refuses such
    // a chain, and libsndfile reads it.
    const std::string cutInHeaders = plain.substr(0, plain.find("OggS", 4) + 10);
    for (const uint32_t statedHz : {0u, 1u, 999u, 4000000000u, 44100u, 16000u})
    {
        SCOPED_TRACE("stated " + std::to_string(statedHz) + " Hz");
        const auto path = dir / "stated.ogg";
        const std::string stated = WithStatedOggRate(plain, statedHz);
        // Alone, and as the second stream of a chain after a plain one (a
        // chain whose rate changes is refused).
        for (const std::string& file : {stated, plain + stated, plain + stated + cutInHeaders})
        {
            WriteFileBytes(path, file);
            const size_t streams = file.size() / plain.size();
            for (const AudioBuffer& track : {ReadAudioFile(path.wstring()), ReadInBlocks(path)})
            {
                ASSERT_EQ(track.sampleRate, kOpusRateHz);
                EXPECT_NEAR(static_cast<double>(track.FrameCount()),
                            streams * kOpusToneSeconds * kOpusRateHz, 0.01 * kOpusRateHz);
                EXPECT_NEAR(ToneAmplitude(track), kOpusToneAmplitude, 0.1);
            }
        }
    }
}
