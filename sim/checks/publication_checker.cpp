#include "sim/checks/publication_checker.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/checks/diagnostics.h"
#include "sim/checks/game_code.h"
#include "sim/checks/page_heap.h"

namespace rmf::sim {
namespace {

constexpr std::uintptr_t kPage = 0x1000;
constexpr DWORD kTrapFlag = 0x100;
constexpr ULONG_PTR kWriteAccess = 1;

// Each kind is reported once per array or block: one wrong order repeats on every append.
enum class Violation {
  CapacityBeyondBlock,
  CountBeyondCapacity,
  SlotNotAForm,
  BlockNotCopied,
  PublishedSlotChanged,
  PublishedBlockFreed,
  UnknownBlock,
  CannotProtect,
};

// A watched array: a merged list's own array, which game threads may read through a pointer loaded
// long before (its outgrown blocks are never freed), or a game array such as an armor's addons,
// which the game itself treats so (an outgrown block may be freed once the array names another).
struct WatchedArray {
  const void* owner;  // the form the array belongs to, for messages
  bool blocksKept;
  ArrayWords words{};  // after the last observed store
};

struct WatchedBlock {
  const void* array;
  const void* owner;
  std::uint32_t slots;               // as allocated
  std::uint32_t publishedCount = 0;  // the highest count published while the pointer named it
  std::vector<void*> shadow;         // slot values after the last observed store
};

struct Checker {
  std::mutex mutex;
  bool on = false;
  std::map<const void*, WatchedArray> arrays;  // by the address of the array's words
  std::map<const void*, WatchedBlock> blocks;
  std::map<std::uintptr_t, const void*> pages;  // protected page -> the array or block on it
  std::set<std::uintptr_t> everProtected;
  std::set<std::pair<const void*, Violation>> reported;
  std::size_t stores = 0;
};

Checker& State() {
  static auto* checker = new Checker();  // outlives plugin threads at exit
  return *checker;
}

// The pages the faulting instruction of this thread may write until it completes; the checker's
// lock is held from the first fault to the single step that follows.
struct PendingWrite {
  std::uintptr_t pages[4];
  int count;
};
thread_local PendingWrite t_pending{};

std::uintptr_t PageOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address) & ~(kPage - 1); }

__attribute__((format(printf, 4, 5))) void Report(Checker& c, const void* object, Violation kind, const char* format,
                                                  ...) {
  if (!c.reported.emplace(object, kind).second) return;
  char text[320];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  RecordDiagnostic(std::string("publication order: ") + text);
}

// A game reader dereferences what it finds below the count: a form, or null as a list may hold.
bool HoldsAForm(const void* value) { return value == nullptr || IsGameObject(value); }

// The pages of [start, start + size) become read-only, the owner's until it is forgotten.
bool Protect(Checker& c, const void* owner, const void* start, std::size_t size) {
  const std::uintptr_t first = PageOf(start);
  const std::uintptr_t end =
      (reinterpret_cast<std::uintptr_t>(start) + std::max<std::size_t>(size, 1) + kPage - 1) & ~(kPage - 1);
  DWORD old = 0;
  if (!VirtualProtect(reinterpret_cast<void*>(first), end - first, PAGE_READONLY, &old)) {
    Report(c, owner, Violation::CannotProtect, "cannot write-protect %s at %p", NameOf(owner).c_str(), owner);
    return false;
  }
  for (std::uintptr_t page = first; page < end; page += kPage) {
    c.pages[page] = owner;
    c.everProtected.insert(page);
  }
  return true;
}

void Unprotect(Checker& c, const void* owner) {
  for (auto it = c.pages.begin(); it != c.pages.end();) {
    if (it->second != owner) {
      ++it;
      continue;
    }
    DWORD old = 0;
    VirtualProtect(reinterpret_cast<void*>(it->first), kPage, PAGE_READWRITE, &old);
    it = c.pages.erase(it);
  }
}

// The block the slot pointer of `array` now names; null when the game heap knows no such block.
WatchedBlock* BlockNamed(Checker& c, const void* array, const void* owner, void** slots) {
  auto found = c.blocks.find(slots);
  if (found != c.blocks.end()) return &found->second;
  const std::optional<std::size_t> size = LiveBlockSize(slots);
  if (!size) {
    Report(c, array, Violation::UnknownBlock, "the slot pointer of %s names %p, no live block of the game heap",
           NameOf(owner).c_str(), static_cast<void*>(slots));
    return nullptr;
  }
  WatchedBlock block{array, owner, static_cast<std::uint32_t>(*size / sizeof(void*)), 0,
                     std::vector<void*>(slots, slots + *size / sizeof(void*))};
  WatchedBlock& watched = c.blocks.emplace(slots, std::move(block)).first->second;
  Protect(c, slots, slots, *size);
  return &watched;
}

void CheckBlock(Checker& c, const void* address, WatchedBlock& block) {
  auto* const* slots = static_cast<void* const*>(address);
  for (std::uint32_t i = 0; i < block.slots; ++i) {
    void* now = slots[i];
    if (now == block.shadow[i]) continue;
    if (i < block.publishedCount) {
      Report(c, address, Violation::PublishedSlotChanged,
             "slot %u of block %p of %s changed from %s to %s, below the count %u published with it", i, address,
             NameOf(block.owner).c_str(), NameOf(block.shadow[i]).c_str(), NameOf(now).c_str(), block.publishedCount);
    }
    block.shadow[i] = now;
  }
}

void CheckArray(Checker& c, const void* array, WatchedArray& watched) {
  const void* const owner = watched.owner;
  const ArrayWords now = ReadArrayWords(static_cast<const HostArray*>(array));
  const ArrayWords before = std::exchange(watched.words, now);
  WatchedBlock* block = now.slots != nullptr ? BlockNamed(c, array, owner, now.slots) : nullptr;
  const std::uint32_t slots = block != nullptr ? block->slots : 0;
  if (now.capacity > slots) {
    Report(c, owner, Violation::CapacityBeyondBlock, "capacity %u of %s exceeds the %u slots of the block %p it names",
           now.capacity, NameOf(owner).c_str(), slots, static_cast<void*>(now.slots));
  }
  if (now.count > now.capacity || now.count > slots) {
    Report(c, owner, Violation::CountBeyondCapacity, "count %u of %s exceeds its capacity %u or the %u slots of %p",
           now.count, NameOf(owner).c_str(), now.capacity, slots, static_cast<void*>(now.slots));
  }
  if (block == nullptr) return;
  const std::uint32_t readable = std::min(now.count, slots);
  if (now.slots != before.slots && before.slots != nullptr) {
    // A reader that loads the new pointer with a count it loaded before must find the same entries.
    auto replaced = c.blocks.find(before.slots);
    const std::uint32_t kept = replaced == c.blocks.end() ? 0 : std::min(readable, replaced->second.publishedCount);
    for (std::uint32_t i = 0; i < kept; ++i) {
      if (block->shadow[i] == replaced->second.shadow[i]) continue;
      Report(c, owner, Violation::BlockNotCopied,
             "the slot pointer of %s names block %p, whose slot %u holds %s where the block it replaces held %s",
             NameOf(owner).c_str(), static_cast<void*>(now.slots), i, NameOf(block->shadow[i]).c_str(),
             NameOf(replaced->second.shadow[i]).c_str());
      break;
    }
  }
  // Slots below the count published before cannot have changed unseen: their block is protected.
  for (std::uint32_t i = block->publishedCount; i < readable; ++i) {
    if (HoldsAForm(block->shadow[i])) continue;
    Report(c, owner, Violation::SlotNotAForm, "slot %u of %s, below the count %u, holds %s, not a form", i,
           NameOf(owner).c_str(), now.count, NameOf(block->shadow[i]).c_str());
    break;
  }
  block->publishedCount = std::max(block->publishedCount, readable);
}

// After one store to the pages of `object`: an array's words, or a block's slots. A block is
// checked before its array would be, so an array check compares blocks as the store left them.
void Observe(Checker& c, const void* object) {
  if (auto block = c.blocks.find(object); block != c.blocks.end()) CheckBlock(c, object, block->second);
  if (auto array = c.arrays.find(object); array != c.arrays.end()) CheckArray(c, object, array->second);
}

void Watch(HostArray* array, const void* owner, bool blocksKept) {
  const GameCodeScope game;
  Checker& c = State();
  std::lock_guard lock(c.mutex);
  if (!c.on || c.arrays.count(array) != 0) return;
  WatchedArray& watched = c.arrays.emplace(array, WatchedArray{owner, blocksKept}).first->second;
  CheckArray(c, array, watched);  // an array made with entries publishes them now
  Protect(c, array, array, HostArrayBytes());
}

LONG OnWriteFault(std::uintptr_t address, CONTEXT* context) {
  const GameCodeScope game;
  Checker& c = State();
  const std::uintptr_t page = PageOf(reinterpret_cast<const void*>(address));
  const bool firstOfInstruction = t_pending.count == 0;
  if (firstOfInstruction) c.mutex.lock();
  if (c.pages.count(page) != 0 && t_pending.count < static_cast<int>(std::size(t_pending.pages))) {
    DWORD old = 0;
    if (VirtualProtect(reinterpret_cast<void*>(page), kPage, PAGE_READWRITE, &old)) {
      t_pending.pages[t_pending.count++] = page;
      context->EFlags |= kTrapFlag;
      return EXCEPTION_CONTINUE_EXECUTION;
    }
  }
  // A page the checker protected and has lifted since the fault (it stopped meanwhile): write again.
  MEMORY_BASIC_INFORMATION info{};
  const bool lifted = c.everProtected.count(page) != 0 &&
                      VirtualQuery(reinterpret_cast<void*>(page), &info, sizeof info) != 0 &&
                      info.State == MEM_COMMIT && info.Protect == PAGE_READWRITE;
  if (firstOfInstruction) c.mutex.unlock();
  return lifted ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

LONG OnStepDone(CONTEXT* context) {
  if (t_pending.count == 0) return EXCEPTION_CONTINUE_SEARCH;
  const GameCodeScope game;
  Checker& c = State();
  context->EFlags &= ~kTrapFlag;
  std::vector<const void*> written;
  for (int i = 0; i < t_pending.count; ++i) {
    DWORD old = 0;
    VirtualProtect(reinterpret_cast<void*>(t_pending.pages[i]), kPage, PAGE_READONLY, &old);
    auto page = c.pages.find(t_pending.pages[i]);
    if (page != c.pages.end() && std::find(written.begin(), written.end(), page->second) == written.end())
      written.push_back(page->second);
  }
  t_pending.count = 0;
  ++c.stores;
  for (const void* owner : written) Observe(c, owner);
  c.mutex.unlock();
  return EXCEPTION_CONTINUE_EXECUTION;
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode == EXCEPTION_SINGLE_STEP) return OnStepDone(info->ContextRecord);
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2 &&
      record->ExceptionInformation[0] == kWriteAccess) {
    return OnWriteFault(record->ExceptionInformation[1], info->ContextRecord);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void StartPublicationChecker() {
  const GameCodeScope game;
  // First in line: a write to a watched page is the checker's, whatever else handles faults.
  static void* const handler = AddVectoredExceptionHandler(1, &OnException);
  if (handler == nullptr || !PageHeapOn()) {
    RecordDiagnostic("publication order: the checker needs the page heap and an exception handler");
    return;
  }
  Checker& c = State();
  std::lock_guard lock(c.mutex);
  c.on = true;
  c.stores = 0;
}

void StopPublicationChecker() {
  const GameCodeScope game;
  Checker& c = State();
  std::lock_guard lock(c.mutex);
  for (const auto& [page, owner] : c.pages) {
    DWORD old = 0;
    VirtualProtect(reinterpret_cast<void*>(page), kPage, PAGE_READWRITE, &old);
  }
  c.pages.clear();
  c.arrays.clear();
  c.blocks.clear();
  c.reported.clear();
  c.on = false;
}

std::size_t PublicationStoresObserved() {
  Checker& c = State();
  std::lock_guard lock(c.mutex);
  return c.stores;
}

void WatchListPublication(ListForm* list) { Watch(ListEntries(list), list, true); }

void WatchArrayPublication(HostArray* array, const void* owner) { Watch(array, owner, false); }

void PublicationCheckerBlockFreed(const void* block) {
  const GameCodeScope game;
  Checker& c = State();
  std::lock_guard lock(c.mutex);
  auto found = c.blocks.find(block);
  if (found == c.blocks.end()) return;
  const WatchedBlock& freed = found->second;
  const auto array = c.arrays.find(freed.array);
  const bool stillNamed = array != c.arrays.end() && array->second.words.slots == block;
  if (array != c.arrays.end() && array->second.blocksKept) {
    Report(c, block, Violation::PublishedBlockFreed, "block %p, once named by %s, freed while game threads may read it",
           block, NameOf(freed.owner).c_str());
  } else if (stillNamed) {
    Report(c, block, Violation::PublishedBlockFreed, "block %p freed while %s still names it", block,
           NameOf(freed.owner).c_str());
  }
  Unprotect(c, block);
  c.blocks.erase(found);
}

}  // namespace rmf::sim
