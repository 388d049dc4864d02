/*
 * Presents one OggView to a decoder as a file of its own, with the view's runs laid end to end.
 * Read turns the position into a run and a file offset, reads the stored bytes, then overlays the
 * patched header bytes of the pages it touched. Seek only moves the position within the view. The
 * view is held by reference, so it must outlive the source.
 */
#include "engine/io/ogg_view_source.h"

#include <algorithm>
#include <cstring>
#include <tuple>

OggViewSource::OggViewSource(std::FILE* file, const OggView& view) : m_file(file), m_view(view)
{
    for (const OggByteRun& run : view.runs)
    {
        // Starts ascend, so runs of 100 and 50 bytes start at 0 and 100, and the length is 150.
        m_runStarts.push_back(m_length);
        m_length += run.length;
    }
}

int64_t OggViewSource::Seek(int64_t offset, int whence)
{
    const int64_t base = whence == SEEK_CUR ? m_position : whence == SEEK_END ? m_length : 0;
    // A position below 0 or past the length is refused, and the check never forms base + offset
    // out of range.
    if (offset < -base || offset > m_length - base)
    {
        return -1;
    }
    m_position = base + offset;
    return m_position;
}

int64_t OggViewSource::Read(void* buffer, int64_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    int64_t total = 0;
    while (total < count && m_position < m_length)
    {
        // The run the position lies in.
        const size_t run = static_cast<size_t>(
            std::upper_bound(m_runStarts.begin(), m_runStarts.end(), m_position) -
            m_runStarts.begin() - 1);
        const int64_t within = m_position - m_runStarts[run];
        const int64_t wanted = std::min(count - total, m_view.runs[run].length - within);
        const int64_t first = m_view.runs[run].offset + within;
        // Runs need not touch in the file, so each one is sought afresh.
        if (fseeko(m_file, first, SEEK_SET) != 0)
        {
            break;
        }
        const auto got =
            static_cast<int64_t>(std::fread(bytes + total, 1, static_cast<size_t>(wanted), m_file));
        Overlay(bytes + total, first, got);
        total += got;
        m_position += got;
        // A short read ends the loop, so total falls short of count.
        if (got < wanted)
        {
            break;
        }
    }
    return total;
}

void OggViewSource::Overlay(unsigned char* bytes, int64_t first, int64_t count) const
{
    const int64_t last = first + count;
    constexpr auto kPatchEnd =
        OggPagePatch::kFirstByte +
        static_cast<int64_t>(std::tuple_size_v<decltype(OggPagePatch::bytes)>);
    // Patches are in file order; a patch at offset - 26 or later may reach first, as one at 80
    // covers bytes 85 to 105.
    auto patch =
        std::lower_bound(m_view.patches.begin(), m_view.patches.end(), first - kPatchEnd,
                         [](const OggPagePatch& p, int64_t offset) { return p.offset < offset; });
    for (; patch != m_view.patches.end() && patch->offset + OggPagePatch::kFirstByte < last;
         ++patch)
    {
        const int64_t patchFirst = patch->offset + OggPagePatch::kFirstByte;
        const int64_t from = std::max(first, patchFirst);
        const int64_t to = std::min(last, patch->offset + kPatchEnd);
        if (from < to)
        {
            std::memcpy(bytes + (from - first), patch->bytes.data() + (from - patchFirst),
                        static_cast<size_t>(to - from));
        }
    }
}
