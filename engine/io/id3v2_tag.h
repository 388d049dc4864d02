#pragma once

#include <cstddef>
#include <cstdint>

// The 10 bytes of an ID3v2 tag's header: "ID3", version, flags, size.
constexpr size_t kId3v2HeaderBytes = 10;

// The bytes an ID3v2 tag that opens `header` (a file's first bytes) claims:
// header, body and footer; 0 when no tag opens it or its size field is not
// synchsafe.
int64_t ClaimedId3v2Bytes(const unsigned char* header, size_t count);
