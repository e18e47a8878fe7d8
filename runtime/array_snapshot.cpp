/*
 * Each public function packs its arguments into a struct and hands it, with a plain body function,
 * to GuardedCall, whose result says whether the body ran to its end.
 */
#include "runtime/array_snapshot.h"

#include <atomic>
#include <cstring>

#include "host/compiler.h"

namespace rmf {
namespace {

// The guarded bodies hold no object with a destructor: a fault resumes past them.
struct HeaderRead {
  const void* const* slotsField;
  const std::uint32_t* countField;
  ArrayHeader header;
};

void ReadHeaderBody(void* context) {
  auto* read = static_cast<HeaderRead*>(context);
  // Pointer and count are two separate loads, so a writer may act between them; SnapshotArray
  // therefore compares two readings.
  read->header.slots =
      std::atomic_ref<const void*>(const_cast<const void*&>(*read->slotsField)).load(std::memory_order_acquire);
  read->header.count =
      std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(*read->countField)).load(std::memory_order_acquire);
}

struct MemoryCopy {
  void* to;
  const void* from;
  std::size_t bytes;
};

void CopyBody(void* context) {
  auto* copy = static_cast<MemoryCopy*>(context);
  std::memcpy(copy->to, copy->from, copy->bytes);
}

}  // namespace

bool ReadArrayHeader(const void* const* slotsField, const std::uint32_t* countField, ArrayHeader& header) noexcept {
  HeaderRead read{slotsField, countField, {}};
  if (!compiler::GuardedCall(&ReadHeaderBody, &read)) return false;
  // Assigned only after success: on a fault the caller's header keeps its old value.
  header = read.header;
  return true;
}

bool CopyGameMemory(void* to, const void* from, std::size_t bytes) noexcept {
  MemoryCopy copy{to, from, bytes};
  // After a fault `to` may be partly written.
  return compiler::GuardedCall(&CopyBody, &copy);
}

}  // namespace rmf
