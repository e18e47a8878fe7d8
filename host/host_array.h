// Appending to the game's arrays, whose storage lives on the game's heap.
#pragma once

#include "host/host.h"

namespace rmf {

// Grows the array when it is full (new block, old slots copied, old block freed). `room` is how
// many appends the caller has coming, this one included: a full array grows by that many slots in
// one block, so that the next room - 1 appends need no allocation. When the game's heap refuses
// that block, the array grows by one slot instead, so that an append fails only when the heap
// cannot give its own slot; it then returns false and leaves the array unchanged. A room of 0 or 1
// grows by one slot. Game threads may read the array meanwhile, as they read the game's own: the
// slot is written before the count is raised, a grown block is named before its capacity is
// raised, and the old block is freed last.
bool AppendToHostArray(host::HostArray<void>& array, void* value, std::uint64_t room = 1);

template <class T>
bool AppendToHostArray(host::HostArray<T>& array, T* value, std::uint64_t room = 1) {
  return AppendToHostArray(reinterpret_cast<host::HostArray<void>&>(array), static_cast<void*>(value), room);
}

// For arrays that game threads read while we append, with no lock to share: the slot is written
// before the count is raised, a grown block is complete before it is published (pointer, then
// capacity), and an outgrown block is never freed, since a reader may still hold it. Growth
// doubles, so the blocks kept add up to less than the array's final size.
bool AppendToSharedHostArray(host::HostArray<void>& array, void* value);

template <class T>
bool AppendToSharedHostArray(host::HostArray<T>& array, T* value) {
  return AppendToSharedHostArray(reinterpret_cast<host::HostArray<void>&>(array), static_cast<void*>(value));
}

}  // namespace rmf
