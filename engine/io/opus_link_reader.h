#pragma once

#include "engine/io/ogg_view_source.h"

#include <cstdint>
#include <memory>

struct OggOpusFile;

// One Opus link of an Ogg file read by libopusfile, the format's reference
// reader, over that link's bytes alone, at 48 kHz: frame for frame what it
// decodes of the stream. It reports what it meets; the chain's reader decides
// what is said of it.
class OpusLinkReader
{
public:
    static constexpr int kRateHz = 48000;
    // The most values one Read hands out: 120 ms of stereo, libopusfile's
    // longest packet.
    static constexpr int kMostReadValues = 2 * 5760;

    // Opens libopusfile over `source`, which must outlive the reader.
    explicit OpusLinkReader(OggViewSource& source);
    ~OpusLinkReader();
    OpusLinkReader(const OpusLinkReader&) = delete;
    OpusLinkReader& operator=(const OpusLinkReader&) = delete;

    // libopusfile read the stream's headers.
    bool IsOpen() const { return m_file != nullptr; }
    int Channels() const;
    // The stream's pre-skip: the frames its positions count before its audio.
    int64_t PreSkip() const;
    // libopusfile read the stream's positions at both its ends: it states
    // its length.
    bool StatesLength() const;
    // The frames the stream states from the first page libopusfile read to
    // its last (its positions less the pre-skip); 0 when it states none.
    int64_t StatedFrames() const;

    enum class Event
    {
        Audio,   // `frames` frames of interleaved float, the stream's channels
        Hole,    // pages lost or a packet that does not decode; it reads on
        End,     // the stream's last audio was read
        Stopped, // it cannot read on
    };
    Event Read(float* pcm, int& frames);
    // Where the next frame lies, as StatedFrames counts.
    int64_t Position() const;

private:
    struct Closer
    {
        void operator()(OggOpusFile* file) const;
    };
    std::unique_ptr<OggOpusFile, Closer> m_file;
};
