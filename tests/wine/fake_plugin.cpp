// A minimal plugin with the two entry points, built against nothing but the game's addresses: it
// answers the query, registers a menu sink and patches GetIsRace with an override that reports on
// the console. Tests use it to check the loader path and the game's side of each binding.
#include <windows.h>

#include <cstdarg>
#include <cstdint>

#include "sim/addresses.h"
#include "sim/code_pages.h"
#include "sim/layouts.h"
#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace {

using namespace rmf::sim;

// Args are deduced from the call, so each argument must already have the type the game function
// expects.
template <class Ret, class... Args>
Ret CallMember(std::uintptr_t address, void* self, Args... args) {
  return reinterpret_cast<Ret(RMF_SIM_THISCALL*)(void*, Args...)>(address)(self, args...);
}

char g_name[] = "FakePlugin";

// The game calls through the object's first word, so vtable must stay the first member.
struct Sink {
  const std::uintptr_t* vtable;
  std::uint32_t watchedOpenings;
};

void RMF_SIM_THISCALL SinkDestroy(Sink*) {}

// Compares the game's string handles, not text. The running count is returned, so the result is
// nonzero from the first watched opening on.
std::uint32_t RMF_SIM_THISCALL SinkHandle(Sink* self, const MenuOpenCloseEvent* event, void*) {
  std::uint32_t watched = 0;
  CallMember<std::uint32_t*>(addr::kFixedStringConstruct, &watched, "Main Menu");
  if (event->opening != 0 && event->menuName == watched) ++self->watchedOpenings;
  return self->watchedOpenings;
}

std::uintptr_t g_sinkTable[2];
Sink g_sink{g_sinkTable, 0};

void ConsolePrint(const char* format, ...) {
  void* console = *reinterpret_cast<void**>(addr::kConsoleCell);
  if (console == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  CallMember<void>(addr::kConsolePrint, console, format, arguments);
  va_end(arguments);
}

// On 32-bit Windows fs:0x2C points at the thread's array of TLS blocks; the index cell picks one,
// so the flag belongs to the calling thread.
std::uint8_t ReportFlag() {
  void** array = nullptr;
  __asm__("movl %%fs:0x2C, %0" : "=r"(array));
  const std::uint32_t index = *reinterpret_cast<const std::uint32_t*>(addr::kThreadLocalIndexCell);
  return static_cast<const std::uint8_t*>(array[index])[addr::kReportFlagOffset];
}

// Races match by pointer: equal ones store 1.0 and, with the flag set, print "GetIsRace >> 1.00".
// The return value is true either way.
extern "C" bool __cdecl FakeGetIsRace(const ConditionSubject* subject, const RaceForm* race, std::uint32_t,
                                      double* result) {
  *result = subject->race == race ? 1.0 : 0.0;
  if (ReportFlag() != 0) ConsolePrint("GetIsRace >> %0.2f", *result);
  return true;
}

}  // namespace

// The record is filled even when the answer is no. With 4-byte pointers, the name lands in the
// second word, between the two numbers.
extern "C" bool __cdecl SKSEPlugin_Query(const void* skse, void* info) {
  auto* words = static_cast<std::uint32_t*>(info);
  words[0] = 1;
  static_cast<const char**>(info)[1] = g_name;
  words[2] = 7;
  const auto* in = static_cast<const std::uint32_t*>(skse);
  return in[3] == 0 && in[1] == addr::kRuntimeVersion;
}

extern "C" bool __cdecl SKSEPlugin_Load(const void*) {
  // The table must be complete before the sink is registered, since the game may call through it
  // from then on.
  g_sinkTable[0] = reinterpret_cast<std::uintptr_t>(&SinkDestroy);
  g_sinkTable[1] = reinterpret_cast<std::uintptr_t>(&SinkHandle);
  auto* manager = *reinterpret_cast<std::uint8_t**>(addr::kMenuManagerCell);
  CallMember<void>(addr::kAddEventSink, manager + 4, static_cast<void*>(&g_sink));
  WriteJump(addr::kGetIsRace, reinterpret_cast<std::uintptr_t>(&FakeGetIsRace));
  return true;
}

RMF_SIM_THISCALL_END
