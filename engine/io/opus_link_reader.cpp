#include "engine/io/opus_link_reader.h"

#include "engine/io/ogg_decode_counts.h"

#include <opusfile.h>

#include <algorithm>
#include <cstdio>

namespace
{

int ReadBytes(void* stream, unsigned char* buffer, int count)
{
    return static_cast<int>(ViewSourceOf(stream).Read(buffer, count));
}

int SeekBytes(void* stream, opus_int64 offset, int whence)
{
    return ViewSourceOf(stream).Seek(offset, whence) < 0 ? -1 : 0;
}

opus_int64 TellBytes(void* stream)
{
    return ViewSourceOf(stream).Tell();
}

// The source belongs to the caller.
const OpusFileCallbacks kViewCallbacks{ReadBytes, SeekBytes, TellBytes, nullptr};
// Read as a stream, front to back: libopusfile refuses to open a link whose
// positions it cannot make sense of from its two ends (a stream cut within its
// second audio page), and reads it as a stream all the same.
const OpusFileCallbacks kStreamCallbacks{ReadBytes, nullptr, nullptr, nullptr};

} // namespace

void OpusLinkReader::Closer::operator()(OggOpusFile* file) const
{
    op_free(file);
}

OpusLinkReader::OpusLinkReader(OggViewSource& source)
{
    int error = 0;
    m_file.reset(op_open_callbacks(&source, &kViewCallbacks, nullptr, 0, &error));
    CountOggDecoderOpened(m_file ? op_link_count(m_file.get()) : 0);
    if (!m_file && source.Seek(0, SEEK_SET) == 0)
    {
        m_file.reset(op_open_callbacks(&source, &kStreamCallbacks, nullptr, 0, &error));
        CountOggDecoderOpened(m_file ? 1 : 0);
    }
}

OpusLinkReader::~OpusLinkReader() = default;

int OpusLinkReader::Channels() const
{
    return op_channel_count(m_file.get(), -1);
}

int64_t OpusLinkReader::PreSkip() const
{
    const OpusHead* head = op_head(m_file.get(), -1);
    return head != nullptr ? int64_t{head->pre_skip} : 0;
}

bool OpusLinkReader::StatesLength() const
{
    return op_seekable(m_file.get()) != 0;
}

int64_t OpusLinkReader::StatedFrames() const
{
    return op_seekable(m_file.get()) != 0 ? std::max<int64_t>(op_pcm_total(m_file.get(), -1), 0)
                                          : 0;
}

OpusLinkReader::Event OpusLinkReader::Read(float* pcm, int& frames)
{
    frames = 0;
    const int got = op_read_float(m_file.get(), pcm, kMostReadValues, nullptr);
    if (got > 0)
    {
        frames = got;
        return Event::Audio;
    }
    if (got == 0)
    {
        return Event::End;
    }
    return got == OP_HOLE || got == OP_EBADPACKET ? Event::Hole : Event::Stopped;
}

int64_t OpusLinkReader::Position() const
{
    return std::max<int64_t>(op_pcm_tell(m_file.get()), 0);
}
