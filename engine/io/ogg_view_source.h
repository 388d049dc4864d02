#pragma once

#include "engine/io/ogg_links.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// One view of an Ogg link (its bytes, or the pages after a hole in it behind
// its header pages), seen by a decoder as a file of its own: reads, seeks and
// tells past the view's end are refused as at a file's end.
class OggViewSource
{
public:
    OggViewSource(std::FILE* file, const OggView& view);

    int64_t Length() const { return m_length; }
    int64_t Tell() const { return m_position; }
    // The new position, -1 (the position unchanged) when it lies outside the view.
    int64_t Seek(int64_t offset, int whence);
    // The bytes read, fewer than `count` at the view's end or a read error.
    int64_t Read(void* buffer, int64_t count);

private:
    // Overlays the page headers that are read other than they are stored
    // on the file's bytes [first, first + count), found by their offsets.
    void Overlay(unsigned char* bytes, int64_t first, int64_t count) const;

    std::FILE* m_file;
    const OggView& m_view;
    std::vector<int64_t> m_runStarts;
    int64_t m_length = 0;
    int64_t m_position = 0;
};

// The view a decoder's read callbacks are handed as their opaque data.
inline OggViewSource& ViewSourceOf(void* data)
{
    return *static_cast<OggViewSource*>(data);
}
