/*
 * Serves C++ allocations from malloc and free, asking a per-thread countdown before each new
 * whether this one is to fail. A test arms the countdown, runs code on the same thread, stops it,
 * then reads whether the failure happened.
 */
#include "tests/wine/failing_new.h"

#include <cstdlib>
#include <new>

#include "sim/checks/game_code.h"

namespace rmf::test {
namespace {

// Per thread: other threads (the plugin's sync threads of earlier tests, Wine's own) allocate too.
thread_local bool t_armed = false;
thread_local std::uint32_t t_remaining = 0;
thread_local bool t_failed = false;

}  // namespace

// Evaluated left to right, so unarmed and game-side allocations never reach the decrement. Armed
// with 3, the count goes 2, 1, 0 and the third call fails; disarming then lets later ones succeed.
bool ShouldFailThisNew() {
  if (!t_armed || sim::InGameCode() || --t_remaining != 0) return false;
  t_armed = false;
  t_failed = true;
  return true;
}

void FailNthNewAllocation(std::uint32_t n) {
  t_remaining = n;
  t_failed = false;
  t_armed = n > 0;
}

// Leaves t_failed alone, so the outcome can still be read after stopping.
void StopFailingNewAllocations() { t_armed = false; }
bool NewAllocationFailed() { return t_failed; }

}  // namespace rmf::test

void* operator new(std::size_t size) {
  if (rmf::test::ShouldFailThisNew()) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for exhaustion here.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (rmf::test::ShouldFailThisNew()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
