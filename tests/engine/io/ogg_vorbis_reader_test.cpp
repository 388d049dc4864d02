#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "engine/io/short_source.h"

#include "tests/support/signals.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <opusfile.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kOggGranuleOffset = 6;
constexpr unsigned char kOggEndOfStream = 0x04;

// Every page of an Ogg file as its bytes, in file order.
std::vector<std::string> SplitOggPages(const std::string& file)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    std::vector<std::string> pages;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        pages.emplace_back(reinterpret_cast<const char*>(page.header), page.header_len);
        pages.back().append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
    ogg_sync_clear(&sync);
    return pages;
}

// Granule positions are little-endian, as the host is.
int64_t PageGranule(const void* header)
{
    int64_t granule = 0;
    std::memcpy(&granule, static_cast<const char*>(header) + kOggGranuleOffset, sizeof(granule));
    return granule;
}

void SetPageGranule(unsigned char* header, int64_t granule)
{
    std::memcpy(header + kOggGranuleOffset, &granule, sizeof(granule));
}

// Joins the pages again after edit(page header, page index) changed them,
// with each page's checksum made right for its new header.
std::string JoinOggPages(std::vector<std::string> pages,
                         const std::function<void(unsigned char*, size_t)>& edit)
{
    std::string file;
    for (size_t i = 0; i < pages.size(); ++i)
    {
        auto* bytes = reinterpret_cast<unsigned char*>(pages[i].data());
        edit(bytes, i);
        const long headerBytes = 27 + bytes[26];
        ogg_page page{bytes, headerBytes, bytes + headerBytes,
                      static_cast<long>(pages[i].size()) - headerBytes};
        ogg_page_checksum_set(&page);
        file += pages[i];
    }
    return file;
}

// The file of all pages but one.
std::string WithoutPage(const std::vector<std::string>& pages, size_t dropped)
{
    std::string file;
    for (size_t i = 0; i < pages.size(); ++i)
    {
        file += i == dropped ? "" : pages[i];
    }
    return file;
}

// The frames libvorbisfile, the format's reference decoder, gives for a file.
int64_t ReferenceFrameCount(const std::filesystem::path& path)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
    {
        ADD_FAILURE() << "the reference decoder cannot open " << path;
        return -1;
    }
    int64_t frames = 0;
    float** channels = nullptr;
    int link = 0;
    for (long got; (got = ov_read_float(&file, &channels, 4096, &link)) != 0;)
    {
        EXPECT_GT(got, 0) << "the reference decoder finds the stream damaged";
        frames += std::max(got, 0L);
    }
    ov_clear(&file);
    return frames;
}

// The frames opusfile, the Opus format's reference decoder, gives for a file.
int64_t ReferenceOpusFrameCount(const std::filesystem::path& path)
{
    int error = 0;
    OggOpusFile* file = op_open_file(path.c_str(), &error);
    if (file == nullptr)
    {
        ADD_FAILURE() << "the reference decoder cannot open " << path << ": " << error;
        return -1;
    }
    int64_t frames = 0;
    std::vector<float> pcm(2 * 5760);
    for (int got;
         (got = op_read_float_stereo(file, pcm.data(), static_cast<int>(pcm.size()))) != 0;)
    {
        EXPECT_GT(got, 0) << "the reference decoder finds the stream damaged";
        if (got < 0)
        {
            break;
        }
        frames += got;
    }
    op_free(file);
    return frames;
}

// Our writer makes Vorbis only; libsndfile writes the Opus fixtures.
std::string EncodedOpusNoise(const TempDir& dir, double seconds)
{
    const AudioBuffer noise = StereoNoise(48000, seconds, 0.5, 7);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    SNDFILE* file = sf_open((dir / "noise.opus.ogg").c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr)
    {
        return {};
    }
    sf_writef_double(file, noise.samples.data(), static_cast<sf_count_t>(noise.FrameCount()));
    sf_close(file);
    return ReadFileBytes(dir / "noise.opus.ogg");
}

// Noise, so that the stream spans a good many pages.
std::string EncodedNoise(const TempDir& dir, double seconds)
{
    WriteAudioFile((dir / "noise.ogg").wstring(), StereoNoise(44100, seconds, 0.5, 7), {});
    return ReadFileBytes(dir / "noise.ogg");
}

} // namespace

// An encoder that trims the start of a stream may leave the first audio page
// a granule position below zero (-104 in files met in the wild), the pages
// after it counting from there. The stream is as long as the format's
// reference decoder makes it.
TEST(OggVorbisReader, AFirstAudioPageBelowZeroIsReadWhole)
{
    TempDir dir;
    const std::vector<std::string> pages = SplitOggPages(EncodedNoise(dir, 2.0));
    // The identification page and the comment and setup page come first.
    ASSERT_GT(pages.size(), 4u);
    ASSERT_EQ(PageGranule(pages[1].data()), 0);
    const int64_t shift = PageGranule(pages[2].data()) + 104;
    WriteFileBytes(dir / "trimmed.ogg",
                   JoinOggPages(pages,
                                [&](unsigned char* header, size_t index)
                                {
                                    if (index >= 2)
                                    {
                                        SetPageGranule(header, PageGranule(header) - shift);
                                    }
                                }));

    const AudioBuffer track = ReadAudioFile((dir / "trimmed.ogg").wstring());
    EXPECT_EQ(static_cast<int64_t>(track.FrameCount()), ReferenceFrameCount(dir / "trimmed.ogg"));
}

// Some editors flag several pages at the end of a stream as its last one. The
// stream goes on to the last page of its serial number, as other players read it.
TEST(OggVorbisReader, EndOfStreamFlagsBeforeTheLastPageDoNotCutTheTrack)
{
    TempDir dir;
    const std::vector<std::string> pages = SplitOggPages(EncodedNoise(dir, 2.0));
    ASSERT_GT(pages.size(), 5u);
    WriteFileBytes(dir / "flagged.ogg", JoinOggPages(pages,
                                                     [&](unsigned char* header, size_t index)
                                                     {
                                                         if (index + 3 >= pages.size())
                                                         {
                                                             header[5] |= kOggEndOfStream;
                                                         }
                                                     }));

    const AudioBuffer track = ReadAudioFile((dir / "flagged.ogg").wstring());
    EXPECT_EQ(track.FrameCount(), 2u * 44100u);
    EXPECT_EQ(static_cast<int64_t>(track.FrameCount()), ReferenceFrameCount(dir / "flagged.ogg"));
    // The noise runs to the end: the last pages were decoded, not padded.
    double tailPeak = 0.0;
    for (size_t i = track.samples.size() - 2 * 4410; i < track.samples.size(); ++i)
    {
        tailPeak = std::max(tailPeak, std::abs(track.samples[i]));
    }
    EXPECT_GT(tailPeak, 0.25);
}

// A stream with audio missing in its middle is damaged, whether whole pages
// went missing or bytes did, leaving a page the walk over the file cannot step past.
TEST(OggVorbisReader, AStreamWithAGapIsRefused)
{
    TempDir dir;
    const std::string whole = EncodedNoise(dir, 2.0);
    const std::vector<std::string> pages = SplitOggPages(whole);
    ASSERT_GT(pages.size(), 6u);
    const std::string droppedPage = WithoutPage(pages, pages.size() / 2);
    const size_t middle = whole.size() / 2;
    const std::string lostBytes =
        whole.substr(0, middle) + whole.substr(whole.find("OggS", middle + 4000));
    for (const auto& [name, bytes] :
         {std::pair{"dropped-page.ogg", droppedPage}, std::pair{"lost-bytes.ogg", lostBytes}})
    {
        WriteFileBytes(dir / name, bytes);
        try
        {
            const AudioBuffer track = ReadAudioFile((dir / name).wstring());
            ADD_FAILURE() << name << " read as " << track.FrameCount() << " frames";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "Failed to read OGG file '" + std::string(name) +
                          "': the decoder stopped before reading the full stream");
        }
    }
}

// A file cut short (a download that stopped, a copy to a full disk) decodes
// without an error as far as it goes, and Ogg states no length to fall short
// of; but every whole stream flags its last page as its end, and a cut one
// lacks the flag. The track is what the reference decoders read, and the
// reader says it is cut.
TEST(OggReader, ACutVorbisOrOpusIsReadAsFarAsItGoesAndSaidToBeCut)
{
    TempDir dir;
    struct Codec
    {
        const char* name;
        std::string whole;
        int64_t (*reference)(const std::filesystem::path&);
    };
    const Codec codecs[] = {{"vorbis", EncodedNoise(dir, 6.0), &ReferenceFrameCount},
                            {"opus", EncodedOpusNoise(dir, 6.0), &ReferenceOpusFrameCount}};
    for (const Codec& codec : codecs)
    {
        ASSERT_FALSE(codec.whole.empty());
        const auto whole = dir / (std::string(codec.name) + "-whole.ogg");
        WriteFileBytes(whole, codec.whole);
        const AudioBuffer complete = ReadAudioFile(whole.wstring());
        EXPECT_EQ(static_cast<int64_t>(complete.FrameCount()), codec.reference(whole))
            << codec.name;
        EXPECT_FALSE(complete.sourceLength.IsShort()) << codec.name;
        EXPECT_EQ(ShortSourceImportText(complete), "") << codec.name;

        for (const int percent : {25, 50, 97})
        {
            const auto cut =
                dir / (std::string(codec.name) + "-" + std::to_string(percent) + ".ogg");
            WriteFileBytes(cut, codec.whole.substr(0, codec.whole.size() * percent / 100));
            const AudioBuffer track = ReadAudioFile(cut.wstring());
            const std::string where =
                std::string(codec.name) + " cut at " + std::to_string(percent) + " %";
            EXPECT_EQ(static_cast<int64_t>(track.FrameCount()), codec.reference(cut)) << where;
            EXPECT_LT(track.FrameCount(), complete.FrameCount()) << where;
            EXPECT_TRUE(track.sourceLength.IsShort()) << where;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f",
                          double(track.FrameCount()) / track.sampleRate);
            EXPECT_EQ(ShortSourceImportText(track),
                      "The file ended before its stream's end: read " + std::string(seconds) +
                          " s; the file does not state how long the track was.")
                << where;
        }
    }
}

// Taggers append an ID3v1 tag (128 bytes from "TAG") after the last page. A
// stream whose last page is flagged as its end is whole whatever follows it;
// a cut one stays cut with a tag after it.
TEST(OggVorbisReader, ATagAfterTheLastPageLeavesTheStreamWhole)
{
    TempDir dir;
    const std::string whole = EncodedNoise(dir, 10.0);
    std::string tag = "TAG" + std::string("Title");
    tag.resize(128, '\0');
    const struct
    {
        const char* name;
        std::string bytes;
        bool cut;
    } cases[] = {{"tagged.ogg", whole + tag, false},
                 {"cut-tagged.ogg", whole.substr(0, whole.size() / 2) + tag, true}};
    for (const auto& file : cases)
    {
        WriteFileBytes(dir / file.name, file.bytes);
        const AudioBuffer track = ReadAudioFile((dir / file.name).wstring());
        EXPECT_EQ(static_cast<int64_t>(track.FrameCount()), ReferenceFrameCount(dir / file.name))
            << file.name;
        EXPECT_EQ(track.sourceLength.IsShort(), file.cut) << file.name;
        if (!file.cut)
        {
            EXPECT_EQ(track.FrameCount(), 10u * 44100u);
            EXPECT_EQ(ShortSourceImportText(track), "");
        }
    }
}

// An Opus stream's last granule position may state a few samples more than its
// packets hold (10 in files met in the wild). The reference decoder plays the
// samples the packets hold, and so does the reader; a page missing from the
// middle is still damage. The encoder pads the last packet, which holds up to
// 20 ms (960 samples) more than the stream's length: the position is moved
// past that padding.
TEST(OggReader, AnOpusStreamWhoseEndStatesAFewSamplesTooManyIsReadWhole)
{
    TempDir dir;
    const std::vector<std::string> pages = SplitOggPages(EncodedOpusNoise(dir, 3.0));
    ASSERT_GT(pages.size(), 6u);
    WriteFileBytes(dir / "over.ogg", JoinOggPages(pages,
                                                  [&](unsigned char* header, size_t index)
                                                  {
                                                      if (index + 1 == pages.size())
                                                      {
                                                          SetPageGranule(header,
                                                                         PageGranule(header) + 970);
                                                      }
                                                  }));
    const AudioBuffer track = ReadAudioFile((dir / "over.ogg").wstring());
    EXPECT_EQ(static_cast<int64_t>(track.FrameCount()), ReferenceOpusFrameCount(dir / "over.ogg"));
    EXPECT_GE(track.FrameCount(), 3u * 48000u);
    EXPECT_LT(track.FrameCount(), 3u * 48000u + 960u);
    EXPECT_FALSE(track.sourceLength.IsShort());

    WriteFileBytes(dir / "gap.ogg", WithoutPage(pages, pages.size() / 2));
    EXPECT_THROW(ReadAudioFile((dir / "gap.ogg").wstring()), std::runtime_error);
}
