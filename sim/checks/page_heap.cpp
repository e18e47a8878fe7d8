#include "sim/checks/page_heap.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/checks/game_code.h"

namespace rmf::sim {
namespace {

constexpr std::uintptr_t kPage = 0x1000;
// Address space is reserved in chunks and handed out in page runs, one inaccessible page after
// each block: reserving per block would take 64 KiB of address space (the allocation granularity)
// for every object of a 32-bit process.
constexpr std::uintptr_t kChunk = 64u << 20;
// Blocks are placed against the end of their page at this alignment (the game's objects hold
// nothing wider than 32 bits).
constexpr std::uintptr_t kAlignment = 4;

std::atomic<bool> g_on{true};

struct PageRun {
  std::uintptr_t start;
  std::uintptr_t span;
};

struct Arena {
  std::mutex mutex;
  std::uintptr_t next = 0;  // first free page of the current chunk
  std::uintptr_t end = 0;
  std::vector<PageRun> currentGame;
  bool keepCurrentGame = false;
  std::size_t blocks = 0;
};

Arena& State() {
  static auto* arena = new Arena();  // outlives plugin threads at exit
  return *arena;
}

std::uintptr_t PagesFor(std::size_t size) { return (size + kPage - 1) / kPage * kPage; }

// The pages a block of that size lies on.
PageRun RunOf(const void* block, std::size_t size) {
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) & ~(kPage - 1);
  return PageRun{first, PagesFor(reinterpret_cast<std::uintptr_t>(block) + (size == 0 ? 1 : size) - first)};
}

}  // namespace

void SetPageHeap(bool on) { g_on = on; }
bool PageHeapOn() { return g_on.load(); }

void* PageAllocate(std::size_t size) {
  const GameCodeScope game;
  const std::uintptr_t span = PagesFor(size == 0 ? 1 : size);
  Arena& a = State();
  std::uintptr_t start = 0;
  {
    std::lock_guard lock(a.mutex);
    if (a.end - a.next < span + kPage) {
      const std::uintptr_t chunk = span + kPage > kChunk ? span + kPage : kChunk;
      void* reserved = VirtualAlloc(nullptr, chunk, MEM_RESERVE, PAGE_NOACCESS);
      if (reserved == nullptr) return nullptr;
      a.next = reinterpret_cast<std::uintptr_t>(reserved);
      a.end = a.next + chunk;
    }
    start = a.next;
    a.next += span + kPage;  // the page after the block stays reserved: never accessible
    ++a.blocks;
    if (!a.keepCurrentGame) a.currentGame.push_back(PageRun{start, span});
  }
  if (VirtualAlloc(reinterpret_cast<void*>(start), span, MEM_COMMIT, PAGE_READWRITE) == nullptr) return nullptr;
  const std::uintptr_t block = (start + span - size) & ~(kAlignment - 1);
  return reinterpret_cast<void*>(block);
}

void PageFree(void* block, std::size_t size) {
  const PageRun run = RunOf(block, size);
  VirtualFree(reinterpret_cast<void*>(run.start), run.span, MEM_DECOMMIT);
}

bool PageRecommit(void* block, std::size_t size) {
  const GameCodeScope game;
  const PageRun run = RunOf(block, size);
  return VirtualAlloc(reinterpret_cast<void*>(run.start), run.span, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void PageHeapNewGame() {
  Arena& a = State();
  std::lock_guard lock(a.mutex);
  for (const PageRun& run : a.currentGame) VirtualFree(reinterpret_cast<void*>(run.start), run.span, MEM_DECOMMIT);
  a.currentGame.clear();
  a.currentGame.shrink_to_fit();
  a.keepCurrentGame = false;
}

void PageHeapKeepGame() {
  Arena& a = State();
  std::lock_guard lock(a.mutex);
  a.currentGame.clear();
  a.keepCurrentGame = true;
}

std::size_t PageHeapBlockCount() {
  Arena& a = State();
  std::lock_guard lock(a.mutex);
  return a.blocks;
}

}  // namespace rmf::sim
