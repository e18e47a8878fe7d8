// Appending to the game's arrays, whose storage lives on the game's heap.
#pragma once

#include "plugin/host.h"

namespace rmf {

// Grows the array by one slot when it is full (new block, old slots copied, old block freed).
// False when the game's heap cannot allocate; the array is then unchanged.
bool AppendToHostArray(host::HostArray<void>& array, void* value);

template <class T>
bool AppendToHostArray(host::HostArray<T>& array, T* value) {
  return AppendToHostArray(reinterpret_cast<host::HostArray<void>&>(array), static_cast<void*>(value));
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
