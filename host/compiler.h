// The one place for compiler-specific constructs: calling game member functions (thiscall),
// the structured-exception guard, and reading the thread environment block.
#pragma once

#include <cstdint>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

#if !defined(_M_IX86) && !defined(__i386__)
#error "the game-facing code is built for the 32-bit game only"
#endif

namespace rmf::compiler {

#if defined(_MSC_VER)
// MSVC allows __thiscall only on member functions: __fastcall with an unused EDX argument
// passes the object in ECX and lets the callee remove the stack arguments, as thiscall does.
template <class Ret, class... Args>
using ThisCallFn = Ret(__fastcall*)(void* self, void* unusedEdx, Args...);

template <class Ret, class... Args>
inline Ret CallThis(std::uintptr_t address, void* self, Args... args) {
  return reinterpret_cast<ThisCallFn<Ret, Args...>>(address)(self, nullptr, args...);
}
#else
// GCC applies thiscall to plain function types too, but -Wpedantic flags it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
template <class Ret, class... Args>
using ThisCallFn = Ret(__attribute__((thiscall)) *)(void* self, Args...);

template <class Ret, class... Args>
inline Ret CallThis(std::uintptr_t address, void* self, Args... args) {
  return reinterpret_cast<ThisCallFn<Ret, Args...>>(address)(self, args...);
}
#pragma GCC diagnostic pop
#endif

// Virtual slot `slot` of a game object, counted in the game's layout from 0.
inline std::uintptr_t VirtualSlot(const void* object, unsigned slot) {
  const auto* vtable = *static_cast<const std::uintptr_t* const*>(object);
  return vtable[slot];
}

// Runs fn(context) under a structured-exception frame. Returns false when a structured
// exception (such as the game's C++ exception from its heap) left fn; fn's frames are unwound.
bool GuardedCall(void (*fn)(void*), void* context) noexcept;

// The thread-local-storage array of the calling thread (TEB offset 0x2C).
inline void** ThreadLocalStorageArray() {
#if defined(_MSC_VER)
  return reinterpret_cast<void**>(__readfsdword(0x2C));
#else
  void** array;
  __asm__("movl %%fs:0x2C, %0" : "=r"(array));
  return array;
#endif
}

}  // namespace rmf::compiler
