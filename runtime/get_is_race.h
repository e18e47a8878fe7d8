// Our GetIsRace condition, reached through the jump written over the game's own function.
#pragma once

#include "host/host.h"

namespace rmf {

// The game's call form: cdecl, four 32-bit arguments, the caller removes them.
extern "C" bool __cdecl GetIsRaceOverride(const host::ConditionSubject* subject, const host::RaceForm* race,
                                          void* unused, double* result) noexcept;

// Prints on the game console, when one exists.
void ConsolePrint(const char* format, ...) noexcept;

}  // namespace rmf
