// A mod's position in the game's load order, the top byte of the form IDs it defines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rmf {

// The index the game gives a form that no loaded mod defines.
inline constexpr std::uint8_t kModNotLoaded = 0xFF;

// Whether a file is the one asked for by name: the whole name, A-Z case ignored.
bool IsModNamed(std::string_view fileName, std::string_view name);

// The position of the first of `fileNames` (the game's order) that IsModNamed `name`; -1 when none.
int ModPositionByName(const std::vector<std::string_view>& fileNames, std::string_view name);

// The mod index of a file at this position: kModNotLoaded when there is none, and from position
// 255 on, where no load index is left (255 itself is the not-loaded mark).
std::uint8_t ModIndexAtPosition(int position);

}  // namespace rmf
