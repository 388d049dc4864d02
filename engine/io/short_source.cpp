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
    const SourceLength& length = track.sourceLength;
    if (!length.IsShort() || track.sampleRate <= 0)
    {
        return {};
    }
    const std::string read = "read " + SecondsText(length.readFrames, track.sampleRate) + " s";
    if (length.readFrames < length.declaredFrames)
    {
        return read + " of " + SecondsText(length.declaredFrames, track.sampleRate) + " s";
    }
    return read + "; the file does not state how long the track was";
}

std::string ShortSourceImportText(const AudioBuffer& track)
{
    const SourceLength& length = track.sourceLength;
    std::string text;
    if (length.damaged && track.sampleRate > 0)
    {
        // The figure is the least that was lost, as far as the file shows;
        // one that rounds to nothing says nothing.
        const std::string missing = SecondsText(length.missingFrames, track.sampleRate);
        text = "Part of the file is damaged at " +
               SecondsText(length.damagedAtFrame, track.sampleRate) +
               " s: " + (missing == "0.0" ? "some audio" : "at least " + missing + " s") +
               " could not be read.";
    }
    const std::string read = ShortSourceReadText(track);
    if (read.empty())
    {
        return text;
    }
    // Only a length the header declares can be fallen short of; a stream
    // that states none tells its cut by the end mark it lacks.
    const bool declared = length.readFrames < length.declaredFrames;
    return text + (text.empty() ? "" : " ") +
           (declared ? "The file ended before its header says it should: "
                     : "The file ended before its stream's end: ") +
           read + ".";
}
