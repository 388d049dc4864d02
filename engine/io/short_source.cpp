#include "engine/io/short_source.h"

#include <cstdio>

namespace
{

std::string SecondsText(size_t frames, int sampleRate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f",
                  static_cast<double>(frames) / static_cast<double>(sampleRate));
    return text;
}

} // namespace

std::string ShortSourceReadText(const AudioBuffer& track)
{
    if (!track.sourceLength.IsShort() || track.sampleRate <= 0)
    {
        return {};
    }
    return "read " + SecondsText(track.sourceLength.readFrames, track.sampleRate) + " s of " +
           SecondsText(track.sourceLength.declaredFrames, track.sampleRate) + " s";
}
