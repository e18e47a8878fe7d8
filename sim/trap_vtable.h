// Virtual tables laid out by slot, as the game's compiler lays them out. Slots the game object
// does not offer to plugins hold traps that record the call, so a wrong slot number shows up as a
// diagnostic instead of a silent wrong answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "sim/checks/diagnostics.h"
#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

template <const char* Table, unsigned Slot>
std::uint32_t RMF_SIM_THISCALL TrapSlot(void* self) {
  char text[160];
  std::snprintf(text, sizeof text, "unexpected call of virtual slot %u of the %s at %p", Slot, Table, self);
  RecordDiagnostic(text);
  return 0;
}

template <const char* Table, std::size_t... Slots>
std::array<std::uintptr_t, sizeof...(Slots)> MakeTrapTable(std::index_sequence<Slots...>) {
  return {reinterpret_cast<std::uintptr_t>(&TrapSlot<Table, static_cast<unsigned>(Slots)>)...};
}

// A table of N trapping slots; the owner then installs its real slots.
template <const char* Table, std::size_t N>
std::array<std::uintptr_t, N> TrapTable() {
  return MakeTrapTable<Table>(std::make_index_sequence<N>{});
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
