// Runs a function under a structured-exception frame, the way the game's own code guards calls:
// the game's heap raises a structured exception that no GCC catch (...) sees.
#pragma once

#include <cstdint>

namespace rmf::test {

struct RaisedException {
  bool raised = false;
  std::uint32_t code = 0;
  std::uint32_t flags = 0;
  std::uint32_t parameterCount = 0;
  std::uint32_t parameters[4] = {};
  std::uint32_t skipUnwinding = 0;  // set by RunGuardedWithoutUnwinding
};

// On an exception, the frames between the guard and the raise are unwound and the guard returns
// what was raised; otherwise raised is false.
RaisedException RunGuarded(void (*fn)(void*), void* context);

// A broken guard, to show that the game sees it: it resumes without unwinding the frames between
// it and the raise, so their exception registrations are dropped without their handlers running.
RaisedException RunGuardedWithoutUnwinding(void (*fn)(void*), void* context);

}  // namespace rmf::test
