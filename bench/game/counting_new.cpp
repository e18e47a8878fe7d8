/*
 * Replaces the global allocation operators with versions that go through Allocate and Release,
 * which keep the heap totals. Allocate puts a header before each block and notes there whether
 * counting was on; Release reads that note instead of the current switch. A block is therefore
 * subtracted exactly when it was added, even if counting changed in between.
 */
#include "bench/game/counting_new.h"

#include <cstdlib>
#include <new>

namespace rmf::bench {
namespace {

// One header in front of every block: its size and whether it was counted. 16 bytes keep the
// block as aligned as malloc's own.
struct alignas(16) Header {
  std::size_t size;
  bool counted;
};

bool g_counting = false;
HeapCount g_count;

void* Allocate(std::size_t size) noexcept {
  auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (header == nullptr) return nullptr;
  header->size = size;
  header->counted = g_counting;
  if (g_counting) {
    // Only the requested size is counted, not the header, so the totals show what the code asked
    // for.
    g_count.live += size;
    ++g_count.allocations;
    if (g_count.live > g_count.peak) g_count.peak = g_count.live;
  }
  // The caller's block starts just past the header, and Release steps back by the same amount. It
  // must therefore only be given pointers that came from Allocate.
  return header + 1;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  Header* header = static_cast<Header*>(block) - 1;
  // A 100-byte block allocated while counting still takes 100 off `live` when freed during a
  // pause.
  if (header->counted) g_count.live -= header->size;
  std::free(header);
}

}  // namespace

void SetCounting(bool on) { g_counting = on; }
bool Counting() { return g_counting; }
HeapCount CountedHeap() { return g_count; }
// The allocation total is left alone, so a count for one phase is the difference between two
// readings.
void ResetPeak() { g_count.peak = g_count.live; }

}  // namespace rmf::bench

void* operator new(std::size_t size) {
  void* block = rmf::bench::Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return rmf::bench::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return rmf::bench::Allocate(size); }
void operator delete(void* block) noexcept { rmf::bench::Release(block); }
void operator delete[](void* block) noexcept { rmf::bench::Release(block); }
// The size passed in is not needed, because the header already holds it.
void operator delete(void* block, std::size_t) noexcept { rmf::bench::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { rmf::bench::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { rmf::bench::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { rmf::bench::Release(block); }
