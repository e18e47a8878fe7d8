#include "runtime/get_is_race.h"

#include <cstdarg>

#include "host/compiler.h"

namespace rmf {

void ConsolePrint(const char* format, ...) noexcept {
  void* console = host::Console();
  if (console == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  compiler::CallThis<void, const char*, va_list>(host::fn::kConsolePrint, console, format, arguments);
  va_end(arguments);
}

extern "C" bool __cdecl GetIsRaceOverride(const host::ConditionSubject* subject, const host::RaceForm* race, void*,
                                          double* result) noexcept {
  if (result == nullptr) return true;
  *result = 0.0;
  // A null subject would be read through in the game's own form of this check and crash it; a
  // subject that is no actor holds no race (a plain reference ends long before its offset).
  if (subject != nullptr && subject->formType == host::game::kActorFormType && subject->race == race) *result = 1.0;
  if (host::ThreadReportFlag()) ConsolePrint("GetIsRace >> %0.2f", *result);
  return true;
}

}  // namespace rmf
