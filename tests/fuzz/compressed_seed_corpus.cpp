// Writes the seed files of the FLAC, Ogg and MP3 reader fuzzers: a fraction of
// a second of a stereo and of a mono tone in each format, a two-link Ogg
// chain, Ogg and MP3 files cut, joined and damaged, Opus whose page positions
// are off its packets, Opus chains cut, holed and damaged, and FLAC files short
// of their stated length. Built by
// tests/fuzz/CMakeLists.txt , run by
// scripts/build-fuzz.sh and before the seed replays.
#include "tests/support/ogg_pages.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// A tone, or noise (which spans more pages in fewer seconds).
bool WriteTone(const std::string& path, int format, int channels, int rateHz, double seconds,
               bool noise = false)
{
    SF_INFO info{};
    info.samplerate = rateHz;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const auto frames = static_cast<sf_count_t>(rateHz * seconds);
    std::vector<double> samples(static_cast<size_t>(frames * channels));
    unsigned state = 1;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        state = state * 1103515245u + 12345u;
        samples[i] = noise ? static_cast<double>(state >> 16) / 65536.0 - 0.5
                           : 0.5 * std::sin(0.05 * static_cast<double>(i / channels));
    }
    sf_writef_double(file, samples.data(), frames);
    return sf_close(file) == 0;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The offset of the first MPEG Layer III frame header at or after `from`: a
// sync of eleven set bits, then the layer's code.
size_t NextMp3Frame(const std::string& stream, size_t from)
{
    for (size_t i = from; i + 1 < stream.size(); ++i)
    {
        const auto second = static_cast<unsigned char>(stream[i + 1]);
        if (static_cast<unsigned char>(stream[i]) == 0xFF && (second & 0xE6) == 0xE2)
        {
            return i;
        }
    }
    return std::string::npos;
}

// MP3 streams cut, joined and damaged: the stereo and mono ones joined (a
// change of rate and channels), a longer stream cut, alone and joined to the
// stereo one, and with a dropout of zeros and with a lost frame.
bool WriteMp3Seeds(const std::string& folder)
{
    // Long enough for a few frames on either side of a cut or damage, short
    // enough for the fuzzer's input length.
    if (!WriteTone(folder + "long.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050, 0.3))
    {
        return false;
    }
    const std::string stereo = Bytes(folder + "stereo.mp3");
    const std::string mono = Bytes(folder + "mono.mp3");
    std::string damaged = Bytes(folder + "long.mp3");
    const std::string cut = damaged.substr(0, damaged.size() * 2 / 3);
    std::ofstream(folder + "joined.mp3", std::ios::binary) << stereo << mono;
    std::ofstream(folder + "cut.mp3", std::ios::binary) << cut;
    std::ofstream(folder + "cut-joined.mp3", std::ios::binary) << cut << stereo;
    const size_t frame = NextMp3Frame(damaged, damaged.size() / 2);
    const size_t next = frame == std::string::npos ? frame : NextMp3Frame(damaged, frame + 4);
    if (next == std::string::npos || next + 100 > damaged.size())
    {
        std::fprintf(stderr, "long.mp3 holds too few frames to damage\n");
        return false;
    }
    std::ofstream(folder + "lost-frame.mp3", std::ios::binary)
        << damaged.substr(0, frame) << damaged.substr(next);
    damaged.replace(frame + 8, 100, std::string(100, '\0'));
    std::ofstream(folder + "dropout.mp3", std::ios::binary) << damaged;
    return true;
}

// Every audio page's granule position but the last's moved `shift` samples on, each
// page's checksum made right again, as some converters write Opus.
std::string WithShiftedGranules(std::string file, int64_t shift)
{
    size_t page = 0;
    for (int index = 0; page + 27 <= file.size() && file.compare(page, 4, "OggS") == 0; ++index)
    {
        size_t length = 27 + static_cast<unsigned char>(file[page + 26]);
        for (size_t i = page + 27; i < page + 27 + static_cast<unsigned char>(file[page + 26]); ++i)
        {
            length += static_cast<unsigned char>(file[i]);
        }
        const bool last = page + length >= file.size();
        if (index >= 2 && !last)
        {
            int64_t granule = 0;
            std::memcpy(&granule, &file[page + 6], sizeof(granule));
            granule += shift;
            std::memcpy(&file[page + 6], &granule, sizeof(granule));
            SetPageChecksum(file, page);
        }
        page += length;
    }
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        return 2;
    }
    const std::string out = argv[1];
    struct Format
    {
        const char* name;
        int code;
    };
    const Format formats[] = {
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    bool ok = true;
    for (const Format& format : formats)
    {
        const std::string folder = out + "/corpus-" + format.name + "/";
        ok = WriteTone(folder + "stereo." + format.name, format.code, 2, 44100, 0.02) && ok;
        ok = WriteTone(folder + "mono." + format.name, format.code, 1, 22050, 0.02) && ok;
    }
    const std::string folder = out + "/corpus-ogg/";
    const std::string link = Bytes(folder + "stereo.ogg");
    std::ofstream(folder + "chain.ogg", std::ios::binary) << link << link;
    // Cut, joined and damaged streams, where the page walk passes over bytes
    // and resumes after holes: a chain whose first stream was cut, one whose
    // streams were both cut within their headers, and a longer stream with a
    // dropout of zeros and a lost page.
    std::ofstream(folder + "cut-chain.ogg", std::ios::binary)
        << link.substr(0, link.size() * 2 / 3) << link;
    std::ofstream(folder + "headers-cut-chain.ogg", std::ios::binary)
        << link.substr(0, 2000) << link.substr(0, 3000);
    ok = WriteTone(folder + "long.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 1.0) && ok;
    std::string damaged = Bytes(folder + "long.ogg");
    const size_t page = damaged.find("OggS", damaged.size() / 2);
    if (page != std::string::npos && page + 400 < damaged.size())
    {
        const size_t next = damaged.find("OggS", page + 4);
        damaged.replace(page + 40, 300, std::string(300, '\0'));
        std::ofstream(folder + "dropout.ogg", std::ios::binary) << damaged;
        if (next != std::string::npos)
        {
            std::ofstream(folder + "lost-page.ogg", std::ios::binary)
                << damaged.substr(0, page) << damaged.substr(next);
        }
    }
    ok = WriteMp3Seeds(out + "/corpus-mp3/") && ok;
    // Opus, whole and with its page positions a few hundred samples off its
    // packets, chained.
    ok = WriteTone(folder + "opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 48000, 0.3) && ok;
    const std::string shifted = WithShiftedGranules(Bytes(folder + "opus.ogg"), 312);
    std::ofstream(folder + "opus-shifted.ogg", std::ios::binary) << shifted;
    std::ofstream(folder + "opus-shifted-chain.ogg", std::ios::binary)
        << shifted << Bytes(folder + "opus.ogg");
    // An Opus chain whose first stream was cut, one whose middle stream lost
    // its page before the end page, one whose first stream's tags page is
    // damaged before a stream of shifted positions (within the harness's
    // 16 KiB), and one with lone identification pages between its streams.
    const std::string opus = Bytes(folder + "opus.ogg");
    const std::vector<size_t> opusPages = PageOffsets(opus);
    std::ofstream(folder + "opus-cut-chain.ogg", std::ios::binary)
        << opus.substr(0, opus.size() * 2 / 3) << opus;
    if (opusPages.size() >= 4)
    {
        const size_t beforeEnd = opusPages[opusPages.size() - 2];
        std::ofstream(folder + "opus-hole-before-end-chain.ogg", std::ios::binary)
            << opus << opus.substr(0, beforeEnd) << opus.substr(opusPages.back()) << opus;
        std::string tags = opus;
        tags[opusPages[1] + 40] = static_cast<char>(tags[opusPages[1] + 40] ^ 0x10);
        std::ofstream(folder + "opus-tags-damaged-chain.ogg", std::ios::binary) << tags << shifted;
    }
    std::ofstream(folder + "opus-lone-heads-chain.ogg", std::ios::binary)
        << opus << LoneBeginningPages(20 * 47, OpusHeadPacket()) << opus;
    // Streams of no audio between and after whole ones, a header packet
    // damaged under a good checksum, a stream cut within its first page
    // before the next, a page whose packets' tables of contents count no
    // frames, and a last position 25 hours past the audio.
    std::ofstream(folder + "opus-empty-between-chain.ogg", std::ios::binary)
        << opus << OpusStreamOfNoAudio(31, false) << opus;
    std::ofstream(folder + "opus-empty-at-end-chain.ogg", std::ios::binary)
        << opus << OpusStreamOfNoAudio(31, false);
    std::ofstream(folder + "opus-headers-ended-chain.ogg", std::ios::binary)
        << opus << OpusStreamOfNoAudio(32, true) << opus;
    std::ofstream(folder + "opus-first-page-cut-chain.ogg", std::ios::binary)
        << opus << opus.substr(0, 30) << opus;
    if (opusPages.size() >= 4)
    {
        for (const auto& [name, page, byte] :
             {std::tuple{"head-version", 0, 28 + 8}, std::tuple{"tags-vendor-length", 1, 0}})
        {
            std::string damaged = opus;
            const size_t at = page == 0 ? opusPages[0] + byte : damaged.find("OpusTags") + 11;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
            SetPageChecksum(damaged, opusPages[static_cast<size_t>(page)]);
            std::ofstream(folder + "opus-" + name + "-damaged-chain.ogg", std::ios::binary)
                << damaged << opus;
        }
        std::string undecodable = opus;
        const size_t middle = opusPages[opusPages.size() / 2];
        const auto* header = reinterpret_cast<const unsigned char*>(undecodable.data() + middle);
        size_t at = middle + 27 + header[26];
        for (size_t segment = 0; segment < header[26]; ++segment)
        {
            const size_t lacing = header[27 + segment];
            if (lacing >= 2 && (segment == 0 || header[27 + segment - 1] < 255))
            {
                undecodable[at] = static_cast<char>(0xFB);
                undecodable[at + 1] = 0;
            }
            at += lacing;
        }
        SetPageChecksum(undecodable, middle);
        std::ofstream(folder + "opus-undecodable-page.ogg", std::ios::binary) << undecodable;
        std::string pastEnd = opus;
        const size_t last = opusPages.back();
        int64_t granule = 0;
        std::memcpy(&granule, pastEnd.data() + last + 6, sizeof(granule));
        granule += int64_t{25} * 3600 * 48000;
        std::memcpy(pastEnd.data() + last + 6, &granule, sizeof(granule));
        SetPageChecksum(pastEnd, last);
        std::ofstream(folder + "opus-end-25-hours-past.ogg", std::ios::binary) << pastEnd;
    }
    // Damage in a stream's first pages: its first audio page lost or
    // partly zeroed, its beginning page or its comment and setup page
    // damaged between whole streams; and streams short of their stated
    // length: an overstated last position, a first packet's lacing halved.
    ok =
        WriteTone(folder + "pages.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 1.6, true) && ok;
    ok = WriteTone(folder + "short.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 0.1) && ok;
    const std::string whole = Bytes(folder + "pages.ogg");
    const std::string other = Bytes(folder + "short.ogg");
    const std::vector<size_t> starts = PageOffsets(whole);
    if (starts.size() >= 4)
    {
        std::ofstream(folder + "first-audio-page-lost.ogg", std::ios::binary)
            << whole.substr(0, starts[2]) << whole.substr(starts[3]);
        std::string zeroed = whole;
        zeroed.replace(starts[2] + 60, 64, std::string(64, '\0'));
        std::ofstream(folder + "first-audio-page-zeros.ogg", std::ios::binary) << zeroed;
        for (const size_t page : {size_t{0}, size_t{1}})
        {
            std::string flipped = whole;
            flipped[starts[page] + 10] = static_cast<char>(flipped[starts[page] + 10] ^ 0x40);
            std::ofstream(folder + (page == 0 ? "beginning" : "header") + "-damaged-chain.ogg",
                          std::ios::binary)
                << other << flipped << other;
        }
        // Its identification header's version changed, its checksum made
        // to hold again; and a stream of no audio between two.
        std::string version = whole;
        version[starts[1] - 30 + 7] = static_cast<char>(version[starts[1] - 30 + 7] ^ 0x40);
        SetPageChecksum(version, 0);
        std::ofstream(folder + "identification-damaged-chain.ogg", std::ios::binary)
            << other << version << other;
        ok = WriteTone(folder + "empty.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 0.0) && ok;
        std::ofstream(folder + "empty-between-chain.ogg", std::ios::binary)
            << other << Bytes(folder + "empty.ogg") << other;
        std::string overstated = whole;
        const size_t last = starts.back();
        overstated.replace(last + 6, 8, std::string("\x00\x10\xa5\xd4\xe8\x00\x00\x00", 8));
        SetPageChecksum(overstated, last);
        std::ofstream(folder + "overstated-end.ogg", std::ios::binary) << overstated;
        std::string shortened = whole;
        const size_t middle = starts[starts.size() / 2];
        auto& lacing = reinterpret_cast<unsigned char&>(shortened[middle + 27]);
        lacing = static_cast<unsigned char>(lacing / 2);
        SetPageChecksum(shortened, middle);
        std::ofstream(folder + "lacing-shortened.ogg", std::ios::binary) << shortened;
    }
    const std::string flacFolder = out + "/corpus-flac/";
    ok =
        WriteTone(flacFolder + "long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 0.3) && ok;
    std::string flac = Bytes(flacFolder + "long.flac");
    if (flac.size() > 26)
    {
        std::ofstream(flacFolder + "cut.flac", std::ios::binary) << flac.substr(0, flac.size() / 2);
        // STREAMINFO's total sample count (the low four bits of byte 21 and
        // bytes 22 to 25) at its most, 2^36 - 1.
        flac[21] = static_cast<char>(flac[21] | 0x0F);
        flac.replace(22, 4, 4, '\xFF');
        std::ofstream(flacFolder + "overstated.flac", std::ios::binary) << flac;
    }
    return ok ? 0 : 1;
}
