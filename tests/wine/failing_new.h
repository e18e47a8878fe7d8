// The test DLL replaces the global operator new so that a test can make one C++ allocation fail
// (std::bad_alloc), counted from the moment it arms the failure. The game's own allocations (the
// simulator's) never fail nor count: the real game does not use the plugin's heap.
#pragma once

#include <cstdint>

namespace rmf::test {

// Only the n-th allocation from now fails (n >= 1).
void FailNthNewAllocation(std::uint32_t n);
void StopFailingNewAllocations();
// Whether the armed failure has happened since it was armed.
bool NewAllocationFailed();
// Asked by the replaced operator new: true for the one allocation that is to fail.
bool ShouldFailThisNew();

}  // namespace rmf::test
