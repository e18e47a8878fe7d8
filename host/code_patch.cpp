#include "host/code_patch.h"

#include <windows.h>

#include <cstring>

namespace rmf {
namespace {

struct ProtectedRange {
  void* address;
  DWORD oldProtection;
};

}  // namespace

// The jump is written as its opcode and its displacement, each range made writable on its own;
// both ranges are changed before either is written. Old protections come back in reverse order,
// so that overlapping ranges end as they began; then the instruction cache is flushed, as Windows
// asks of code that modifies code.
bool WriteJump(std::uintptr_t target, const void* destination) {
  ProtectedRange ranges[2] = {{reinterpret_cast<void*>(target), 0}, {reinterpret_cast<void*>(target + 1), 0}};
  int changed = 0;
  for (ProtectedRange& range : ranges) {
    if (!VirtualProtect(range.address, 4, PAGE_EXECUTE_READWRITE, &range.oldProtection)) break;
    ++changed;
  }
  const bool writable = changed == 2;
  if (writable) {
    const std::uint8_t opcode = 0xE9;
    const std::uint32_t displacement =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(destination) - (target + 5));
    std::memcpy(reinterpret_cast<void*>(target), &opcode, 1);
    std::memcpy(reinterpret_cast<void*>(target + 1), &displacement, 4);
  }
  for (int i = changed - 1; i >= 0; --i) {
    DWORD ignored = 0;
    VirtualProtect(ranges[i].address, 4, ranges[i].oldProtection, &ignored);
  }
  if (writable) FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(target), 5);
  return writable;
}

}  // namespace rmf
