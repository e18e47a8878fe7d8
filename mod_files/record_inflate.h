// Decompression of compressed records (record flag 0x00040000): a u32 decompressed size, then a
// zlib stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mod_files/byte_span.h"

namespace rmf::mod_files {

// The largest decompressed size accepted. The records the preview reads decompress to a few
// kilobytes; the cap keeps a forged size field from reserving gigabytes in a 32-bit process.
inline constexpr std::uint32_t kMaxInflatedRecordSize = 16u << 20;

// Inflates `data` into `out`, which ends up exactly the declared size. Refused, with the reason:
// data too short for the size field, a declared size above the cap, a damaged or cut-off stream,
// a stream that inflates to fewer or more bytes than declared. Never allocates more than the
// declared size plus one byte.
std::optional<std::string> InflateRecordData(Bytes data, std::vector<std::uint8_t>& out);

}  // namespace rmf::mod_files
