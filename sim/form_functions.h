// The game's form lookup by ID and its run-time dynamic cast by type descriptor.
#pragma once

#include <cstdint>

namespace rmf::sim {

extern "C" void* __cdecl SimLookupFormById(std::uint32_t formId);

// (object, offset of the vtable pointer, source type, target type, is-reference): the object as
// the target type, or null. A race casts to the keyword-holder type as race + 0x44.
extern "C" void* __cdecl SimDynamicCast(void* object, std::int32_t vtableOffset, std::uintptr_t sourceType,
                                        std::uintptr_t targetType, std::int32_t isReference);

}  // namespace rmf::sim
