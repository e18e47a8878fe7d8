// Byte spans of mod files and the range check made before every load (the loads themselves,
// shared with the archive reader, are in assets/little_endian.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "assets/little_endian.h"

namespace rmf::mod_files {

using Bytes = std::span<const std::uint8_t>;

// [offset, offset + size) lies inside a region of `limit` bytes. Computed in 64 bits, and without
// adding offset and size, so that no stored size can wrap the check.
constexpr bool FitsWithin(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
  return offset <= limit && size <= limit - offset;
}

// A record, group or subrecord type as the four bytes stored in the file, read as a u32.
using Tag = std::uint32_t;
constexpr Tag MakeTag(const char (&text)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(text[0])} | std::uint32_t{static_cast<std::uint8_t>(text[1])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(text[2])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(text[3])} << 24;
}

// The tag for messages: printable ASCII as it is, any other byte as \xNN.
std::string TagText(Tag tag);

}  // namespace rmf::mod_files
