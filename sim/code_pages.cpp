/*
 * Writes and decodes 5-byte relative jumps in code memory and reports page protections. WriteJump
 * stores the distance counted from the end of the jump, and JumpTarget adds it back. The
 * protection helpers pass on raw Windows constants.
 */
#include "sim/code_pages.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace rmf::sim {

bool WriteJump(std::uintptr_t at, std::uintptr_t to) {
  auto* code = reinterpret_cast<std::uint8_t*>(at);
  DWORD old = 0;
  if (!VirtualProtect(code, 5, PAGE_EXECUTE_READWRITE, &old)) return false;
  // From 0x1000 to 0x3000 this is 0x3000 - 0x1005 = 0x1FFB. A backward jump wraps: from 0x3000 to
  // 0x1000 gives 0xFFFFDFFB, which JumpTarget's 32-bit addition wraps back.
  const auto displacement = static_cast<std::uint32_t>(to - (at + 5));
  code[0] = 0xE9;
  std::memcpy(code + 1, &displacement, 4);
  DWORD ignored = 0;
  // The page ends up execute-read whatever it was before. If this call fails, the result is false
  // although the jump is already written.
  const bool restored = VirtualProtect(code, 5, PAGE_EXECUTE_READ, &ignored) != 0;
  FlushInstructionCache(GetCurrentProcess(), code, 5);
  return restored;
}

std::array<std::uint8_t, 5> ReadCode(std::uintptr_t at) {
  std::array<std::uint8_t, 5> bytes{};
  std::memcpy(bytes.data(), reinterpret_cast<const void*>(at), bytes.size());
  return bytes;
}

std::optional<std::uintptr_t> JumpTarget(std::uintptr_t at) {
  const auto bytes = ReadCode(at);
  if (bytes[0] != 0xE9) return std::nullopt;
  std::uint32_t displacement = 0;
  std::memcpy(&displacement, bytes.data() + 1, 4);
  return static_cast<std::uintptr_t>(at + 5 + displacement);
}

std::uint32_t ProtectionOf(std::uintptr_t at) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) == 0) return 0;
  return info.Protect;
}

// Compares the pages of the first and last byte, so size must be at least 1. Five bytes at 0x1FFE
// end at 0x2002 and touch two pages.
std::uint32_t ProtectionOfRange(std::uintptr_t at, std::size_t size) {
  const std::uint32_t first = ProtectionOf(at);
  return ProtectionOf(at + size - 1) == first ? first : 0;
}

std::string ProtectionName(std::uint32_t protection) {
  switch (protection) {
    case PAGE_NOACCESS:
      return "PAGE_NOACCESS";
    case PAGE_READONLY:
      return "PAGE_READONLY";
    case PAGE_READWRITE:
      return "PAGE_READWRITE";
    case PAGE_WRITECOPY:
      return "PAGE_WRITECOPY";
    case PAGE_EXECUTE:
      return "PAGE_EXECUTE";
    case PAGE_EXECUTE_READ:
      return "PAGE_EXECUTE_READ";
    case PAGE_EXECUTE_READWRITE:
      return "PAGE_EXECUTE_READWRITE";
    case PAGE_EXECUTE_WRITECOPY:
      return "PAGE_EXECUTE_WRITECOPY";
    case 0:
      return "mixed";
    // Modifier bits also land here: PAGE_READWRITE with PAGE_GUARD prints as 0x104.
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(protection));
      return text;
    }
  }
}

}  // namespace rmf::sim
