// Calls into plugin code with the calling form the game uses, and checks what the game relies on
// afterwards: the stack pointer where the calling form leaves it, EBX, ESI, EDI preserved, the
// direction flag clear and the x87 register stack empty.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace rmf::sim {

struct CheckedCall {
  std::uintptr_t function = 0;      // +0
  void* self = nullptr;             // +4: ECX (the object for thiscall)
  std::uint32_t argumentCount = 0;  // +8: at most 8
  std::uint32_t arguments[8] = {};  // +12
  std::uint32_t calleeCleans = 0;   // +44: non-zero for thiscall
  std::uint32_t status = 0;         // +48: the k... bits below
  std::uint32_t eax = 0;            // +52
};

inline constexpr std::uint32_t kStackUnbalanced = 1;
inline constexpr std::uint32_t kRegistersClobbered = 2;
inline constexpr std::uint32_t kDirectionFlagSet = 4;  // DF set on return
inline constexpr std::uint32_t kX87StackNotEmpty = 8;  // x87 registers left loaded on return

// Returns EAX; call.status tells whether the callee kept the calling convention.
std::uint32_t CallChecked(CheckedCall& call);

CheckedCall CdeclCall(std::uintptr_t function, std::initializer_list<std::uint32_t> arguments);
CheckedCall ThiscallCall(std::uintptr_t function, void* self, std::initializer_list<std::uint32_t> arguments);

template <class T>
std::uint32_t Word(T* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace rmf::sim
