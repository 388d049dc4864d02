#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A named time series that a run attaches to its output: value i describes the
// audio at i / rate seconds from the start of the buffer.
struct MeterSeries
{
    std::string key;
    double rate = 0.0;
    std::vector<float> values;
};

// A single number measured by a run, in the unit its dotted key names.
struct StageMetric
{
    std::string key;
    double value = 0.0;
};

// How long a file's header says its audio is, against how much of it its reader
// found: a recorder that stopped mid-write leaves a header promising more. Both
// in frames; zero when the format states no length. A stream that states no
// length but marks its end (Ogg) is cut when that mark is missing.
struct SourceLength
{
    size_t declaredFrames = 0;
    size_t readFrames = 0;
    bool endMissing = false;
    // Audio lost inside the file, which reads on past it (a chained Ogg whose
    // middle stream was cut, a dropout): where the first loss falls in the
    // track, and the least number of frames all losses took, as far as the
    // file shows (0 where it shows none). A file read past a loss is no
    // shorter than it holds, so this leaves IsShort() alone.
    bool damaged = false;
    size_t damagedAtFrame = 0;
    size_t missingFrames = 0;

    bool IsShort() const { return readFrames < declaredFrames || endMissing; }
};

// One track (or one preview range) in memory. Always two channels, interleaved
// left then right; a mono source is duplicated by the readers, so the number of
// values is even and the frame count is half of it.
struct AudioBuffer
{
    int sampleRate = 0;
    std::vector<double> samples;
    std::vector<MeterSeries> meterSeries;
    std::vector<StageMetric> stageMetrics;
    SourceLength sourceLength; // set by the readers only
    // The rates other than sampleRate that the file's stream changes to
    // part-way, each once in the order met: its reader converted those parts
    // to sampleRate. Empty for a stream at one rate; set by the readers only.
    std::vector<int> convertedSourceRates;

    size_t FrameCount() const { return samples.size() / 2; }
};

// A copy of everything in the buffer but its samples, for a copy whose samples
// are made anew: copied with them, a long track's samples would be a track's
// memory touched for nothing.
inline AudioBuffer WithoutSamples(const AudioBuffer& buffer)
{
    // The binding names every field, so a field added to AudioBuffer stops
    // this compiling until it is copied here too.
    const auto& [sampleRate, samples, meterSeries, stageMetrics, sourceLength,
                 convertedSourceRates] = buffer;
    return {.sampleRate = sampleRate,
            .samples = {},
            .meterSeries = meterSeries,
            .stageMetrics = stageMetrics,
            .sourceLength = sourceLength,
            .convertedSourceRates = convertedSourceRates};
}

// What a full or preview run returns: the processed audio at the internal rate.
struct ProcessResult
{
    AudioBuffer audio;
};
