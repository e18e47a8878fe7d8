// The game's member-function calling form, for the simulator's free functions that stand in for
// game members and virtual slots: the object comes in ECX, the callee removes the stack arguments.
#pragma once

#include <cstdint>

// Under -Wpedantic GCC warns that thiscall is meant for class methods, yet applies it to free
// functions and function pointer types all the same (checked in the generated code: ECX in,
// "ret N" out). The simulator needs exactly that: a file that declares such functions opens the
// region with RMF_SIM_THISCALL_BEGIN after its includes and closes it with RMF_SIM_THISCALL_END,
// so the warning stays on for everything else (a pragma cannot sit inside the macro itself).
#define RMF_SIM_THISCALL_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wattributes\"")
#define RMF_SIM_THISCALL_END _Pragma("GCC diagnostic pop")
#define RMF_SIM_THISCALL __attribute__((thiscall))

namespace rmf::sim {

template <class Fn>
std::uintptr_t CodeAddress(Fn* fn) {
  return reinterpret_cast<std::uintptr_t>(fn);
}

}  // namespace rmf::sim
