// Little-endian stores into an existing buffer, for tests that corrupt a file a writer made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmf::testsupport {

// Bytes past the end of the buffer are not written.
inline void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace rmf::testsupport
