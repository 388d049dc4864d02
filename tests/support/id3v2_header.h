#pragma once

#include <cstdint>
#include <string>

// An ID3v2.4 header whose synchsafe size field claims the given body length.
inline std::string Id3v2Header(uint32_t bodyBytes)
{
    return std::string("ID3\x04\x00\x00", 6) + static_cast<char>((bodyBytes >> 21) & 0x7F) +
           static_cast<char>((bodyBytes >> 14) & 0x7F) +
           static_cast<char>((bodyBytes >> 7) & 0x7F) + static_cast<char>(bodyBytes & 0x7F);
}
