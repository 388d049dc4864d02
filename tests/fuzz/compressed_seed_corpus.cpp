// Writes the seed files of the FLAC, Ogg and MP3 reader fuzzers: a fraction of
// a second of a stereo and of a mono tone in each format, a two-link Ogg
// chain, Ogg and MP3 files cut, joined and damaged, and Opus whose page
// positions are off its packets. Built by tests/fuzz/CMakeLists.txt , run by
// scripts/build-fuzz.sh and before the seed replays.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

bool WriteTone(const std::string& path, int format, int channels, int rateHz, double seconds)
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
    for (size_t i = 0; i < samples.size(); ++i)
    {
        samples[i] = 0.5 * std::sin(0.05 * static_cast<double>(i / channels));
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

// The Ogg page checksum: CRC-32 with the generator 0x04C11DB7, unreflected,
// from zero, over the page with its checksum field zeroed.
uint32_t OggChecksum(const std::string& page)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i)
    {
        crc ^= static_cast<uint32_t>(i >= 22 && i < 26 ? 0 : static_cast<unsigned char>(page[i]))
               << 24;
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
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
            const uint32_t crc = OggChecksum(file.substr(page, length));
            for (int i = 0; i < 4; ++i)
            {
                file[page + 22 + i] = static_cast<char>(crc >> (8 * i));
            }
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
    return ok ? 0 : 1;
}
