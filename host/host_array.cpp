#include "host/host_array.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace rmf {
namespace {

// The most slots a block can have: its size in bytes and its capacity must both fit.
constexpr std::uint64_t kMaxSlots = std::min<std::uint64_t>(std::numeric_limits<std::size_t>::max() / sizeof(void*),
                                                            std::numeric_limits<std::uint32_t>::max());

// Adds `slots` slots to the array's capacity through one new block.
bool GrowHostArray(host::HostArray<void>& array, std::uint64_t slots) {
  if (array.capacity > kMaxSlots || slots > kMaxSlots - array.capacity) return false;
  const std::size_t oldBytes = std::size_t{array.capacity} * sizeof(void*);
  void* block = host::HeapAllocate(oldBytes + static_cast<std::size_t>(slots) * sizeof(void*));
  if (block == nullptr) return false;
  void** oldSlots = array.slots;
  if (oldSlots != nullptr && oldBytes != 0) std::memcpy(block, oldSlots, oldBytes);
  // Game threads read these arrays too: the block is whole before it is named, named before its
  // capacity says so, and the old one goes last (as the game's own arrays do).
  std::atomic_ref<void**>(array.slots).store(static_cast<void**>(block), std::memory_order_release);
  std::atomic_ref<std::uint32_t>(array.capacity)
      .store(array.capacity + static_cast<std::uint32_t>(slots), std::memory_order_release);
  if (oldSlots != nullptr) host::HeapFree(oldSlots);
  return true;
}

constexpr std::uint32_t kFirstSharedCapacity = 8;

bool GrowSharedHostArray(host::HostArray<void>& array) {
  const std::uint32_t capacity = array.capacity;
  if (capacity > std::numeric_limits<std::uint32_t>::max() / 2 / sizeof(void*)) return false;
  const std::uint32_t grown = capacity < kFirstSharedCapacity / 2 ? kFirstSharedCapacity : capacity * 2;
  void* block = host::HeapAllocate(std::size_t{grown} * sizeof(void*));
  if (block == nullptr) return false;
  if (array.slots != nullptr && array.count != 0) std::memcpy(block, array.slots, array.count * sizeof(void*));
  std::atomic_ref<void**>(array.slots).store(static_cast<void**>(block), std::memory_order_release);
  std::atomic_ref<std::uint32_t>(array.capacity).store(grown, std::memory_order_release);
  return true;
}

}  // namespace

bool AppendToSharedHostArray(host::HostArray<void>& array, void* value) {
  const std::uint32_t count = array.count;
  if (count > array.capacity) return false;
  if (count == array.capacity && !GrowSharedHostArray(array)) return false;
  std::atomic_ref<void*>(array.slots[count]).store(value, std::memory_order_release);
  std::atomic_ref<std::uint32_t>(array.count).store(count + 1, std::memory_order_release);
  return true;
}

bool AppendToHostArray(host::HostArray<void>& array, void* value, std::uint64_t room) {
  // An array whose count already exceeds its capacity is not ours to repair; writing would overrun.
  if (array.count > array.capacity) return false;
  if (array.count == array.capacity && !(room > 1 && GrowHostArray(array, room)) && !GrowHostArray(array, 1))
    return false;
  const std::uint32_t count = array.count;
  std::atomic_ref<void*>(array.slots[count]).store(value, std::memory_order_release);  // the slot before the count
  std::atomic_ref<std::uint32_t>(array.count).store(count + 1, std::memory_order_release);
  return true;
}

}  // namespace rmf
