// A mod's position in the game's load order, the top byte of the form IDs it defines.
#pragma once

#include <cstdint>

namespace rmf {

// The index the game gives a form that no loaded mod defines.
inline constexpr std::uint8_t kModNotLoaded = 0xFF;

}  // namespace rmf
