/*
 * Keeps one copy of each distinct text in a process-wide set and uses the address of that copy as
 * the handle. The constructor stores the handle in the caller's slot, but first asks Windows
 * whether the slot is writable, so that a bad pointer gives a diagnostic instead of a fault.
 */
#include "sim/fixed_strings.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "sim/checks/diagnostics.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {
std::mutex g_mutex;
std::set<std::string>& Pool() {
  static auto* pool = new std::set<std::string>();  // node-based: pooled copies never move
  return *pool;
}
}  // namespace

std::uint32_t PooledStringHandle(const char* text) {
  if (text == nullptr) return 0;
  std::lock_guard lock(g_mutex);
  // For a text already in the set, insert returns the existing element, hence the same address.
  // The comparison is case-sensitive.
  const std::string& pooled = *Pool().insert(text).first;
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pooled.c_str()));
}

namespace {
// The slot comes in ECX: a caller that passed it another way leaves ECX holding whatever it held.
bool IsWritableWord(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  if (address == nullptr || VirtualQuery(address, &info, sizeof info) == 0 || info.State != MEM_COMMIT) return false;
  const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  const auto end = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
  // The guard bit is combined with a base protection, so it needs its own test. The whole word
  // must fit: with a region ending at 0x5000, 0x4FFC passes and 0x4FFD fails.
  return (info.Protect & writable) != 0 && (info.Protect & PAGE_GUARD) == 0 &&
         reinterpret_cast<std::uintptr_t>(address) + sizeof(std::uint32_t) <= end;
}
}  // namespace

std::uint32_t* RMF_SIM_THISCALL ConstructFixedString(std::uint32_t* slot, const char* text) {
  if (!IsWritableWord(slot)) {
    char message[96];
    std::snprintf(message, sizeof message, "fixed-string constructor called with ECX = %p, not a writable slot",
                  static_cast<void*>(slot));
    RecordDiagnostic(message);
    return slot;
  }
  *slot = PooledStringHandle(text);
  return slot;
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
