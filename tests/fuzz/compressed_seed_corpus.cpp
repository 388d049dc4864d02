// Writes the seed files of the FLAC, Ogg and MP3 reader fuzzers: a fraction of
// a second of a stereo and of a mono tone in each format, a two-link Ogg
// chain, and Ogg files cut, joined and damaged. Built by tests/fuzz/CMakeLists.txt , run by
// scripts/build-fuzz.sh and before the seed replays.
#include <sndfile.h>

#include <cmath>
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
    return ok ? 0 : 1;
}
