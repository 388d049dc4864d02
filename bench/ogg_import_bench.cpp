// The import time of hostile and damaged Ogg files beside a plain stream of
// the same size: 16 MB of false page starts, 16 MB of random bytes or of
// streams that are a beginning page alone after a whole stream, and 100 MB of
// pages that each say they end the stream; and an Opus stream alone and with
// 16 MB of Opus streams cut after their identification page behind it. A plain
// timing program; each case may be named on the command line (base, plain16,
// false16, random16, empty16, plain100, flagged100, opus, opusempty16) so that
// a slow build can be timed case by case under a time limit.
#include "engine/io/audio_file_reader.h"
#include "engine/io/audio_file_writer.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/signals.h"
#include "tests/support/sndfile_ogg.h"

#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/codec.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kBenchRateHz = 44100;
constexpr size_t kMegabyte = size_t{1} << 20;

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The packets of one Vorbis stream, its three headers first.
std::vector<std::string> StreamPackets(const std::string& file)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    ogg_stream_state stream;
    bool started = false;
    std::vector<std::string> packets;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        if (!started)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            packets.emplace_back(reinterpret_cast<const char*>(packet.packet),
                                 static_cast<size_t>(packet.bytes));
        }
    }
    if (started)
    {
        ogg_stream_clear(&stream);
    }
    ogg_sync_clear(&sync);
    return packets;
}

// A Vorbis stream of at least `bytes` made of the audio packets of `packets`
// over and over. With `pagePerPacket`, each packet has a page of its own and
// every page is flagged as the stream's end, as a faulty editor writes them.
std::string RepeatedStream(const std::vector<std::string>& packets, size_t bytes,
                           bool pagePerPacket)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    std::string out;
    ogg_page page;
    const auto append = [&](bool flagged)
    {
        if (flagged)
        {
            page.header[5] |= 0x04;
            ogg_page_checksum_set(&page);
        }
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_int64_t packetNumber = 0;
    const auto packetIn = [&](const std::string& data, ogg_int64_t granule, bool first)
    {
        ogg_packet packet{};
        packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(data.data()));
        packet.bytes = static_cast<long>(data.size());
        packet.b_o_s = first ? 1 : 0;
        packet.granulepos = granule;
        packet.packetno = packetNumber++;
        ogg_stream_packetin(&stream, &packet);
        return packet;
    };
    for (int i = 0; i < 3; ++i)
    {
        ogg_packet packet = packetIn(packets[static_cast<size_t>(i)], 0, i == 0);
        vorbis_synthesis_headerin(&info, &comment, &packet);
    }
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        append(false);
    }
    ogg_int64_t granule = 0;
    long previousBlock = 0;
    for (size_t i = 3; out.size() < bytes; i = i + 1 < packets.size() ? i + 1 : 3)
    {
        ogg_packet probe{};
        probe.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        probe.bytes = static_cast<long>(packets[i].size());
        const long block = vorbis_packet_blocksize(&info, &probe);
        granule += previousBlock > 0 ? (previousBlock + block) / 4 : 0;
        previousBlock = block;
        packetIn(packets[i], granule, false);
        if (pagePerPacket)
        {
            while (ogg_stream_flush(&stream, &page) != 0)
            {
                append(true);
            }
        }
        while (ogg_stream_pageout(&stream, &page) != 0)
        {
            append(false);
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        append(pagePerPacket);
    }
    ogg_stream_clear(&stream);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Page starts that no page follows, back to back: each claims the longest
// page a header can state, 255 segments of 255 bytes.
std::string FalsePageStarts(size_t bytes)
{
    std::string start(27, '\0');
    std::memcpy(start.data(), "OggS", 4);
    start[26] = static_cast<char>(255);
    start += std::string(255, static_cast<char>(255));
    std::string out;
    while (out.size() < bytes)
    {
        out += start;
    }
    return out;
}

std::string RandomBytes(size_t bytes)
{
    std::mt19937 random(99);
    std::string out(bytes, '\0');
    for (char& byte : out)
    {
        byte = static_cast<char>(random() & 0xFF);
    }
    return out;
}

// The bench's noise as libsndfile writes Opus, empty when it cannot.
std::string OpusNoise(const std::filesystem::path& path)
{
    return SndfileOggBytes(path, StereoNoise(48000, 20.0, 0.5, 3), SF_FORMAT_OPUS);
}

void TimeImport(const char* name, const std::filesystem::path& path)
{
    const auto start = std::chrono::steady_clock::now();
    std::string outcome;
    try
    {
        const AudioBuffer track = ReadAudioFile(path.wstring());
        char text[64];
        std::snprintf(text, sizeof text, "%.1f s of audio",
                      static_cast<double>(track.FrameCount()) / track.sampleRate);
        outcome = text;
    }
    catch (const std::exception& error)
    {
        outcome = std::string("refused: ") + error.what();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-10s %7.1f MB  import %8.3f s  (%s)\n", name,
                static_cast<double>(std::filesystem::file_size(path)) / kMegabyte, seconds,
                outcome.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brvl-ogg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    WriteAudioFile((folder / "base.ogg").wstring(), StereoNoise(kBenchRateHz, 20.0, 0.5, 3), {});
    const std::string base = FileBytes(folder / "base.ogg");
    const std::vector<std::string> packets = StreamPackets(base);
    if (packets.size() < 8)
    {
        std::fprintf(stderr, "the base stream did not encode\n");
        return 1;
    }
    static std::string opus;
    opus = OpusNoise(folder / "opus.ogg");
    if (opus.empty())
    {
        std::fprintf(stderr, "the Opus stream did not encode\n");
        return 1;
    }
    struct Case
    {
        const char* name;
        std::string (*make)(const std::string& base, const std::vector<std::string>& packets);
    };
    const Case cases[] = {
        {"base", [](const std::string& b, const std::vector<std::string>&) { return b; }},
        {"plain16", [](const std::string&, const std::vector<std::string>& p)
         { return RepeatedStream(p, 16 * kMegabyte, false); }},
        {"false16", [](const std::string& b, const std::vector<std::string>&)
         { return b + FalsePageStarts(16 * kMegabyte - b.size()); }},
        {"random16", [](const std::string& b, const std::vector<std::string>&)
         { return b + RandomBytes(16 * kMegabyte - b.size()); }},
        {"empty16", [](const std::string& b, const std::vector<std::string>&)
         { return b + LoneBeginningPages(16 * kMegabyte); }},
        {"plain100", [](const std::string&, const std::vector<std::string>& p)
         { return RepeatedStream(p, 100 * kMegabyte, false); }},
        {"flagged100", [](const std::string&, const std::vector<std::string>& p)
         { return RepeatedStream(p, 100 * kMegabyte, true); }},
        {"opus", [](const std::string&, const std::vector<std::string>&) { return opus; }},
        {"opusempty16", [](const std::string&, const std::vector<std::string>&)
         { return opus + LoneBeginningPages(16 * kMegabyte, OpusHeadPacket()); }},
    };
    for (const Case& c : cases)
    {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
        {
            wanted = wanted || std::strcmp(argv[i], c.name) == 0;
        }
        if (!wanted)
        {
            continue;
        }
        const std::filesystem::path path = folder / (std::string(c.name) + ".ogg");
        WriteBytes(path, c.make(base, packets));
        TimeImport(c.name, path);
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
