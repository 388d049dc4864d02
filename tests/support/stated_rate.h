#pragma once

#include "tests/support/ogg_pages.h"

#include <cstdint>
#include <string>

// A FLAC file's bytes with another rate stated in its STREAMINFO: the first
// metadata block after "fLaC" and its block header, whose rate's 20 bits
// follow 10 bytes of block and frame sizes. The frames keep their own.
inline std::string WithStatedFlacRate(std::string file, uint32_t rateHz)
{
    file[18] = static_cast<char>(rateHz >> 12);
    file[19] = static_cast<char>(rateHz >> 4);
    file[20] = static_cast<char>(((rateHz & 0x0F) << 4) | (file[20] & 0x0F));
    return file;
}

// An Ogg file's bytes with another rate stated in the header packet on its
// first page: a Vorbis identification header (its rate) and an OpusHead (its
// source's rate) both hold it in the four bytes from their byte 12. The
// page's checksum is made right for it.
inline std::string WithStatedOggRate(std::string file, uint32_t rateHz)
{
    const size_t headerBytes = 27 + static_cast<unsigned char>(file[26]);
    for (size_t i = 0; i < 4; ++i)
    {
        file[headerBytes + 12 + i] = static_cast<char>(rateHz >> (8 * i));
    }
    SetPageChecksum(file, 0);
    return file;
}
