// The game's pool of fixed strings: equal texts get equal handles, the handle being the address of
// the pooled copy. Handles stay valid for the whole process (across resets).
#pragma once

#include <cstdint>

#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

std::uint32_t PooledStringHandle(const char* text);  // 0 for a null text

// The game function: fills the one-word slot with the handle and returns the slot.
std::uint32_t* RMF_SIM_THISCALL ConstructFixedString(std::uint32_t* slot, const char* text);

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
