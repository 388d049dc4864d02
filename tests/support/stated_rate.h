#pragma once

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
