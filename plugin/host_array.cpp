/*
 * Appends pointers to the game's arrays by two separate routes. AppendToHostArray grows a full
 * array by one slot and frees the old block, so it needs the array to itself.
 * AppendToSharedHostArray doubles the block instead and publishes each change with release stores
 * for readers on other threads. Those stores order one writer against its readers, so the appends
 * themselves must come from one thread at a time.
 */
#include "plugin/host_array.h"

#include <atomic>
#include <cstring>
#include <limits>

namespace rmf {
namespace {

bool GrowHostArrayByOne(host::HostArray<void>& array) {
  const std::size_t oldBytes = std::size_t{array.capacity} * sizeof(void*);
  void* block = host::HeapAllocate(oldBytes + sizeof(void*));
  if (block == nullptr) return false;
  void** oldSlots = array.slots;
  if (oldSlots != nullptr && oldBytes != 0) std::memcpy(block, oldSlots, oldBytes);
  array.slots = static_cast<void**>(block);
  array.capacity += 1;
  // Freed last, once the array points at the new block, so the array never refers to released
  // memory.
  if (oldSlots != nullptr) host::HeapFree(oldSlots);
  return true;
}

constexpr std::uint32_t kFirstSharedCapacity = 8;

bool GrowSharedHostArray(host::HostArray<void>& array) {
  const std::uint32_t capacity = array.capacity;
  // Keeps both the doubled capacity and its size in bytes within 32 bits.
  if (capacity > std::numeric_limits<std::uint32_t>::max() / 2 / sizeof(void*)) return false;
  // Capacities 0 to 3 go straight to 8; from 4 up the capacity doubles, so 4 gives 8 and 8 gives
  // 16.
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

bool AppendToHostArray(host::HostArray<void>& array, void* value) {
  // An array whose count already exceeds its capacity is not ours to repair; writing would overrun.
  if (array.count > array.capacity) return false;
  if (array.count + 1 > array.capacity && !GrowHostArrayByOne(array)) return false;
  array.slots[array.count] = value;
  array.count += 1;
  return true;
}

}  // namespace rmf
