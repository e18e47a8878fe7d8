// The game's code pages: the simulator writes a 5-byte relative jump at each game function to its
// own implementation and leaves the page execute-read, like a real code section, so a plugin has
// to change the protection before it patches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace rmf::sim {

bool WriteJump(std::uintptr_t at, std::uintptr_t to);
std::array<std::uint8_t, 5> ReadCode(std::uintptr_t at);
std::optional<std::uintptr_t> JumpTarget(std::uintptr_t at);  // when the bytes at `at` are E9 rel32
std::uint32_t ProtectionOf(std::uintptr_t at);
std::uint32_t ProtectionOfRange(std::uintptr_t at, std::size_t size);  // 0 when pages differ
std::string ProtectionName(std::uint32_t protection);

}  // namespace rmf::sim
