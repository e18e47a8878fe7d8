// Little-endian loads from byte spans, for the readers of the game's file formats (archives here,
// mod files in preview/). The caller has checked that the bytes exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rmf {

inline std::uint16_t LoadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t LoadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
         std::uint32_t{bytes[at + 3]} << 24;
}

}  // namespace rmf
