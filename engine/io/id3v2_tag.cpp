/*
 * Works out the total length an ID3v2 header claims, from its synchsafe size field and its footer
 * flag.
 */
#include "engine/io/id3v2_tag.h"

#include <cstring>

namespace
{

constexpr unsigned char kId3v2FooterFlag = 0x10;

} // namespace

int64_t ClaimedId3v2Bytes(const unsigned char* header, size_t count)
{
    if (count < kId3v2HeaderBytes || std::memcmp(header, "ID3", 3) != 0)
    {
        return 0;
    }
    int64_t body = 0;
    // Bytes 6 to 9 hold 7 bits each, most significant first. For example, 00 00 02 01 gives
    // 2*128+1 = 257 body bytes, so 267 in all without a footer.
    for (size_t i = 6; i < kId3v2HeaderBytes; ++i)
    {
        if (header[i] & 0x80)
        {
            return 0;
        }
        body = (body << 7) | header[i];
    }
    const int64_t footer = (header[5] & kId3v2FooterFlag) ? kId3v2HeaderBytes : 0;
    return static_cast<int64_t>(kId3v2HeaderBytes) + body + footer;
}
