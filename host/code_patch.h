// Patching game code in place.
#pragma once

#include <cstdint>

namespace rmf {

// Writes a 5-byte relative jump to `destination` at `target`. Every byte is made writable before
// any is written; when a protection change fails nothing is written. False then.
bool WriteJump(std::uintptr_t target, const void* destination);

}  // namespace rmf
