#pragma once

// One file's decode through libsndfile and, for an Ogg file, link by link as
// the page walk finds its links, each Opus link through libopusfile. Its
// parts: sndfile_decoder.cpp, what libsndfile reads (a stream whole, the
// errors in its words); ogg_chain_decode.cpp, an Ogg chain (its links in
// order, the Opus link, where and how much a loss is said).

#include "engine/audio_buffer.h"
#include "engine/io/decoded_block.h"
#include "engine/io/ogg_links.h"
#include "engine/io/pcm_sample.h"
#include "engine/io/read_error.h"
#include "engine/io/source_rate.h"
#include "base/unicode_text.h"

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// libsndfile's frame count for a stream that does not state its length, such
// as a FLAC piped out of an encoder.
constexpr sf_count_t kUnknownFrameCount = SF_COUNT_MAX;

// A figure of lost audio longer than this is no figure: the positions it
// comes from were crafted or damaged.
constexpr sf_count_t kLongestLossSeconds = 24 * 3600;

struct SndfileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class SndfileDecode
{
public:
    SndfileDecode(const std::wstring& path, const std::string& decoderName,
                  const DecodedBlock* sink = nullptr)
        : m_path(path), m_decoderName(decoderName), m_fsPath(WidePathToFs(path)), m_sink(sink)
    {
    }

    AudioBuffer Run();

private:
    [[noreturn]] void Fail(const std::string& detail) const
    {
        throw std::runtime_error(MakeReadError(m_path, m_decoderName, detail));
    }
    [[noreturn]] void FailToOpen(std::FILE* file, int64_t offset) const;
    // Fails when the stream header at offset of file states a rate no audio has.
    void FailOnStatedRate(std::FILE* file, int64_t offset) const;
    [[noreturn]] void FailOnRate(int64_t rateHz) const
    {
        Fail("unsupported sample rate: " + SourceRateRangeText(rateHz));
    }
    void DecodeChain(const OggLinks& chain);
    // Decodes link i of the chain, its views one after another; false when
    // the chain ends with it.
    bool DecodeLink(std::FILE* source, const std::vector<OggLink>& links, size_t i);
    // What DecodeLink found of a link before opening a decoder on it.
    struct LinkState
    {
        bool cutAfterWholeStreams = false;
        bool cutBeforeNext = false;
        bool noDecoder = false;
    };
    // The same for an Opus link, read by libopusfile over the link's bytes
    // alone: it finds its own way past a hole in them, and reports it.
    bool DecodeOpusLink(std::FILE* source, const std::vector<OggLink>& links, size_t i,
                        const LinkState& state);
    // Hands decoded frames (interleaved, `channels` of them) to the sink or
    // the track.
    template <typename Sample>
    void Keep(const Sample* samples, size_t frames, int channels, int rateHz)
    {
        AppendAsStereo(m_sink != nullptr ? m_block : m_buffer.samples, samples, frames, channels);
        m_decodedFrames += frames;
        // libopusfile hands over a packet (at most 120 ms) at a time: the
        // sink gets the audio in runs of about this many frames.
        constexpr size_t kSinkBlockFrames = 65536;
        if (m_block.size() >= 2 * kSinkBlockFrames)
        {
            FlushBlock(rateHz);
        }
    }
    void FlushBlock(int rateHz);
    // A stream's channels and rate are ones the track can hold; with
    // `framesStated`, it states at least one frame.
    void CheckStream(const SF_INFO& info, bool framesStated) const;
    // Reserves the track's memory for links [i, end) at the first stream that
    // decodes, in that stream's format.
    void ReserveChainOnce(const std::vector<OggLink>& links, size_t i, const SF_INFO& info);
    // The first stream's format is the track's; every later one must match.
    void CheckSameFormat(const SF_INFO& info, size_t link);
    // Notes audio lost inside the file, at `atFrame` of the track: at least
    // `missingFrames`.
    void NoteLoss(size_t atFrame, sf_count_t missingFrames);
    // The same for a stream no decoder opened, which states `span` frames by
    // its positions: counted in the track's format once a stream has set it.
    void NoteLostSpan(size_t atFrame, int64_t span);
    // Decodes the stream to where the decoder stops; returns how many frames
    // it fell short of `statedFrames` by. `reserve`: the track's memory for
    // the stream is not yet reserved.
    sf_count_t DecodeStream(SNDFILE* file, const SF_INFO& info, sf_count_t statedFrames,
                            sf_count_t endSlackFrames = 0, bool reserve = true);

    const std::wstring& m_path;
    const std::string& m_decoderName;
    const std::filesystem::path m_fsPath;
    // Where decoded blocks go in place of the buffer, when given.
    const DecodedBlock* m_sink;
    std::vector<double> m_block;
    size_t m_decodedFrames = 0;
    AudioBuffer m_buffer;
    // The format of the first stream that opened, the track's.
    SF_INFO m_format{};
    bool m_chained = false;
    // The chain's memory is reserved once, at its first stream that decodes.
    bool m_chainReserved = false;
    // Spans of positions of streams lost before any stream opened.
    int64_t m_unformattedSpan = 0;
    // The frames the link just decoded counts by its positions before its
    // audio (an Opus stream's pre-skip).
    int64_t m_linkPreSkip = 0;
};
