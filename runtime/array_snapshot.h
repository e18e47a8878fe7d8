// Copies of game arrays that the game's own threads may grow, shrink or replace while the
// background pass reads them. The game frees a block it has outgrown, so a slot read through a
// pointer loaded a moment earlier may be freed memory, and the header of an array held behind a
// pointer (a list's second array) may be freed too. A snapshot reads the pointer and the count
// once, copies the slots at once, and reads the header again; every read of game memory runs under
// a structured-exception guard. A snapshot fails when a read faulted or the header changed
// meanwhile: the pass is then abandoned and done again later.
#pragma once

#include <cstdint>
#include <vector>

namespace rmf {

struct ArrayHeader {
  const void* slots = nullptr;
  std::uint32_t count = 0;
};

// Reads a pointer and a count that may lie in freed memory. False when a read faulted.
bool ReadArrayHeader(const void* const* slotsField, const std::uint32_t* countField, ArrayHeader& header) noexcept;

// Copies `bytes` bytes of game memory that may be freed. False when the copy faulted.
bool CopyGameMemory(void* to, const void* from, std::size_t bytes) noexcept;

// The elements of the array whose slot pointer and count lie at these fields (32-bit elements:
// form pointers or form IDs). A null pointer or a zero count gives no elements.
template <class Element>
bool SnapshotArray(Element* const* slotsField, const std::uint32_t* countField, std::vector<Element>& elements) {
  static_assert(sizeof(Element) == 4, "game arrays hold 32-bit slots");
  const auto* field = reinterpret_cast<const void* const*>(slotsField);
  ArrayHeader before;
  if (!ReadArrayHeader(field, countField, before)) return false;
  elements.clear();
  if (before.slots == nullptr || before.count == 0) return true;
  elements.resize(before.count);
  if (!CopyGameMemory(elements.data(), before.slots, before.count * sizeof(Element))) return false;
  ArrayHeader after;
  return ReadArrayHeader(field, countField, after) && after.slots == before.slots && after.count == before.count;
}

}  // namespace rmf
