#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "engine/io/ogg_decode_counts.h"
#include "engine/io/ogg_links.h"
#include "engine/io/short_source.h"

#include "tests/support/id3v2_header.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/signals.h"
#include "tests/support/sndfile_ogg.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <opusfile.h>
#include <sndfile.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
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
        edit(reinterpret_cast<unsigned char*>(pages[i].data()), i);
        SetPageChecksum(pages[i], 0);
        file += pages[i];
    }
    return file;
}

// The track a row's file reads as; none where it is refused, the row failed
// with the refusal's text.
std::optional<AudioBuffer> ReadOrFailRow(const std::filesystem::path& path)
{
    try
    {
        return ReadAudioFile(path.wstring());
    }
    catch (const std::runtime_error& error)
    {
        ADD_FAILURE() << path.filename().string() << " refused: " << error.what();
        return std::nullopt;
    }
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

// The frames libvorbisfile gives for a file read as a stream, as a player
// reads a stream recording: link by link, up to where it finds no more audio
// it can read, a link whose headers are cut included. (Read as a file it
// looks for every link's headers at the start, and gives up on a file whose
// last link lacks them.)
int64_t ReferenceStreamedFrameCount(const std::filesystem::path& path)
{
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    OggVorbis_File file;
    if (stream == nullptr ||
        ov_open_callbacks(stream, &file, nullptr, 0, OV_CALLBACKS_STREAMONLY) != 0)
    {
        ADD_FAILURE() << "the reference decoder cannot open " << path;
        if (stream != nullptr)
        {
            std::fclose(stream);
        }
        return -1;
    }
    int64_t frames = 0;
    float** channels = nullptr;
    int link = 0;
    for (long got; (got = ov_read_float(&file, &channels, 4096, &link)) != 0;)
    {
        // Each link's pages begin a sequence of their own: the reader reports
        // a hole where one stream gives way to the next.
        if (got == OV_HOLE)
        {
            continue;
        }
        if (got < 0)
        {
            break;
        }
        frames += got;
    }
    ov_clear(&file); // closes the stream
    return frames;
}

// One whole Vorbis stream as libvorbis writes it: `frames` stereo frames of a
// tone, the stream's serial number, and a title in its comment header. Some
// encoders give the setup header a page of its own, after the comment's.
std::string VorbisStream(long frames, int serial, const std::string& title,
                         bool setupPageOfItsOwn = false)
{
    constexpr int kRate = 44100;
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, 2, kRate, 0.3f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string bytes;
    ogg_page page;
    const auto append = [&]
    {
        bytes.append(reinterpret_cast<const char*>(page.header), page.header_len);
        bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet headers[3];
    vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    for (ogg_packet& header : headers)
    {
        ogg_stream_packetin(&stream, &header);
        // Audio starts on a page of its own, as every encoder writes it.
        if (setupPageOfItsOwn || &header == &headers[2])
        {
            while (ogg_stream_flush(&stream, &page) != 0)
            {
                append();
            }
        }
    }
    constexpr long kBlock = 1024;
    long written = 0;
    for (bool ended = false; !ended;)
    {
        const long count = std::min(kBlock, frames - written);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
            {
                buffer[0][i] = 0.4f * std::sin(0.0627f * static_cast<float>(written + i));
                buffer[1][i] = -buffer[0][i];
            }
            written += count;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(std::max(count, 0L)));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    append();
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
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

// The stereo samples opusfile gives for a file, read on past holes as its
// documentation says, to the first other error it reports. A file it does not
// open as a file fails the test, unless `mayRefuse`: then it is read as a
// stream, and gives nothing where it is not read either.
std::vector<float> ReferenceOpusSamples(const std::filesystem::path& path, bool mayRefuse = false)
{
    int error = 0;
    OggOpusFile* file = op_open_file(path.c_str(), &error);
    if (file == nullptr && mayRefuse)
    {
        // What it reads of the file as a stream, as a player does.
        OpusFileCallbacks callbacks{};
        void* stream = op_fopen(&callbacks, path.c_str(), "rb");
        callbacks.seek = nullptr;
        callbacks.tell = nullptr;
        file =
            stream != nullptr ? op_open_callbacks(stream, &callbacks, nullptr, 0, &error) : nullptr;
        if (file == nullptr && stream != nullptr)
        {
            callbacks.close(stream);
        }
    }
    if (file == nullptr)
    {
        EXPECT_TRUE(mayRefuse) << "the reference decoder cannot open " << path << ": " << error;
        return {};
    }
    std::vector<float> samples;
    std::vector<float> pcm(2 * 5760);
    for (int got;
         (got = op_read_float_stereo(file, pcm.data(), static_cast<int>(pcm.size()))) > 0 ||
         got == OP_HOLE;)
    {
        samples.insert(samples.end(), pcm.begin(), pcm.begin() + 2 * std::max(got, 0));
    }
    op_free(file);
    return samples;
}

// The stereo samples opusfile gives for each stream decoded alone, as a file
// of its own, one after another (none for a stream it refuses).
std::vector<double> ReferenceOpusSamplesAlone(const TempDir& dir,
                                              const std::vector<std::string>& streams)
{
    std::vector<double> samples;
    for (size_t i = 0; i < streams.size(); ++i)
    {
        const auto path = dir / ("alone-" + std::to_string(i) + ".ogg");
        WriteFileBytes(path, streams[i]);
        const std::vector<float> alone = ReferenceOpusSamples(path, true);
        samples.insert(samples.end(), alone.begin(), alone.end());
    }
    return samples;
}

// The frames an Opus packet holds at 48 kHz, by its table-of-contents byte:
// the frame size its configuration names times its frame count.
int OpusPacketFrames(const unsigned char* packet, size_t bytes)
{
    const int config = packet[0] >> 3;
    static constexpr int kSilk[] = {480, 960, 1920, 2880};
    static constexpr int kHybrid[] = {480, 960};
    static constexpr int kCelt[] = {120, 240, 480, 960};
    const int frameSize = config < 12   ? kSilk[config % 4]
                          : config < 16 ? kHybrid[config % 2]
                                        : kCelt[config % 4];
    const int code = packet[0] & 0x3;
    const int frames = code == 0 ? 1 : code < 3 ? 2 : bytes > 1 ? packet[1] & 0x3F : 0;
    return frameSize * frames;
}

// The Opus stream with its last page split in two: the packets before its
// last on a page of their own, its last packet alone on the end page, as some
// muxers write it (an end page of a few milliseconds).
std::string WithEndPageOfOnePacket(const std::string& stream)
{
    std::vector<std::string> pages = SplitOggPages(stream);
    const std::string last = pages.back();
    const auto* bytes = reinterpret_cast<const unsigned char*>(last.data());
    const size_t segments = bytes[26];
    const size_t headerBytes = 27 + segments;
    // Where the last packet's lacing values and bytes start.
    size_t lastSegment = 0;
    size_t lastByte = headerBytes;
    size_t at = headerBytes;
    for (size_t i = 0; i + 1 < segments; ++i)
    {
        at += bytes[27 + i];
        if (bytes[27 + i] < 255)
        {
            lastSegment = i + 1;
            lastByte = at;
        }
    }
    EXPECT_GT(lastSegment, 0u) << "the last page holds one packet";
    const int64_t end = PageGranule(bytes);
    const int lastFrames = OpusPacketFrames(bytes + lastByte, last.size() - lastByte);
    const auto page = [&](size_t fromSegment, size_t toSegment, size_t fromByte, size_t toByte,
                          unsigned char flags, int64_t granule, uint32_t sequence)
    {
        std::string out = last.substr(0, 27);
        auto* header = reinterpret_cast<unsigned char*>(out.data());
        header[5] = flags;
        SetPageGranule(header, granule);
        std::memcpy(header + 18, &sequence, sizeof(sequence));
        out[26] = static_cast<char>(toSegment - fromSegment);
        out += last.substr(27 + fromSegment, toSegment - fromSegment);
        out += last.substr(fromByte, toByte - fromByte);
        return out;
    };
    uint32_t sequence = 0;
    std::memcpy(&sequence, bytes + 18, sizeof(sequence));
    pages.back() =
        page(0, lastSegment, headerBytes, lastByte,
             static_cast<unsigned char>(bytes[5] & ~kOggEndOfStream), end - lastFrames, sequence);
    pages.push_back(
        page(lastSegment, segments, lastByte, last.size(), kOggEndOfStream, end, sequence + 1));
    return JoinOggPages(pages, [](unsigned char*, size_t) {});
}

// A noise stream of its own, libsndfile's Vorbis at 44.1 kHz or Opus at
// 48 kHz, told apart from the others by its seed.
std::string NoiseStream(const TempDir& dir, double seconds, unsigned seed, bool opus = false)
{
    const std::string bytes =
        SndfileOggBytes(dir / "stream.ogg", StereoNoise(opus ? 48000 : 44100, seconds, 0.5, seed),
                        opus ? SF_FORMAT_OPUS : SF_FORMAT_VORBIS);
    EXPECT_FALSE(bytes.empty()) << sf_strerror(nullptr);
    return bytes;
}

// A noise stream and the frames it holds.
struct Stream
{
    std::string bytes;
    int64_t frames;
};

// Three noise streams of 3, 4 and 3 s, of seeds `firstSeed` on.
std::vector<Stream> ThreeNoiseStreams(const TempDir& dir, unsigned firstSeed, bool opus = false)
{
    const int64_t rate = opus ? 48000 : 44100;
    return {{NoiseStream(dir, 3.0, firstSeed, opus), 3 * rate},
            {NoiseStream(dir, 4.0, firstSeed + 1, opus), 4 * rate},
            {NoiseStream(dir, 3.0, firstSeed + 2, opus), 3 * rate}};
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
                            {"opus", NoiseStream(dir, 6.0, 7, true), &ReferenceOpusFrameCount}};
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

// A stream recording that stopped just after a track change holds one whole
// stream and the start of the next, perhaps cut within its headers or before
// its first audio page is whole. Every whole stream is the track, and the
// file is said to be cut, as a cut single stream is; a whole chain, tagged
// or not, is not. A dropout at a track change cuts a stream in the middle of
// the chain: the streams after it are kept, and the file is said to be
// damaged where audio is missing, by as much as the cut stream's last page
// states. Bytes between whole streams (files joined with a tag) lose nothing. The counts are what
// the streams were made of, and what the reference decoder reads of the file as a stream.
TEST(OggVorbisReader, AChainCutAfterATrackChangeKeepsItsWholeStreams)
{
    TempDir dir;
    constexpr int kRate = 44100;
    constexpr long kFirstFrames = 3 * kRate;
    constexpr long kSecondFrames = 8 * kRate;
    const std::string first = VorbisStream(kFirstFrames, 1, "First");
    const std::string second = VorbisStream(kSecondFrames, 2, "Second");
    // The first's audio again, so that what follows a cut can be checked.
    const std::string third = VorbisStream(kFirstFrames, 3, "Third");
    // The identification header's page, the comment and setup headers' page,
    // then audio.
    const std::vector<size_t> page = PageOffsets(second);
    ASSERT_GT(page.size(), 6u);
    // The second stream with its setup header on a page of its own: cut after
    // the comment's page it holds two of its three headers.
    const std::string split = VorbisStream(kSecondFrames, 2, "Second", true);
    const size_t setupPage = PageOffsets(split)[2];
    // A cut in the middle of an audio page: the page before it is the last
    // the stream holds whole, and the cut one states how far it went.
    const size_t cutPage = page.size() / 2;
    const int64_t wholeUpTo = PageGranule(second.data() + page[cutPage - 1]);
    const int64_t statedUpTo = PageGranule(second.data() + page[cutPage]);
    ASSERT_GT(statedUpTo, wholeUpTo);
    const std::string secondCut = second.substr(0, (page[cutPage] + page[cutPage + 1]) / 2);
    std::string tag = "TAG" + std::string("Second");
    tag.resize(128, '\0');
    const auto secondUpTo = [&](size_t bytes) { return first + second.substr(0, bytes); };
    const auto seconds = [&](int64_t frames)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", double(frames) / kRate);
        return std::string(text);
    };
    const auto damage = [&](int64_t at, int64_t missing)
    {
        return "Part of the file is damaged at " + seconds(at) +
               " s: " + (missing > 0 ? "at least " + seconds(missing) + " s" : "some audio") +
               " could not be read.";
    };
    const long kUnknown = -1; // the reference decoder alone says
    const struct
    {
        const char* name;
        std::string bytes;
        long frames;
        bool cut;
        std::string damage = {}; // what the import says of audio missing inside
        long after = 0;          // frames of the first's audio again after the cut
        // The reference decoder stops at a stream without its setup header;
        // the reader goes on to the streams after it.
        bool referenceStops = false;
    } cases[] = {
        {"whole", first + second, kFirstFrames + kSecondFrames, false},
        {"whole-tagged", first + second + tag, kFirstFrames + kSecondFrames, false},
        {"page-header-fragment", secondUpTo(20), kFirstFrames, true},
        {"in-identification-page", secondUpTo(page[1] / 2), kFirstFrames, true},
        {"in-comment-page", secondUpTo((page[1] + page[2]) / 2), kFirstFrames, true},
        {"before-setup-page", first + split.substr(0, setupPage), kFirstFrames, true},
        {"after-headers", secondUpTo(page[2]), kFirstFrames, true},
        {"in-first-audio-page", secondUpTo((page[2] + page[3]) / 2), kFirstFrames, true},
        {"in-audio", secondUpTo(second.size() * 3 / 4), kUnknown, true},
        {"in-audio-tagged", secondUpTo(second.size() * 3 / 4) + tag, kUnknown, true},
        {"middle-in-audio-page", first + secondCut + third, 2 * kFirstFrames + wholeUpTo, false,
         damage(kFirstFrames + wholeUpTo, statedUpTo - wholeUpTo), kFirstFrames},
        {"tag-between", first + tag + third, 2 * kFirstFrames, false, "", kFirstFrames},
        // The walk looks for the next page 64 KiB at a time from the byte
        // after the last one taken: the next stream's capture pattern lies
        // across the end of the first stretch.
        {"bytes-between-across-scan-edge", first + std::string(65535, '\0') + third,
         2 * kFirstFrames, false, "", kFirstFrames},
        {"middle-before-setup-page", first + split.substr(0, setupPage) + third, 2 * kFirstFrames,
         false, damage(kFirstFrames, 0), kFirstFrames, true},
        // The cut page lacks exactly as many bytes as the next stream's first
        // page holds: its stated length would land on the next stream's
        // second page.
        {"middle-lacking-next-first-page",
         first + second.substr(0, page[cutPage + 1] - PageOffsets(third)[1]) + third,
         2 * kFirstFrames + wholeUpTo, false,
         damage(kFirstFrames + wholeUpTo, statedUpTo - wholeUpTo), kFirstFrames},
        // Its beginning page alone is no stream multiplexed with the next.
        {"middle-after-first-page", first + second.substr(0, page[1]) + third, 2 * kFirstFrames,
         false, damage(kFirstFrames, 0), kFirstFrames, true},
        // Nor with the next stream under the same serial (files made by one
        // encoder, joined): a stream begins again, none is multiplexed.
        {"middle-after-first-page-same-serial",
         first + second.substr(0, page[1]) + VorbisStream(kFirstFrames, 2, "Third"),
         2 * kFirstFrames, false, damage(kFirstFrames, 0), kFirstFrames, true},
        // A stream cut within its first page (a download that stopped), the
        // next file appended: its capture pattern tells a stream was lost.
        {"middle-cut-at-10-bytes", first + second.substr(0, 10) + third, 2 * kFirstFrames, false,
         damage(kFirstFrames, 0), kFirstFrames},
        {"middle-cut-at-30-bytes", first + second.substr(0, 30) + third, 2 * kFirstFrames, false,
         damage(kFirstFrames, 0), kFirstFrames},
        {"middle-cut-at-46-bytes", first + second.substr(0, 46) + third, 2 * kFirstFrames, false,
         damage(kFirstFrames, 0), kFirstFrames},
        // Streams that are a beginning page alone, as a crafted file holds
        // them by the hundred thousand: cut, with no audio.
        {"lone-beginning-pages-between", first + LoneBeginningPages(29 * 1000) + third,
         2 * kFirstFrames, false, damage(kFirstFrames, 0), kFirstFrames},
    };
    std::vector<double> whole;
    for (const auto& file : cases)
    {
        const auto path = dir / (std::string(file.name) + ".ogg");
        WriteFileBytes(path, file.bytes);
        const std::optional<AudioBuffer> read = ReadOrFailRow(path);
        if (!read)
        {
            continue;
        }
        const AudioBuffer& track = *read;
        const auto frames = static_cast<int64_t>(track.FrameCount());
        EXPECT_EQ(frames - (file.referenceStops ? file.after : 0),
                  ReferenceStreamedFrameCount(path))
            << file.name;
        if (file.frames != kUnknown)
        {
            EXPECT_EQ(frames, file.frames) << file.name;
        }
        else
        {
            EXPECT_GT(frames, kFirstFrames) << file.name;
            EXPECT_LT(frames, kFirstFrames + kSecondFrames) << file.name;
        }
        if (whole.empty())
        {
            whole = track.samples;
        }
        const auto after = track.samples.end() - 2 * std::min<int64_t>(file.after, frames);
        EXPECT_TRUE(std::equal(track.samples.begin(), after, whole.begin()))
            << file.name << " is not the start of the whole chain";
        EXPECT_TRUE(std::equal(after, track.samples.end(), whole.begin()))
            << file.name << " does not end in the stream after the cut";
        EXPECT_EQ(track.sourceLength.IsShort(), file.cut) << file.name;
        const std::string ended = "The file ended before its stream's end: read " +
                                  seconds(frames) +
                                  " s; the file does not state how long the track was.";
        EXPECT_EQ(ShortSourceImportText(track), file.cut ? ended : file.damage) << file.name;
    }
}

// Taggers append an ID3v1 tag (128 bytes from "TAG") after the last page. A
// stream whose last page is flagged as its end is whole whatever follows it;
// a cut one stays cut with a tag after it. Some put an ID3v2 tag before the
// first page; a file named as Ogg is read from its first whole page, past a
// tag or any other bytes, as stream readers read it. (Both were refused, in
// libsndfile's words.)
TEST(OggVorbisReader, ATagOrBytesAroundTheStreamLeaveItWhole)
{
    TempDir dir;
    const std::string whole = EncodedNoise(dir, 10.0);
    std::string tag = "TAG" + std::string("Title");
    tag.resize(128, '\0');
    // An ID3v2.4 header stating 256 bytes of frames, then a title frame that
    // holds a capture pattern, which begins no page.
    std::string id3v2 = std::string("ID3\x04\0\0\0\0\x02\0", 10) +
                        std::string("TIT2\0\0\0\x10\0\0\x03OggS in a title", 26);
    id3v2.resize(10 + 256, '\0');
    // A tag larger than the stray bytes allowed beside it (cover art, say).
    const std::string bigId3v2 = Id3v2Header(100000) + std::string(100000, '\0');
    const struct
    {
        const char* name;
        std::string bytes;
        bool cut;
    } cases[] = {{"tagged.ogg", whole + tag, false},
                 {"cut-tagged.ogg", whole.substr(0, whole.size() / 2) + tag, true},
                 {"id3v2-tagged.ogg", id3v2 + whole, false},
                 {"bytes-before.ogg", "\x01\x02junk" + whole, false},
                 // The first page's capture pattern lies across the end of
                 // the walk's first 64 KiB stretch, which starts at byte 1.
                 {"bytes-before-across-scan-edge.ogg", std::string(65535, '\x01') + whole, false},
                 {"big-id3v2-tagged.ogg", bigId3v2 + whole, false},
                 // As many stray bytes as are allowed, alone and past a tag.
                 {"most-bytes-before.ogg", std::string(65536, '\x01') + whole, false},
                 {"big-id3v2-and-most-bytes-before.ogg",
                  bigId3v2 + std::string(65536, '\x01') + whole, false}};
    // The reference decoder gives up on a file whose first page lies 64 KiB
    // in: a whole row is held to what it reads of the stream alone.
    WriteFileBytes(dir / "whole.ogg", whole);
    for (const auto& file : cases)
    {
        WriteFileBytes(dir / file.name, file.bytes);
        const AudioBuffer track = ReadAudioFile((dir / file.name).wstring());
        EXPECT_EQ(static_cast<int64_t>(track.FrameCount()),
                  ReferenceFrameCount(dir / (file.cut ? file.name : "whole.ogg")))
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
// middle is still damage, said as such. The encoder pads the last packet, which holds up to
// 20 ms (960 samples) more than the stream's length: the position is moved
// past that padding.
TEST(OggReader, AnOpusStreamWhoseEndStatesAFewSamplesTooManyIsReadWhole)
{
    TempDir dir;
    const std::vector<std::string> pages = SplitOggPages(NoiseStream(dir, 3.0, 7, true));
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
    const AudioBuffer gap = ReadAudioFile((dir / "gap.ogg").wstring());
    EXPECT_TRUE(gap.sourceLength.damaged);
    EXPECT_LT(gap.FrameCount(), track.FrameCount());
}

namespace
{

// An Opus stream whose page positions are moved by shift(page index), as some
// converters write them. The identification and comment pages come first, and
// the first audio page's position sets where the stream starts: the pages from
// the second audio page to the one before the last are moved.
std::string WithShiftedPositions(const std::vector<std::string>& pages,
                                 const std::function<int64_t(size_t)>& shift)
{
    return JoinOggPages(pages,
                        [&](unsigned char* header, size_t index)
                        {
                            if (index >= 3 && index + 1 < pages.size())
                            {
                                SetPageGranule(header, PageGranule(header) + shift(index));
                            }
                        });
}

// The place and figure of the import's damage text, -1 for a figure it does
// not state; false for another text.
bool ReadDamageText(const std::string& text, double& at, double& missing)
{
    missing = -1.0;
    int consumed = 0;
    if (std::sscanf(text.c_str(),
                    "Part of the file is damaged at %lf s: at least %lf s could not be read.%n",
                    &at, &missing, &consumed) == 2 &&
        consumed == static_cast<int>(text.size()))
    {
        return true;
    }
    missing = -1.0;
    return std::sscanf(text.c_str(),
                       "Part of the file is damaged at %lf s: some audio could not be read.%n", &at,
                       &consumed) == 1 &&
           consumed == static_cast<int>(text.size());
}

} // namespace

// Some encoders write a page's position a few samples off what its packets
// hold (a common converter does so at up to hundreds of places in a track, a
// few hundred samples off). The reference reader plays every packet through;
// libsndfile dropped a 20 ms packet at such a page (a click, said nowhere) and
// refused the file once the drops passed its end slack. A stream and a chain
// read as the reference reader reads them, sample for sample, whole and in
// blocks.
TEST(OggReader, AnOpusStreamWhosePagePositionsAreAFewSamplesOffIsReadAsItsReferenceReaderReadsIt)
{
    TempDir dir;
    const std::vector<std::string> first = SplitOggPages(NoiseStream(dir, 6.0, 8, true));
    const std::vector<std::string> second = SplitOggPages(NoiseStream(dir, 4.0, 9, true));
    ASSERT_GT(first.size(), 8u);
    ASSERT_GT(second.size(), 6u);
    const auto& shifted = WithShiftedPositions;
    const size_t middle = first.size() / 2;
    const std::string whole = JoinOggPages(first, [](unsigned char*, size_t) {});
    const struct
    {
        const char* name;
        std::string bytes;
        unsigned seconds;
        // The streams as the reference reader reads each alone, when it reads
        // the file otherwise.
        std::vector<std::string> alone = {};
    } cases[] = {
        {"one-page-late", shifted(first, [&](size_t i) { return i == middle ? 488 : 0; }), 6},
        {"one-page-early", shifted(first, [&](size_t i) { return i == middle ? -312 : 0; }), 6},
        {"every-page-late", shifted(first, [](size_t) { return 240; }), 6},
        {"pages-late-and-early",
         shifted(first, [](size_t i) { return i % 2 == 0 ? 400 : -200 * int64_t(i % 3); }), 6},
        {"chain",
         shifted(first, [](size_t i) { return i % 2 == 0 ? 300 : 0; }) +
             shifted(second, [](size_t i) { return i % 3 == 0 ? -250 : 120; }),
         10},
        // The same stream twice, under one serial number: the reference reader
        // sees a hole where the second begins, where nothing is lost; each is
        // read as it reads it alone.
        {"joined-under-one-serial", whole + whole, 12, {whole, whole}},
    };
    for (const auto& file : cases)
    {
        SCOPED_TRACE(file.name);
        const auto path = dir / (std::string(file.name) + ".ogg");
        WriteFileBytes(path, file.bytes);
        const std::vector<float> reference = ReferenceOpusSamples(path);
        const std::vector<double> expected =
            file.alone.empty() ? std::vector<double>(reference.begin(), reference.end())
                               : ReferenceOpusSamplesAlone(dir, file.alone);
        const AudioBuffer track = ReadAudioFile(path.wstring());
        std::vector<double> blocks;
        DecodeAudioFileInBlocks(path.wstring(),
                                [&](int rateHz, std::span<const double> stereo)
                                {
                                    EXPECT_EQ(rateHz, 48000);
                                    blocks.insert(blocks.end(), stereo.begin(), stereo.end());
                                });
        EXPECT_EQ(track.sampleRate, 48000);
        EXPECT_EQ(track.FrameCount(), expected.size() / 2);
        EXPECT_TRUE(track.samples == expected) << "the samples differ from the reference's";
        EXPECT_TRUE(blocks == expected) << "the blocks differ from the reference's";
        // No packet (20 ms) dropped: the reference reader trims at the end
        // what the last page's position states the packets before it overran.
        EXPECT_GT(track.FrameCount(), file.seconds * 48000u - 960u);
        EXPECT_EQ(ShortSourceImportText(track), "");
    }
}

// Each Opus stream is read as the reference reader reads it alone, and every
// loss is said where it falls. A stream whose first audio page was lost: at
// that stream's start (the reader passes over it without a word). A stream cut
// within its headers: the whole streams around it are kept, and the cut is
// said. A stream cut short, or lacking its last page or only its end page,
// before another (a download that stopped, then the next track appended): at
// its end, though its last page read states no more than was read. A stream
// whose page before its end page was lost: at the hole, not as a file cut
// short, alone or in a chain.
TEST(OggReader, AnOpusStreamLosingItsStartOrCutInItsHeadersKeepsTheRestAndSaysSo)
{
    TempDir dir;
    const std::string first = NoiseStream(dir, 4.0, 10, true);
    const std::string second = NoiseStream(dir, 4.0, 11, true);
    const std::string third = NoiseStream(dir, 4.0, 12, true);
    // The identification page, the comment page, then audio.
    const std::vector<std::string> pages = SplitOggPages(second);
    ASSERT_GT(pages.size(), 4u);
    const std::string secondCutInComment = second.substr(0, pages[0].size() + 10);
    // The lost page held a second of audio, as the stream's positions tell.
    const std::string damagedAtStart =
        "Part of the file is damaged at 0.0 s: at least 1.0 s could not be read.";
    const std::string startLostAtSecond =
        "Part of the file is damaged at 4.0 s: at least 1.0 s could not be read.";
    const std::string damagedAtSecond =
        "Part of the file is damaged at 4.0 s: some audio could not be read.";
    constexpr long kByReference = -1;
    // The frames opusfile decodes of a stream alone.
    const auto framesAlone = [&](const std::string& stream)
    { return static_cast<int64_t>(ReferenceOpusSamplesAlone(dir, {stream}).size() / 2); };
    const std::vector<std::string> firstPages = SplitOggPages(first);
    ASSERT_GT(firstPages.size(), 6u);
    const std::string firstLackingLastPage = WithoutPage(firstPages, firstPages.size() - 1);
    // Its end page alone lost: the page held one packet (20 ms).
    const std::string firstEndSplitWhole = WithEndPageOfOnePacket(first);
    const std::vector<std::string> firstEndSplit = SplitOggPages(firstEndSplitWhole);
    const std::string firstLackingEndPage = WithoutPage(firstEndSplit, firstEndSplit.size() - 1);
    // The last audio page before the end page lost: the stream is not cut,
    // and its end page states its length.
    const std::string firstLackingPageBeforeEnd = WithoutPage(firstPages, firstPages.size() - 2);
    const std::string secondLackingPageBeforeEnd = WithoutPage(pages, pages.size() - 2);
    // Where the audio before that page ends: its position less the pre-skip.
    constexpr int64_t kPreSkip = 312;
    const int64_t beforeFirstEnd = PageGranule(firstPages[firstPages.size() - 3].data()) - kPreSkip;
    const int64_t beforeSecondEnd = PageGranule(pages[pages.size() - 3].data()) - kPreSkip;
    const std::string firstCut[] = {first.substr(0, first.size() / 4),
                                    first.substr(0, first.size() / 2),
                                    first.substr(0, first.size() * 9 / 10)};
    constexpr int64_t kNone = -1;
    const struct
    {
        const char* name;
        std::string bytes;
        long frames;
        std::string text;
        bool referenceReads;
        // The streams whose decodes, each alone, the track is sample for
        // sample; and where the damage the import says lies, when the text
        // is no other.
        std::vector<std::string> alone = {};
        int64_t damageAtFrames = kNone;
    } cases[] = {
        {"first-cut-at-quarter-then-second",
         firstCut[0] + second,
         kByReference,
         "",
         false,
         {firstCut[0], second},
         framesAlone(firstCut[0])},
        {"first-cut-at-half-then-second",
         firstCut[1] + second,
         kByReference,
         "",
         true,
         {firstCut[1], second},
         framesAlone(firstCut[1])},
        {"first-cut-near-end-then-second",
         firstCut[2] + second,
         kByReference,
         "",
         true,
         {firstCut[2], second},
         framesAlone(firstCut[2])},
        {"first-lacking-last-page-then-second",
         firstLackingLastPage + second,
         kByReference,
         "",
         true,
         {firstLackingLastPage, second},
         framesAlone(firstLackingLastPage)},
        {"first-end-page-split-then-second",
         firstEndSplitWhole + second,
         kByReference,
         "",
         true,
         {firstEndSplitWhole, second}},
        {"first-lacking-end-page-then-second",
         firstLackingEndPage + second,
         kByReference,
         "",
         true,
         {firstLackingEndPage, second},
         framesAlone(firstLackingEndPage)},
        {"hole-before-end-page",
         firstLackingPageBeforeEnd,
         kByReference,
         "",
         true,
         {firstLackingPageBeforeEnd},
         beforeFirstEnd},
        {"hole-before-end-page-in-chain",
         first + secondLackingPageBeforeEnd + third,
         kByReference,
         "",
         true,
         {first, secondLackingPageBeforeEnd, third},
         4 * 48000 + beforeSecondEnd},
        {"first-audio-page-lost", WithoutPage(pages, 2), kByReference, damagedAtStart, true},
        {"second-first-audio-page-lost", first + WithoutPage(pages, 2), kByReference,
         startLostAtSecond, true},
        {"second-cut-in-headers", first + secondCutInComment, 4 * 48000,
         "The file ended before its stream's end: read 4.0 s; the file does not state how long "
         "the track was.",
         false},
        {"middle-cut-in-headers", first + secondCutInComment + third, 8 * 48000, damagedAtSecond,
         false},
    };
    for (const auto& file : cases)
    {
        SCOPED_TRACE(file.name);
        const auto path = dir / (std::string(file.name) + ".ogg");
        WriteFileBytes(path, file.bytes);
        int error = 0;
        OggOpusFile* reference = op_open_file(path.c_str(), &error);
        EXPECT_EQ(reference != nullptr, file.referenceReads) << error;
        op_free(reference);
        const std::optional<AudioBuffer> read = ReadOrFailRow(path);
        if (!read)
        {
            continue;
        }
        const AudioBuffer& track = *read;
        const auto frames = static_cast<int64_t>(track.FrameCount());
        if (!file.alone.empty())
        {
            EXPECT_TRUE(track.samples == ReferenceOpusSamplesAlone(dir, file.alone))
                << "the samples differ from the reference's decodes of each stream alone";
        }
        else
        {
            EXPECT_EQ(frames,
                      file.frames == kByReference ? ReferenceOpusFrameCount(path) : file.frames);
        }
        const std::string text = ShortSourceImportText(track);
        if (file.damageAtFrames == kNone)
        {
            EXPECT_EQ(text, file.text);
            continue;
        }
        // Said where the audio went missing, and nothing else: the file was not cut.
        double at = 0.0;
        double missing = 0.0;
        if (!ReadDamageText(text, at, missing))
        {
            ADD_FAILURE() << "not the damage alone: \"" << text << "\"";
            continue;
        }
        EXPECT_NEAR(at, double(file.damageAtFrames) / 48000, 0.051) << text;
    }
}

// A dropout inside a stream (bytes zeroed or overwritten by a faulty copy, a
// page lost, a byte of a page header changed) costs the pages it touched, in
// whichever stream of a chain it falls or in a single stream, in its middle or
// in its first audio page: every frame on either side is kept, as the
// reference decoders keep them, and the import says where the audio is
// missing and at least how much. Stream readers resume after the hole within
// a packet or two; the reader does too, within the page after the hole.
TEST(OggReader, ADropoutInsideAStreamKeepsTheAudioOnEitherSideAndSaysWhere)
{
    TempDir dir;
    const std::vector<Stream> vorbis = ThreeNoiseStreams(dir, 1);
    // The dropout falls in the longer one.
    const std::vector<Stream> opusStreams = ThreeNoiseStreams(dir, 4, true);
    const Stream& opus = opusStreams[1];
    const Stream opusBeside[] = {opusStreams[0], opusStreams[2]};
    struct Layout
    {
        std::string name;
        std::vector<Stream> streams;
        size_t damaged; // the stream the dropout falls in
        int rate;
        // The dropout starts in the stream's first audio page, after its
        // identification and comment pages; else in its middle page.
        bool firstAudioPage = false;
    };
    std::vector<Layout> layouts = {
        {"single", {vorbis[1]}, 0, 44100},
        {"chain-first", {vorbis[0], vorbis[1], vorbis[2]}, 0, 44100},
        {"chain-middle", {vorbis[0], vorbis[1], vorbis[2]}, 1, 44100},
        {"chain-last", {vorbis[0], vorbis[1], vorbis[2]}, 2, 44100},
        {"opus-single", {opus}, 0, 48000},
        {"opus-chain-first", {opus, opusBeside[0], opusBeside[1]}, 0, 48000},
        {"opus-chain-middle", {opusBeside[0], opus, opusBeside[1]}, 1, 48000},
        {"opus-chain-last", {opusBeside[0], opusBeside[1], opus}, 2, 48000},
    };
    for (size_t i = 0, count = layouts.size(); i < count; ++i)
    {
        Layout atStart = layouts[i];
        atStart.name += "-first-audio-page";
        atStart.firstAudioPage = true;
        layouts.push_back(atStart);
    }
    constexpr size_t kDropoutBytes = 4096;
    struct Damage
    {
        const char* name;
        // The stream with its damage, and the bytes [from, to) of the
        // stream as written that it touched.
        std::string (*apply)(const std::string& stream, size_t page, size_t pageEnd, size_t& from,
                             size_t& to);
    };
    const Damage damages[] = {
        {"zeros",
         [](const std::string& s, size_t page, size_t, size_t& from, size_t& to)
         {
             from = page + 100;
             to = from + kDropoutBytes;
             return s.substr(0, from) + std::string(kDropoutBytes, '\0') + s.substr(to);
         }},
        {"random-bytes",
         [](const std::string& s, size_t page, size_t, size_t& from, size_t& to)
         {
             from = page + 100;
             to = from + kDropoutBytes;
             std::string noise(kDropoutBytes, '\0');
             unsigned state = 12345;
             for (char& byte : noise)
             {
                 state = state * 1103515245u + 12345u;
                 byte = static_cast<char>(state >> 16);
             }
             return s.substr(0, from) + noise + s.substr(to);
         }},
        {"lost-page",
         [](const std::string& s, size_t page, size_t pageEnd, size_t& from, size_t& to)
         {
             from = page;
             to = pageEnd;
             return s.substr(0, page) + s.substr(pageEnd);
         }},
        {"flipped-header-byte",
         [](const std::string& s, size_t page, size_t, size_t& from, size_t& to)
         {
             from = page + 10; // in the granule position: the checksum no longer holds
             to = from + 1;
             std::string damaged = s;
             damaged[from] = static_cast<char>(damaged[from] ^ 0x40);
             return damaged;
         }},
    };
    for (const Layout& layout : layouts)
    {
        for (const Damage& damage : damages)
        {
            const std::string name = std::string(layout.name) + "-" + damage.name;
            SCOPED_TRACE(name);
            const std::string& target = layout.streams[layout.damaged].bytes;
            const std::vector<std::string> pages = SplitOggPages(target);
            ASSERT_GT(pages.size(), 8u);
            std::vector<size_t> offsets{0};
            for (const std::string& page : pages)
            {
                offsets.push_back(offsets.back() + page.size());
            }
            const size_t middle = layout.firstAudioPage ? 2 : pages.size() / 2;
            size_t from = 0;
            size_t to = 0;
            const std::string damaged =
                damage.apply(target, offsets[middle], offsets[middle + 1], from, to);
            // The pages the dropout touched, and the frames they ended.
            size_t firstTouched = middle;
            size_t lastTouched = middle;
            while (offsets[lastTouched + 1] < to)
            {
                ++lastTouched;
            }
            ASSERT_LT(lastTouched + 2, pages.size());
            const int64_t before = PageGranule(pages[firstTouched - 1].data());
            const int64_t lost = PageGranule(pages[lastTouched].data()) - before;
            const int64_t nextPage =
                PageGranule(pages[lastTouched + 1].data()) - PageGranule(pages[lastTouched].data());
            std::string file;
            int64_t total = 0;
            int64_t framesBefore = 0;
            for (size_t i = 0; i < layout.streams.size(); ++i)
            {
                file += i == layout.damaged ? damaged : layout.streams[i].bytes;
                framesBefore += i < layout.damaged ? layout.streams[i].frames : 0;
                total += layout.streams[i].frames;
            }
            const auto path = dir / (name + ".ogg");
            WriteFileBytes(path, file);
            const std::optional<AudioBuffer> read = ReadOrFailRow(path);
            if (!read)
            {
                continue;
            }
            const AudioBuffer& track = *read;
            const auto kept = static_cast<int64_t>(track.FrameCount());
            EXPECT_LE(kept, total - lost);
            EXPECT_GE(kept, total - lost - nextPage);
            EXPECT_FALSE(track.sourceLength.IsShort());
            double at = 0.0;
            double missing = 0.0;
            const std::string text = ShortSourceImportText(track);
            ASSERT_TRUE(ReadDamageText(text, at, missing)) << text;
            EXPECT_NEAR(at, double(framesBefore + before) / layout.rate, 0.051) << text;
            // At least what the hole's pages held, and no more than went missing.
            EXPECT_GE(missing, double(lost) / layout.rate - 0.051) << text;
            EXPECT_LE(missing, double(total - kept) / layout.rate + 0.051) << text;
        }
    }
}

// A stream with more holes than are worth resuming after each decodes up to
// the first it is not resumed after; the figure said stays the least that was
// lost: never more than the stream's positions state less what was kept.
// (Regression: past the resumed holes the figure counted the stream from its
// start again.)
TEST(OggVorbisReader, ManyHolesGiveAFigureNoLargerThanTheLoss)
{
    TempDir dir;
    const std::string whole = EncodedNoise(dir, 100.0);
    const std::vector<std::string> pages = SplitOggPages(whole);
    // Every other audio page lost: more holes than the reader resumes after.
    std::string holed = pages[0] + pages[1];
    size_t holes = 0;
    for (size_t i = 2; i < pages.size(); ++i)
    {
        const bool lost = i % 2 == 1 && i + 1 < pages.size();
        holed += lost ? "" : pages[i];
        holes += lost ? 1 : 0;
    }
    ASSERT_GT(holes, 300u);
    WriteFileBytes(dir / "holed.ogg", holed);
    const AudioBuffer track = ReadAudioFile((dir / "holed.ogg").wstring());
    const int64_t total = PageGranule(pages.back().data());
    const auto kept = static_cast<int64_t>(track.FrameCount());
    EXPECT_GT(kept, 0);
    double at = 0.0;
    double missing = 0.0;
    const std::string text = ShortSourceImportText(track);
    ASSERT_TRUE(ReadDamageText(text, at, missing)) << text;
    EXPECT_GT(missing, 0.0) << text;
    EXPECT_LE(missing, double(total - kept) / 44100 + 0.051) << text;
}

// A whole stream may decode short of the length its last position states
// with no hole the walk finds: the position was written wrong (its checksum
// made right), a page's packet was cut short and its lacing and checksum made
// to match, or a page's packets (or one of them) do not decode, its checksum
// good, and the reference decoder drops them with no word. What decodes is
// kept, as the reference decoder keeps it, and the shortfall is said where it
// falls, with no figure past what the positions state; a last position past
// any plausible figure is said with none.
TEST(OggReader, AStreamShortOfItsStatedLengthKeepsWhatDecodesAndSaysIt)
{
    TempDir dir;
    const struct
    {
        const char* name;
        std::string whole;
        int rate;
    } codecs[] = {{"vorbis", EncodedNoise(dir, 6.0), 44100},
                  {"opus", NoiseStream(dir, 6.0, 17, true), 48000}};
    for (const auto& codec : codecs)
    {
        const std::vector<std::string> pages = SplitOggPages(codec.whole);
        ASSERT_GT(pages.size(), 8u);
        const size_t middle = pages.size() / 2;
        const bool opus = codec.rate == 48000;
        // The middle page's first packet, or every one, made a packet of no
        // frames (a table of contents that counts none), its length kept.
        const auto undecodable = [&](bool all)
        {
            std::vector<std::string> out = pages;
            std::string& page = out[middle];
            const auto* header = reinterpret_cast<const unsigned char*>(page.data());
            size_t at = 27 + header[26];
            bool packetStarts = true;
            for (size_t segment = 0; segment < header[26]; ++segment)
            {
                const size_t lacing = header[27 + segment];
                if (packetStarts && lacing >= 2 && (all || segment == 0))
                {
                    page[at] = static_cast<char>(0xFB); // code 3: a count follows
                    page[at + 1] = 0;                   // of no frames
                }
                packetStarts = lacing < 255;
                at += lacing;
            }
            SetPageChecksum(page, 0);
            return out;
        };
        // The stream with its last page's position moved.
        const auto withLastPosition = [&](const std::function<int64_t(int64_t)>& moved)
        {
            std::vector<std::string> out = pages;
            auto* header = reinterpret_cast<unsigned char*>(out.back().data());
            SetPageGranule(header, moved(PageGranule(header)));
            SetPageChecksum(out.back(), 0);
            return out;
        };
        const struct
        {
            const char* name;
            std::vector<std::string> pages;
            bool saidAtLoss = false; // else it may be said at the stream's end
            bool figure = true;      // the text states how much
            // Of one codec only: Opus's packets of no frames, and Vorbis's
            // lacing cut (libopusfile reads on past the packets that no longer
            // decode, where the reference here stops).
            int rateOnly = 0;
        } cases[] = {
            {"last-position-overstated", withLastPosition([](int64_t) { return 1000000000000; }),
             false, false},
            {"last-position-25-hours-past",
             withLastPosition([&](int64_t granule)
                              { return granule + int64_t{25} * 3600 * codec.rate; }),
             false, false},
            {"lacing-shortened",
             [&]
             {
                 // The page's first packet ends half-way, as its lacing now
                 // says: the packets after it start inside it, and the page's
                 // last bytes are left over after it.
                 std::vector<std::string> cut = pages;
                 std::string& page = cut[middle];
                 auto& first = reinterpret_cast<unsigned char&>(page[27]);
                 EXPECT_GT(first, 1);
                 first = static_cast<unsigned char>(first / 2);
                 SetPageChecksum(page, 0);
                 return cut;
             }(),
             false, true, 44100},
            {"undecodable-page", undecodable(true), true, true, 48000},
            {"undecodable-packet", undecodable(false), true, false, 48000},
        };
        for (const auto& c : cases)
        {
            if (c.rateOnly != 0 && c.rateOnly != codec.rate)
            {
                continue;
            }
            const std::string name = std::string(codec.name) + "-" + c.name;
            SCOPED_TRACE(name);
            const auto path = dir / (name + ".ogg");
            WriteFileBytes(path, JoinOggPages(c.pages, [](unsigned char*, size_t) {}));
            const std::optional<AudioBuffer> read = ReadOrFailRow(path);
            if (!read)
            {
                continue;
            }
            const AudioBuffer& track = *read;
            const auto kept = static_cast<int64_t>(track.FrameCount());
            if (opus)
            {
                const std::vector<float> reference = ReferenceOpusSamples(path);
                EXPECT_TRUE(std::equal(track.samples.begin(), track.samples.end(),
                                       reference.begin(), reference.end()))
                    << "the stream differs from the reference's decode ";
            }
            else
            {
                EXPECT_EQ(kept, ReferenceFrameCount(path));
            }
            double at = 0.0;
            double missing = 0.0;
            const std::string text = ShortSourceImportText(track);
            ASSERT_TRUE(ReadDamageText(text, at, missing)) << text;
            const int64_t total = PageGranule(pages.back().data());
            EXPECT_LE(missing, double(total - kept) / codec.rate + 0.051) << text;
            EXPECT_EQ(missing >= 0.0, c.figure) << text;
            if (c.saidAtLoss)
            {
                const int64_t preSkip = 312;
                EXPECT_NEAR(
                    at, double(PageGranule(pages[middle - 1].data()) - preSkip) / codec.rate, 0.051)
                    << text;
            }
        }
    }
}

// One encoder met in the wild states 96 samples more in a Vorbis stream's last
// position than its packets hold, which the reference decoder takes as whole;
// so does the reader, up to the stream's longest block (its identification
// header says how long) less one. A page missing at the end states more than
// that, and is still said.
TEST(OggVorbisReader, AStreamWhoseEndStatesLessThanABlockTooManyIsReadWhole)
{
    TempDir dir;
    const std::vector<std::string> pages = SplitOggPages(EncodedNoise(dir, 3.0));
    ASSERT_GT(pages.size(), 4u);
    // The identification packet's byte 28 holds the long block's exponent of
    // two in its high four bits.
    const std::string& first = pages.front();
    const auto blockSizes =
        static_cast<unsigned char>(first[27 + static_cast<unsigned char>(first[26]) + 28]);
    const int64_t longBlock = int64_t{1} << (blockSizes >> 4);
    ASSERT_LE(longBlock, 8192);
    const struct
    {
        const char* name;
        int64_t over;
        bool said;
    } cases[] = {{"96-over", 96, false},
                 {"block-less-one-over", longBlock - 1, false},
                 {"block-and-96-over", longBlock + 96, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = dir / (std::string(c.name) + ".ogg");
        WriteFileBytes(path, JoinOggPages(pages,
                                          [&](unsigned char* header, size_t index)
                                          {
                                              if (index + 1 == pages.size())
                                              {
                                                  SetPageGranule(header,
                                                                 PageGranule(header) + c.over);
                                              }
                                          }));
        const std::optional<AudioBuffer> read = ReadOrFailRow(path);
        if (!read)
        {
            continue;
        }
        EXPECT_EQ(static_cast<int64_t>(read->FrameCount()), ReferenceFrameCount(path));
        EXPECT_GE(read->FrameCount(), 3u * 44100u);
        const std::string text = ShortSourceImportText(*read);
        double at = 0.0;
        double missing = 0.0;
        EXPECT_EQ(ReadDamageText(text, at, missing), c.said) << text;
        EXPECT_EQ(text.empty(), !c.said) << text;
    }
}

// A stream whose beginning page or header page (Vorbis: comment and setup;
// Opus: tags) was damaged or lost has no audio a decoder can read: it is lost
// whole, at its place in the chain, and said with at least what its pages'
// positions span; the other streams are kept whole, as the reference decoder
// keeps them where it reads on. A single such stream is no track.
TEST(OggReader, ADamagedBeginningOrHeaderPageCostsItsStreamAndSaysWhere)
{
    TempDir dir;
    const std::vector<Stream> vorbis = ThreeNoiseStreams(dir, 1);
    const std::vector<Stream> opus = ThreeNoiseStreams(dir, 4, true);
    // Page positions a few samples off the packets, as a common converter
    // writes them: a splice at each such page where a reader other than the
    // reference one drops a packet.
    const auto shifted = [](const Stream& stream)
    {
        return Stream{WithShiftedPositions(SplitOggPages(stream.bytes),
                                           [](size_t i) { return i % 2 == 0 ? 300 : -120; }),
                      stream.frames};
    };
    const Stream opusShifted[] = {shifted(opus[0]), shifted(opus[1]), shifted(opus[2])};
    const struct
    {
        const char* name;
        const Stream* streams;
        int rate;
        // Its streams' lengths are what their positions state; else what
        // the reference reader reads of each.
        bool statedLengths = true;
    } codecs[] = {{"vorbis", vorbis.data(), 44100},
                  {"opus", opus.data(), 48000},
                  {"opus-shifted", opusShifted, 48000, false}};
    const struct
    {
        const char* name;
        size_t count;   // of streams in the file
        size_t damaged; // the stream whose page is damaged
    } layouts[] = {
        {"single", 1, 1}, {"chain-first", 3, 0}, {"chain-middle", 3, 1}, {"chain-last", 3, 2}};
    const struct
    {
        const char* name;
        size_t page; // 0: the beginning page; 1: the comment (and setup) page
        bool lost;   // else a byte of it changed
        // A byte of the header packet that opens with `packet` changed, its
        // page's checksum made to hold again (as a tagger that rewrites a
        // page writes it): a field the decoder refuses.
        std::string packet = {};
        size_t byte = 0;
    } damages[] = {{"beginning-flipped", 0, false},
                   {"beginning-lost", 0, true},
                   {"header-flipped", 1, false},
                   {"header-lost", 1, true},
                   {"opus-head-version", 0, false, "OpusHead", 8},
                   {"opus-tags-vendor-length", 1, false, "OpusTags", 11},
                   {"vorbis-identification-version", 0, false, "\x01vorbis", 7},
                   {"vorbis-comment-vendor-length", 1, false, "\x03vorbis", 10},
                   {"vorbis-setup-marker", 1, false, "\x05vorbis", 1}};
    for (const auto& codec : codecs)
    {
        for (const auto& layout : layouts)
        {
            for (const auto& damage : damages)
            {
                const bool opusDamage = damage.packet.starts_with("Opus");
                if (!damage.packet.empty() && opusDamage != (codec.rate == 48000))
                {
                    continue;
                }
                const std::string name =
                    std::string(codec.name) + "-" + layout.name + "-" + damage.name;
                SCOPED_TRACE(name);
                const Stream& target = codec.streams[layout.damaged];
                const std::vector<std::string> pages = SplitOggPages(target.bytes);
                ASSERT_GT(pages.size(), 4u);
                std::string damaged;
                for (size_t i = 0; i < pages.size(); ++i)
                {
                    std::string page = pages[i];
                    const size_t packet =
                        damage.packet.empty() ? std::string::npos : page.find(damage.packet, 27);
                    if (packet != std::string::npos && i <= 1)
                    {
                        page[packet + damage.byte] =
                            static_cast<char>(page[packet + damage.byte] ^ 0x40);
                        SetPageChecksum(page, 0);
                    }
                    else if (i == damage.page && damage.packet.empty())
                    {
                        page[10] = static_cast<char>(page[10] ^ 0x40); // the checksum fails
                    }
                    damaged += i == damage.page && damage.lost ? "" : page;
                }
                ASSERT_NE(damaged, target.bytes) << "no header packet was damaged";
                std::string file;
                int64_t kept = 0;
                int64_t framesBefore = 0;
                for (size_t i = 0; i < layout.count; ++i)
                {
                    const size_t stream = layout.count == 1 ? layout.damaged : i;
                    file += stream == layout.damaged ? damaged : codec.streams[stream].bytes;
                    kept += stream == layout.damaged ? 0 : codec.streams[stream].frames;
                    framesBefore += stream < layout.damaged ? codec.streams[stream].frames : 0;
                }
                const auto path = dir / (name + ".ogg");
                WriteFileBytes(path, file);
                if (layout.count == 1)
                {
                    try
                    {
                        const AudioBuffer track = ReadAudioFile(path.wstring());
                        ADD_FAILURE() << "read as " << track.FrameCount() << " frames";
                    }
                    catch (const std::runtime_error& error)
                    {
                        // Damaged under a good checksum, it is refused in
                        // the decoder's words.
                        const std::string prefix = "Failed to read OGG file '" + name + ".ogg': ";
                        if (damage.packet.empty())
                        {
                            EXPECT_EQ(std::string(error.what()),
                                      prefix + "Supported file format but file is malformed.");
                        }
                        else
                        {
                            EXPECT_TRUE(std::string(error.what()).starts_with(prefix))
                                << error.what();
                        }
                    }
                    continue;
                }
                const std::optional<AudioBuffer> read = ReadOrFailRow(path);
                if (!read)
                {
                    continue;
                }
                const AudioBuffer& track = *read;
                if (codec.statedLengths)
                {
                    EXPECT_EQ(static_cast<int64_t>(track.FrameCount()), kept);
                }
                if (codec.rate == 48000)
                {
                    std::vector<std::string> others;
                    for (size_t i = 0; i < layout.count; ++i)
                    {
                        if (i != layout.damaged)
                        {
                            others.push_back(codec.streams[i].bytes);
                        }
                    }
                    EXPECT_TRUE(track.samples == ReferenceOpusSamplesAlone(dir, others))
                        << "the other streams differ from the reference's decodes of each";
                }
                EXPECT_FALSE(track.sourceLength.IsShort());
                double at = 0.0;
                double missing = 0.0;
                const std::string text = ShortSourceImportText(track);
                ASSERT_TRUE(ReadDamageText(text, at, missing)) << text;
                EXPECT_NEAR(at, double(framesBefore) / codec.rate, 0.051) << text;
                // At least the stream less its first audio page, and no more.
                const int64_t firstPage = PageGranule(pages[2].data());
                EXPECT_GE(missing, double(target.frames - firstPage) / codec.rate - 0.051) << text;
                EXPECT_LE(missing, double(target.frames) / codec.rate + 0.051) << text;
            }
        }
    }
}

// A file from which no audio decodes is no track: each stream cut within its
// headers, or the only audio page cut short. It is refused with its reason,
// whatever bytes come before it, and libvorbis is never handed headers it
// would leak.
TEST(OggVorbisReader, AFileWhereNothingDecodesIsRefused)
{
    TempDir dir;
    const std::string first = VorbisStream(2 * 44100, 1, "First");
    const std::string second = VorbisStream(2 * 44100, 2, "Second");
    const std::vector<size_t> page = PageOffsets(first);
    ASSERT_GE(page.size(), 4u);
    std::string unparsed = "OggS" + std::string(30, '\x01');
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"both-cut-in-headers.ogg", first.substr(0, 2000) + second.substr(0, 3000)},
        {"cut-in-first-audio-page-then-headers.ogg",
         first.substr(0, (page[2] + page[3]) / 2) + second.substr(0, 3000)},
        {"cut-in-headers.ogg", first.substr(0, 2000)},
        {"unparsed-page-then-cut-in-headers.ogg", unparsed + first.substr(0, 2000)},
    };
    for (const auto& file : cases)
    {
        WriteFileBytes(dir / file.name, file.bytes);
        try
        {
            const AudioBuffer track = ReadAudioFile((dir / file.name).wstring());
            ADD_FAILURE() << file.name << " read as " << track.FrameCount() << " frames at "
                          << track.sampleRate << " Hz";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "Failed to read OGG file '" + std::string(file.name) +
                          "': Supported file format but file is malformed.");
        }
    }
}

// Granule positions are the file's own word: a crafted one (the extremes a
// 64-bit position can state) on a page in the middle, on the last page or on
// a page cut short before the next stream gives no figure beyond what a
// position can plausibly mean, and never arithmetic past its range.
TEST(OggVorbisReader, ExtremeGranulePositionsGiveNoFigureBeyondReason)
{
    TempDir dir;
    const std::string first = VorbisStream(3 * 44100, 1, "First");
    const std::string second = VorbisStream(2 * 44100, 2, "Second");
    const std::vector<std::string> pages = SplitOggPages(first);
    ASSERT_GT(pages.size(), 4u);
    for (const int64_t granule : {INT64_MIN, INT64_MAX, INT64_MAX - 1, int64_t{-2}})
    {
        const auto at = [&](size_t index)
        {
            return JoinOggPages(pages,
                                [&](unsigned char* header, size_t i)
                                {
                                    if (i == index)
                                    {
                                        SetPageGranule(header, granule);
                                    }
                                });
        };
        const std::string middle = at(pages.size() / 2);
        const std::string last = at(pages.size() - 1);
        // The last page cut short, its position whole.
        const std::string cut = last.substr(0, last.size() - pages.back().size() / 2);
        const struct
        {
            const char* name;
            std::string bytes;
        } cases[] = {{"middle", middle}, {"last", last}, {"cut-before-next", cut + second}};
        for (const auto& file : cases)
        {
            const std::string name = std::string(file.name) + "-" + std::to_string(granule);
            SCOPED_TRACE(name);
            WriteFileBytes(dir / (name + ".ogg"), file.bytes);
            AudioBuffer track;
            try
            {
                track = ReadAudioFile((dir / (name + ".ogg")).wstring());
            }
            catch (const std::runtime_error& error)
            {
                // A whole stream whose end states another length may be refused,
                // with the reason.
                EXPECT_NE(std::string(error.what()).find("OGG file"), std::string::npos);
                continue;
            }
            EXPECT_GT(track.FrameCount(), 0u);
            EXPECT_LE(track.sourceLength.missingFrames, track.FrameCount());
            const std::string text = ShortSourceImportText(track);
            double place = 0.0;
            double missing = 0.0;
            if (ReadDamageText(text, place, missing))
            {
                EXPECT_LE(place, 5.0);
                EXPECT_LE(missing, 5.0);
            }
        }
    }
}

// A crafted chain costs what its audio costs, not what its links number.
// Streams that are a beginning page alone (of no codec, or an Opus
// identification header alone) between two whole streams are one record of
// the walk, however many, and open no decoder; libopusfile is handed one link
// at a time, so it never enumerates the others. The track is the two whole
// streams, said to be damaged where the empty ones lie. A whole stream of no
// audio (an encoder's output for an empty input, or header pages alone, the
// last flagged as the end) between the two or after them lost nothing: the
// track is the two streams, and nothing is said.
TEST(OggReader, EmptyLinksCostNoDecoderAndLibopusfileSeesOneLinkAtATime)
{
    TempDir dir;
    const struct
    {
        const char* name;
        std::string first;
        std::string last;
        int rate;
    } codecs[] = {
        {"vorbis", NoiseStream(dir, 2.0, 13), NoiseStream(dir, 2.0, 14), 44100},
        {"opus", NoiseStream(dir, 2.0, 13, true), NoiseStream(dir, 2.0, 14, true), 48000}};
    constexpr size_t kEmptyLinks = 1000;
    const struct
    {
        const char* name;
        std::string bytes;
        bool cut = true;    // its links were cut: said, and open no decoder
        bool atEnd = false; // after the two streams, not between them
        int decoders = 0;   // opened on it besides the two streams'
    } empties[] = {{"none", "", false},
                   {"codec-less", LoneBeginningPages(kEmptyLinks * 29)},
                   {"opus-head", LoneBeginningPages(kEmptyLinks * 47, OpusHeadPacket())},
                   {"opus-encoded-empty", OpusStreamOfNoAudio(31, false), false, false, 1},
                   {"opus-encoded-empty-at-end", OpusStreamOfNoAudio(31, false), false, true, 1},
                   {"opus-headers-ended", OpusStreamOfNoAudio(32, true), false},
                   {"vorbis-encoded-empty", VorbisStream(0, 33, "Empty"), false, false, 1}};
    for (const auto& codec : codecs)
    {
        for (const auto& empty : empties)
        {
            const std::string name = std::string(codec.name) + "-" + empty.name;
            SCOPED_TRACE(name);
            const auto path = dir / (name + ".ogg");
            WriteFileBytes(path, empty.atEnd ? codec.first + codec.last + empty.bytes
                                             : codec.first + empty.bytes + codec.last);
            std::FILE* file = std::fopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            const size_t records = FindOggLinks(file, BytesBeforeFirstPage::None).links.size();
            std::fclose(file);
            EXPECT_LE(records, 4u) << "a run of empty links is not one record";

            const OggDecodeCounts before = OggDecodeCountsSoFar();
            const std::optional<AudioBuffer> read = ReadOrFailRow(path);
            const OggDecodeCounts after = OggDecodeCountsSoFar();
            if (!read)
            {
                continue;
            }
            const AudioBuffer& track = *read;
            EXPECT_EQ(after.decodersOpened - before.decodersOpened, 2 + empty.decoders)
                << "decoders were opened on links with no audio";
            const bool opus = codec.rate == 48000;
            const bool opusEmpty = empty.decoders > 0 && empty.name[0] == 'o';
            EXPECT_EQ(after.opusLinksFound - before.opusLinksFound,
                      (opus ? 2 : 0) + (opusEmpty ? 1 : 0))
                << "libopusfile was handed more than the link it reads";
            EXPECT_EQ(track.FrameCount(), 4u * static_cast<size_t>(codec.rate));
            if (opus)
            {
                EXPECT_TRUE(track.samples ==
                            ReferenceOpusSamplesAlone(dir, {codec.first, codec.last}))
                    << "the streams differ from the reference's decodes of each";
            }
            const std::string text = ShortSourceImportText(track);
            EXPECT_EQ(text, !empty.cut ? ""
                                       : "Part of the file is damaged at 2.0 s: some audio could "
                                         "not be read.");
        }
    }
}

// A figure of lost audio is the least that was lost, as the file's positions
// show it: each link's no more than its last position states less what was
// kept of it, and the chain's none past a day, however many links each state
// nearly a day (copies of a stream cut where its page claims 23 hours).
TEST(OggReader, LossFiguresStayWithinWhatThePositionsState)
{
    TempDir dir;
    const struct
    {
        const char* name;
        std::string stream;
        int rate;
    } codecs[] = {{"vorbis", NoiseStream(dir, 3.0, 15), 44100},
                  {"opus", NoiseStream(dir, 3.0, 16, true), 48000}};
    for (const auto& codec : codecs)
    {
        SCOPED_TRACE(codec.name);
        const std::vector<std::string> pages = SplitOggPages(codec.stream);
        ASSERT_GT(pages.size(), 6u);
        const size_t middle = pages.size() / 2;
        const int64_t day = int64_t{24} * 3600 * codec.rate;
        const std::string claiming = JoinOggPages(pages,
                                                  [&](unsigned char* header, size_t index)
                                                  {
                                                      if (index == middle)
                                                      {
                                                          SetPageGranule(header, day / 24 * 23);
                                                      }
                                                  });
        const size_t middleOffset = PageOffsets(claiming)[middle];
        const std::string cut = claiming.substr(0, middleOffset + pages[middle].size() / 2);
        std::string file;
        for (int copy = 0; copy < 5; ++copy)
        {
            file += cut;
        }
        file += codec.stream;
        const auto path = dir / (std::string(codec.name) + "-cut-copies.ogg");
        WriteFileBytes(path, file);
        const std::optional<AudioBuffer> track = ReadOrFailRow(path);
        ASSERT_TRUE(track);
        double at = 0.0;
        double missing = 0.0;
        const std::string text = ShortSourceImportText(*track);
        EXPECT_TRUE(ReadDamageText(text, at, missing)) << text;
        EXPECT_LE(missing, 24.0 * 3600) << text;

        // A page after a hole that claims ten minutes more than its stream
        // holds: the hole's figure is no more than the stream's last position
        // states less what was kept.
        const std::string inflated =
            JoinOggPages(pages,
                         [&](unsigned char* header, size_t index)
                         {
                             if (index == middle + 1)
                             {
                                 SetPageGranule(header, PageGranule(header) + 600 * codec.rate);
                             }
                         });
        const auto holedPath = dir / (std::string(codec.name) + "-inflated.ogg");
        WriteFileBytes(holedPath, WithoutPage(SplitOggPages(inflated), middle));
        const std::optional<AudioBuffer> holed = ReadOrFailRow(holedPath);
        ASSERT_TRUE(holed);
        const std::string holedText = ShortSourceImportText(*holed);
        EXPECT_TRUE(ReadDamageText(holedText, at, missing)) << holedText;
        const int64_t total = PageGranule(pages.back().data());
        EXPECT_LE(missing,
                  double(total - static_cast<int64_t>(holed->FrameCount())) / codec.rate + 0.051)
            << holedText;
    }
}
