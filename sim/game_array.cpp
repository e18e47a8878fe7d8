/*
 * Grows, shrinks and edits game arrays in place while other threads may read them, ordering the
 * stores so that a count or capacity does not run ahead of its storage. Blocks come from the game
 * heap, and a replaced one is retired at once.
 */
#include "sim/game_array.h"

#include <atomic>
#include <cstring>

#include "sim/game_heap.h"

namespace rmf::sim {
namespace {

// No reader finds a capacity beyond the block named: a larger block is published before the
// capacity that describes it, a smaller one after its capacity. The old block goes at once.
void MoveToBlock(HostArray& array, std::uint32_t capacity) {
  auto** slots = capacity > 0 ? static_cast<void**>(GameOwnedAllocate(capacity * sizeof(void*))) : nullptr;
  // The new capacity must be at least count, which both callers ensure.
  if (array.count > 0) std::memcpy(slots, array.slots, array.count * sizeof(void*));
  void** old = array.slots;
  if (capacity < array.capacity) {
    array.capacity = capacity;
    std::atomic_thread_fence(std::memory_order_release);
    array.slots = slots;
  } else {
    array.slots = slots;
    std::atomic_thread_fence(std::memory_order_release);
    array.capacity = capacity;
  }
  if (old != nullptr) GameOwnedRetire(old);
}

}  // namespace

void GameArrayAppend(HostArray& array, void* element) {
  // Capacity goes 0, 4, 8, 16; an array set to 3 grows to 4.
  if (array.count >= array.capacity) MoveToBlock(array, array.capacity < 4 ? 4 : array.capacity * 2);
  array.slots[array.count] = element;
  std::atomic_thread_fence(std::memory_order_release);
  array.count = array.count + 1;
}

bool GameArrayRemove(HostArray& array, const void* element, std::uint32_t occurrence) {
  std::uint32_t seen = 0;
  for (std::uint32_t i = 0; i < array.count; ++i) {
    // Only matching slots raise seen: in A, B, A, occurrence 2 of A removes index 2. Occurrence 0
    // matches nothing.
    if (array.slots[i] != element || ++seen != occurrence) continue;
    for (std::uint32_t j = i + 1; j < array.count; ++j) array.slots[j - 1] = array.slots[j];
    array.count = array.count - 1;
    return true;
  }
  return false;
}

void GameArraySetCapacity(HostArray& array, std::uint32_t capacity) {
  MoveToBlock(array, capacity < array.count ? array.count : capacity);
}

std::vector<void*> GameArrayElements(const HostArray& array) {
  std::vector<void*> elements;
  if (array.slots == nullptr) return elements;
  elements.assign(array.slots, array.slots + array.count);
  return elements;
}

}  // namespace rmf::sim
