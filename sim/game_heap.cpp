#include "sim/game_heap.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include <mutex>

#include "sim/addresses.h"
#include "sim/checks/diagnostics.h"
#include "sim/checks/game_code.h"
#include "sim/checks/page_heap.h"
#include "sim/checks/publication_checker.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {

struct Block {
  std::size_t size;
  bool freed;
  bool countedLive;
  bool paged;  // from the page heap: freeing makes it inaccessible
};

struct Heap {
  std::mutex mutex;
  std::map<const void*, Block> blocks;
  HeapStats stats;
  std::uint32_t unwoundAtReset = 0;
  std::uint32_t allocationsSinceArmed = 0;
  std::set<std::uint32_t> failingOrdinals;  // counted from the last arming
  bool failAll = false;
  bool reuse = false;
  HeapFailure failure = HeapFailure::Raise;
  std::map<std::size_t, std::vector<void*>> reusable;  // freed paged blocks by size, while reusing
};

Heap& State() {
  static auto* heap = new Heap();
  return *heap;
}

// What the game's runtime raises for a failed allocation: magic, exception object, throw info.
// The object and throw info are zeroed stand-ins: nothing can catch the exception by type anyway.
extern "C" void RmfSimRaiseAllocationFailure() {
  static std::uint32_t exceptionObject[4];
  static std::uint32_t throwInfo[4];
  const ULONG_PTR params[3] = {0x19930520, reinterpret_cast<ULONG_PTR>(exceptionObject),
                               reinterpret_cast<ULONG_PTR>(throwInfo)};
  RaiseException(kMsvcExceptionCode, EXCEPTION_NONCONTINUABLE, 3, params);
}

// Game frames whose exception registration was unwound by whoever handled the exception.
extern "C" {
volatile long g_rmfSimUnwoundFrames = 0;
}

// The game raises from inside its own frames, which hold exception registrations of their own: a
// handler must unwind them (RtlUnwind calls their handlers with the unwinding flag) before it
// resumes, or the chain of registrations is left pointing into dead stack. This frame's handler
// counts its unwinding, so a guard that skips it shows.
extern "C" void RmfSimRaiseInGameFrame();
__asm__(
    ".text\n"
    "_RmfSimRaiseInGameFrame:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl $_RmfSimGameFrameHandler\n"
    "  pushl %fs:0\n"
    "  movl %esp, %fs:0\n"
    "  call _RmfSimRaiseAllocationFailure\n"
    // Not reached: the exception is non-continuable.
    "  popl %ecx\n"
    "  movl %ecx, %fs:0\n"
    "  leave\n"
    "  ret\n"
    // cdecl (EXCEPTION_RECORD*, frame, CONTEXT*, dispatcher context) -> disposition
    "_RmfSimGameFrameHandler:\n"
    "  movl 4(%esp), %eax\n"
    "  testl $2, 4(%eax)\n"  // EXCEPTION_UNWINDING
    "  jz Lrmfsim_frame_search\n"
    "  lock incl _g_rmfSimUnwoundFrames\n"
    "Lrmfsim_frame_search:\n"
    "  movl $1, %eax\n"  // continue the search
    "  ret\n");

// The last block of that size freed while reusing, accessible again; null when there is none.
void* ReusedBlock(Heap& heap, std::size_t size) {
  auto it = heap.reusable.find(size);
  if (!heap.reuse || it == heap.reusable.end() || it->second.empty()) return nullptr;
  void* block = it->second.back();
  it->second.pop_back();
  return PageRecommit(block, size) ? block : nullptr;
}

void* NewBlock(Heap& heap, std::size_t size, bool counted) {
  const bool paged = PageHeapOn();
  void* block = paged ? ReusedBlock(heap, size) : nullptr;
  if (block == nullptr) block = paged ? PageAllocate(size) : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  std::memset(block, kFreshFill, size);
  heap.blocks[block] = Block{size, false, counted, paged};
  return block;
}

void ReleaseBlock(Heap& heap, void* address, Block& block) {
  block.freed = true;
  if (!block.paged) {
    std::memset(address, kFreedFill, block.size);
    return;
  }
  PageFree(address, block.size);
  if (heap.reuse) heap.reusable[block.size].push_back(address);
}

}  // namespace

std::optional<HeapFailure> HeapFailureNamed(std::string_view name) {
  if (name == "raise") return HeapFailure::Raise;
  if (name == "returnNull") return HeapFailure::ReturnNull;
  return std::nullopt;
}

void SetHeapFailure(HeapFailure mode) {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  h.failure = mode;
}

HeapFailure GetHeapFailure() {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  return h.failure;
}

void FailNthAllocation(std::uint32_t n) { FailAllocations({n}); }

void FailAllocations(const std::set<std::uint32_t>& ordinals) {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  h.failAll = false;
  h.allocationsSinceArmed = 0;
  h.failingOrdinals = ordinals;
}

void FailAllAllocations() {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  h.failAll = true;
  h.failingOrdinals.clear();
}

void StopFailingAllocations() {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  h.failAll = false;
  h.failingOrdinals.clear();
}

HeapStats GetHeapStats() {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  HeapStats stats = h.stats;
  stats.unwoundFailures = static_cast<std::uint32_t>(g_rmfSimUnwoundFrames) - h.unwoundAtReset;
  return stats;
}

void ResetHeapStats() {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  h.stats = HeapStats{};
  h.unwoundAtReset = static_cast<std::uint32_t>(g_rmfSimUnwoundFrames);
  h.failAll = false;
  h.failingOrdinals.clear();
  for (auto& [address, block] : h.blocks) block.countedLive = false;
}

void SetBlockReuse(bool on) {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  h.reuse = on;
  h.reusable.clear();
}

bool IsFreedBlock(const void* block) {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  auto it = h.blocks.find(block);
  return it != h.blocks.end() && it->second.freed;
}

std::optional<FreedBlock> FreedBlockHolding(const void* address) {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  auto it = h.blocks.upper_bound(address);
  if (it == h.blocks.begin()) return std::nullopt;
  --it;
  const auto* start = static_cast<const char*>(it->first);
  if (!it->second.freed || !it->second.paged || static_cast<const char*>(address) >= start + it->second.size)
    return std::nullopt;
  return FreedBlock{const_cast<char*>(start), it->second.size};
}

std::optional<std::size_t> LiveBlockSize(const void* block) {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  auto it = h.blocks.find(block);
  if (it == h.blocks.end() || it->second.freed) return std::nullopt;
  return it->second.size;
}

void* GameOwnedAllocate(std::size_t size) {
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  return NewBlock(h, size, false);
}

// The game frees what it has outgrown at once, whoever may still be reading it: with the page
// heap the block becomes inaccessible, so a reader that kept its pointer faults.
void GameOwnedRetire(void* block) {
  PublicationCheckerBlockFreed(block);
  Heap& h = State();
  std::lock_guard lock(h.mutex);
  auto it = h.blocks.find(block);
  if (it == h.blocks.end() || it->second.freed) return;
  ReleaseBlock(h, block, it->second);
}

void* RMF_SIM_THISCALL GameHeapAllocate(void* heap, std::uint32_t size, std::uint32_t alignment,
                                        std::uint32_t aligned) {
  Heap& h = State();
  bool fail = false;
  bool raise = false;
  void* block = nullptr;
  {
    // Ends before the exception is raised: nothing comes back here to end it.
    const GameCodeScope game;
    std::lock_guard lock(h.mutex);
    if (h.failAll) {
      fail = true;
    } else if (!h.failingOrdinals.empty()) {
      fail = h.failingOrdinals.erase(++h.allocationsSinceArmed) != 0;
    }
    if (!fail) {
      block = NewBlock(h, size, true);
      if (block == nullptr) {
        fail = true;
      } else {
        ++h.stats.allocations;
        ++h.stats.liveBlocks;
      }
    }
    if (fail) {
      ++h.stats.failedAllocations;
      raise = h.failure == HeapFailure::Raise;
      if (raise) ++h.stats.raisedFailures;
    }
  }
  if (heap != reinterpret_cast<void*>(addr::kHeapObject) || alignment != 0 || aligned != 0) {
    char text[128];
    std::snprintf(text, sizeof text, "heap allocate called on %p with alignment arguments %u, %u", heap,
                  static_cast<unsigned>(alignment), static_cast<unsigned>(aligned));
    RecordDiagnostic(text);
  }
  if (raise) RmfSimRaiseInGameFrame();  // outside the lock: the exception never comes back here
  return block;
}

void RMF_SIM_THISCALL GameHeapFree(void* heap, void* block, std::uint32_t unused) {
  const GameCodeScope game;
  if (heap != reinterpret_cast<void*>(addr::kHeapObject) || unused != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "heap free called on %p with second argument %u", heap,
                  static_cast<unsigned>(unused));
    RecordDiagnostic(text);
  }
  if (block == nullptr) return;
  PublicationCheckerBlockFreed(block);  // before the heap's lock: the checker takes it after its own
  Heap& h = State();
  bool bad = false;
  {
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(block);
    if (it == h.blocks.end() || it->second.freed) {
      bad = true;
      ++h.stats.badFrees;
    } else {
      ReleaseBlock(h, block, it->second);
      ++h.stats.frees;
      if (it->second.countedLive && h.stats.liveBlocks > 0) --h.stats.liveBlocks;
    }
  }
  if (bad) {
    char text[96];
    std::snprintf(text, sizeof text, "heap free of a block that is unknown or already freed: %p", block);
    RecordDiagnostic(text);
  }
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
