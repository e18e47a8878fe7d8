/*
 * Counts what one loaded module takes from the C runtime by pointing its import table entries at
 * wrappers. CountPluginHeap walks the module's msvcrt.dll imports, saves each original pointer and
 * installs the wrapper; from then on a call goes through the wrapper to the saved function, and a
 * new block is recorded if the return address lies in the counted image. One Counter, guarded by
 * its lock, holds the saved pointers, the block table and the totals.
 */
#include "sim/checks/plugin_heap.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace rmf::sim {
namespace {

using MallocFn = void*(__cdecl*)(std::size_t);
using CallocFn = void*(__cdecl*)(std::size_t, std::size_t);
using ReallocFn = void*(__cdecl*)(void*, std::size_t);
using FreeFn = void(__cdecl*)(void*);
using StrdupFn = char*(__cdecl*)(const char*);

// What the plugin's imports pointed at before they were redirected (the same C runtime for every
// copy).
struct RuntimeHeap {
  MallocFn malloc = nullptr;
  CallocFn calloc = nullptr;
  ReallocFn realloc = nullptr;
  FreeFn free = nullptr;
  StrdupFn strdup = nullptr;
};

struct Counter {
  std::mutex lock;  // held across the runtime's call, so that an address freed and handed out
                    // again on another thread is never confused with the old block
  RuntimeHeap runtime;
  std::uintptr_t moduleBegin = 0;  // the counted copy's image: calls from older copies, whose
  std::uintptr_t moduleEnd = 0;    // threads may still run, are not counted
  // Requested size by address: free passes no size, so Untrack takes it from here.
  std::unordered_map<void*, std::size_t> blocks;
  PluginHeapStats stats;
};

// Never destroyed: plugin threads may allocate while the process ends.
Counter& TheCounter() {
  static Counter* counter = new Counter;
  return *counter;
}

// The wrappers read the return address themselves and pass it in, since read here it could name
// the wrapper instead of the module's code. The end is exclusive.
bool FromCountedModule(const Counter& counter, void* returnAddress) {
  const auto address = reinterpret_cast<std::uintptr_t>(returnAddress);
  return address >= counter.moduleBegin && address < counter.moduleEnd;
}

// With 100 bytes live, a block of 50 raises live and peak to 150; freeing the 100 later leaves
// live at 50 and peak at 150. A failed allocation, null, counts nothing.
void Track(Counter& counter, void* block, std::size_t size) {
  if (block == nullptr) return;
  counter.blocks[block] = size;
  counter.stats.liveBytes += size;
  counter.stats.peakBytes = std::max(counter.stats.peakBytes, counter.stats.liveBytes);
  ++counter.stats.allocations;
}

// Null, blocks of other modules and blocks from before the count are not in the table and change
// nothing, so liveBytes loses only what Track added.
void Untrack(Counter& counter, void* block) {
  const auto found = counter.blocks.find(block);
  if (found == counter.blocks.end()) return;
  counter.stats.liveBytes -= found->second;
  counter.blocks.erase(found);
}

void* __cdecl CountedMalloc(std::size_t size) {
  Counter& counter = TheCounter();
  std::lock_guard hold(counter.lock);
  void* block = counter.runtime.malloc(size);
  if (FromCountedModule(counter, __builtin_return_address(0))) Track(counter, block, size);
  return block;
}

void* __cdecl CountedCalloc(std::size_t count, std::size_t size) {
  Counter& counter = TheCounter();
  std::lock_guard hold(counter.lock);
  void* block = counter.runtime.calloc(count, size);
  if (FromCountedModule(counter, __builtin_return_address(0))) Track(counter, block, count * size);
  return block;
}

void* __cdecl CountedRealloc(void* old, std::size_t size) {
  Counter& counter = TheCounter();
  std::lock_guard hold(counter.lock);
  void* block = counter.runtime.realloc(old, size);
  // realloc(p, 0) frees p and returns null; a failed realloc leaves p as it was.
  if (block != nullptr || size == 0) {
    // The old entry goes first, so growing 100 bytes to 300 lifts liveBytes by 200 and the peak
    // does not include both sizes. It goes whichever module calls, while the new block is tracked
    // only for the counted one, as a further allocation.
    Untrack(counter, old);
    if (FromCountedModule(counter, __builtin_return_address(0))) Track(counter, block, size);
  }
  return block;
}

void __cdecl CountedFree(void* block) {
  Counter& counter = TheCounter();
  std::lock_guard hold(counter.lock);
  Untrack(counter, block);
  counter.runtime.free(block);
}

char* __cdecl CountedStrdup(const char* text) {
  Counter& counter = TheCounter();
  std::lock_guard hold(counter.lock);
  char* copy = counter.runtime.strdup(text);
  // The size includes the terminator: a copy of "abc" counts 4 bytes.
  if (copy != nullptr && FromCountedModule(counter, __builtin_return_address(0)))
    Track(counter, copy, std::strlen(copy) + 1);
  return copy;
}

// Points `slot` (an import address table entry) at `replacement`, keeping what it held in `original`.
template <class Fn>
bool Redirect(std::uintptr_t& slot, Fn& original, Fn replacement) {
  // When a module is counted twice its slot already holds the wrapper; saving that as the original
  // would make the wrapper call itself while it holds the lock.
  if (slot != reinterpret_cast<std::uintptr_t>(replacement)) original = reinterpret_cast<Fn>(slot);
  DWORD protection = 0;
  if (!VirtualProtect(&slot, sizeof slot, PAGE_READWRITE, &protection)) return false;
  slot = reinterpret_cast<std::uintptr_t>(replacement);
  VirtualProtect(&slot, sizeof slot, protection, &protection);
  return true;
}

bool RedirectByName(const char* name, std::uintptr_t& slot, RuntimeHeap& runtime) {
  if (std::strcmp(name, "malloc") == 0) return Redirect(slot, runtime.malloc, &CountedMalloc);
  if (std::strcmp(name, "calloc") == 0) return Redirect(slot, runtime.calloc, &CountedCalloc);
  if (std::strcmp(name, "realloc") == 0) return Redirect(slot, runtime.realloc, &CountedRealloc);
  if (std::strcmp(name, "free") == 0) return Redirect(slot, runtime.free, &CountedFree);
  if (std::strcmp(name, "_strdup") == 0) return Redirect(slot, runtime.strdup, &CountedStrdup);
  return false;
}

}  // namespace

bool CountPluginHeap(void* module) {
  auto* base = static_cast<std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return false;

  Counter& counter = TheCounter();
  // Held over the whole walk, so a thread that enters through a slot already redirected waits
  // until the totals are reset and the walk is done.
  std::lock_guard hold(counter.lock);
  counter.blocks.clear();
  counter.stats = {};
  counter.moduleBegin = reinterpret_cast<std::uintptr_t>(base);
  counter.moduleEnd = counter.moduleBegin + nt->OptionalHeader.SizeOfImage;
  int redirected = 0;
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "msvcrt.dll") != 0) continue;
    // The two tables run in parallel: entry n of names tells which function slot n calls, so both
    // advance together until a zero entry.
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(
        base + (library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk));
    auto* slots = reinterpret_cast<std::uintptr_t*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to compare and keeps its pointer.
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (RedirectByName(reinterpret_cast<const char*>(byName->Name), *slots, counter.runtime)) ++redirected;
    }
  }
  return redirected > 0;
}

PluginHeapStats GetPluginHeapStats() {
  Counter& counter = TheCounter();
  std::lock_guard hold(counter.lock);
  return counter.stats;
}

}  // namespace rmf::sim
