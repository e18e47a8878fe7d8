// Model path texts handed to the game. The game may keep the pointer rather than copy the text, so
// every text handed over lives until the process ends (not even library unload frees it), and
// equal texts share one copy: many variants use the same path.
#pragma once

#include <cstddef>
#include <string_view>

namespace rmf {

// A NUL-terminated copy of `text` that never moves and is never freed; the same pointer for equal
// texts. When memory runs out, the empty text (static storage): never a pointer that can dangle.
// Setup thread only.
const char* PooledModelPath(std::string_view text) noexcept;

struct ModelPathPoolStats {
  std::size_t texts = 0;      // distinct texts held
  std::size_t textBytes = 0;  // their bytes, terminators included
  std::size_t heldBytes = 0;  // estimate of all the pool holds: text blocks, lookup table, heap headers
};
ModelPathPoolStats GetModelPathPoolStats() noexcept;

}  // namespace rmf
