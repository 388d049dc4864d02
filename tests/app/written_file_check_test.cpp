// The check of an exported file, made a block at a time: the figures of the
// file read back whole and measured at once, for every format the export
// writes, from a track longer than the check's blocks.

#include "app/written_file_check.h"

#include "base/unicode_text.h"
#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "tests/support/signals.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Loud noise pushed into the rails, so that every format has overs and
// samples at its extremes to count, and a true peak between samples.
AudioBuffer HotNoise()
{
    AudioBuffer noise = StereoPinkNoise(48000, 6.0, 0.35, 29);
    for (double& x : noise.samples)
    {
        x = std::clamp(x * 2.5, -1.05, 1.05);
    }
    return noise;
}

TEST(WrittenFileCheck, ReadsTheFiguresOfTheWholeFileReadBack)
{
    const AudioBuffer track = HotNoise();
    const TempDir dir;
    struct Case
    {
        const char* name;
        int format;
        int bitDepth;
    };
    const Case cases[] = {
        {"w16.wav", 0, 16},  {"w24.wav", 0, 24}, {"f16.flac", 1, 16},
        {"f24.flac", 1, 24}, {"o.ogg", 2, 24},   {"m.mp3", 3, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring path = FsPathToWide(dir / c.name);
        AudioWriteOptions options;
        options.format = c.format;
        options.bitDepth = c.bitDepth;
        WriteAudioFile(path, track, options);

        const double pcmFullScale = WrittenPcmFullScale(path, options);
        EXPECT_EQ(pcmFullScale > 0.0, c.format <= 1) << "lossless is PCM, lossy is not";
        std::vector<double> shares;
        const auto progress = [&shares](double share) { shares.push_back(share); };
        const DeliveryLevels blocks = pcmFullScale > 0.0
                                          ? MeasurePcmAsWritten(track, pcmFullScale, progress)
                                          : MeasureDecodedFile(path, track.FrameCount(), progress);
        const DeliveryLevels whole = MeasureDeliveryLevels(
            ReadAudioFile(path),
            pcmFullScale > 0.0 ? PcmFullScale(pcmFullScale) : kDecodedFullScale);

        ASSERT_TRUE(blocks.hasIntegratedLufs);
        EXPECT_NEAR(blocks.integratedLufs, whole.integratedLufs, 0.01);
        EXPECT_NEAR(blocks.truePeakDbtp, whole.truePeakDbtp, 0.01);
        EXPECT_EQ(blocks.fullScaleSamples, whole.fullScaleSamples);
        EXPECT_GT(blocks.fullScaleSamples, 0u) << "the fixture should reach the extremes";
        ASSERT_GE(shares.size(), 2u) << "the check reports as it goes";
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_LE(shares.back(), 1.0);
    }
}

// An MP3 that changes its rate part-way is measured at its first rate all
// through, as the track read whole is: no part is read at another speed.
TEST(WrittenFileCheck, AnMp3ThatChangesItsRateIsMeasuredAtOneRate)
{
    const TempDir dir;
    std::string joined;
    for (const int rate : {44100, 22050})
    {
        const std::wstring part = FsPathToWide(dir / "part.mp3");
        WriteAudioFile(part, StereoPinkNoise(rate, 3.0, 0.2, 7), {});
        joined += ReadFileBytes(dir / "part.mp3");
    }
    const std::wstring path = FsPathToWide(dir / "joined.mp3");
    WriteFileBytes(dir / "joined.mp3", joined);

    const AudioBuffer whole = ReadAudioFile(path);
    ASSERT_EQ(whole.sampleRate, 44100);
    const DeliveryLevels blocks = MeasureDecodedFile(path, whole.FrameCount(), [](double) {});
    const DeliveryLevels wholeLevels = MeasureDeliveryLevels(whole, kDecodedFullScale);
    ASSERT_TRUE(blocks.hasIntegratedLufs);
    EXPECT_NEAR(blocks.integratedLufs, wholeLevels.integratedLufs, 0.01);
    EXPECT_NEAR(blocks.truePeakDbtp, wholeLevels.truePeakDbtp, 0.01);
}

// A Cancel is a throw from the progress: it ends the measurement at once.
TEST(WrittenFileCheck, StopsAtTheFirstReportThatThrows)
{
    const AudioBuffer track = HotNoise();
    const TempDir dir;
    const std::wstring path = FsPathToWide(dir / "m.mp3");
    AudioWriteOptions options;
    options.format = 3;
    WriteAudioFile(path, track, options);
    for (const bool decoded : {false, true})
    {
        int reports = 0;
        const auto cancel = [&reports](double)
        {
            ++reports;
            throw std::runtime_error("Processing cancelled");
        };
        EXPECT_THROW(decoded ? MeasureDecodedFile(path, track.FrameCount(), cancel)
                             : MeasurePcmAsWritten(track, 32768.0, cancel),
                     std::runtime_error);
        EXPECT_EQ(reports, 1);
    }
}

} // namespace
