// The game's heap: the object at its fixed address, allocate and free as members of it. When it
// cannot allocate it raises a structured exception (an MSVC C++ exception), as the game's runtime
// is described to, or returns null, as the script extender's own callers of it expect (which one
// the game does is not known, so both can be chosen); failures are injected on demand. Freed blocks are filled with
// 0xDD (inaccessible with the page heap) and not reused unless a test asks for reuse, so reading them afterwards shows;
// fresh blocks are filled with 0xCD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

inline constexpr std::uint32_t kMsvcExceptionCode = 0xE06D7363;
inline constexpr std::uint8_t kFreedFill = 0xDD;
inline constexpr std::uint8_t kFreshFill = 0xCD;

enum class HeapFailure { Raise, ReturnNull };
std::optional<HeapFailure> HeapFailureNamed(std::string_view name);  // "raise", "returnNull"
// Kept across games, like the model path mode. Raise unless set.
void SetHeapFailure(HeapFailure mode);
HeapFailure GetHeapFailure();

struct HeapStats {
  std::uint32_t allocations = 0;        // successful game allocations
  std::uint32_t failedAllocations = 0;  // allocations that failed
  std::uint32_t raisedFailures = 0;     // of those, the ones that raised (all, or none)
  std::uint32_t unwoundFailures = 0;    // of those, the ones whose game frame the handler unwound
  std::uint32_t frees = 0;              // blocks freed through the game's free
  std::uint32_t badFrees = 0;           // frees of unknown or already freed blocks
  std::uint32_t liveBlocks = 0;         // blocks allocated through the game and not freed
};

// Failure injection, counted from now: only the n-th allocation fails (n >= 1), or only the
// allocations of the given ordinals. Arming again replaces what was armed before.
void FailNthAllocation(std::uint32_t n);
void FailAllocations(const std::set<std::uint32_t>& ordinals);
void FailAllAllocations();
void StopFailingAllocations();

HeapStats GetHeapStats();
void ResetHeapStats();  // also stops failing

// A real allocator hands a freed block to the next allocation that fits, so a reader that kept a
// pointer may find another array's contents there. While on (and the page heap is on), a block
// freed through the game's free or retired by the game is handed out again, at the same address
// and with new contents, by the next allocation of exactly its size, the last freed first.
// Reset() turns it off.
void SetBlockReuse(bool on);

bool IsFreedBlock(const void* block);
// The freed page-heap block whose bytes hold `address`, if there is one: its start and size.
struct FreedBlock {
  void* start;
  std::size_t size;
};
std::optional<FreedBlock> FreedBlockHolding(const void* address);
// The size a live block was allocated with; nothing for unknown or freed blocks.
std::optional<std::size_t> LiveBlockSize(const void* block);

// The game's own storage for arrays it builds itself (not counted, never fails). A retired block
// is freed: with the page heap any later read of it faults, without it it stays readable.
void* GameOwnedAllocate(std::size_t size);
void GameOwnedRetire(void* block);

// The game functions.
void* RMF_SIM_THISCALL GameHeapAllocate(void* heap, std::uint32_t size, std::uint32_t alignment, std::uint32_t aligned);
void RMF_SIM_THISCALL GameHeapFree(void* heap, void* block, std::uint32_t unused);

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
