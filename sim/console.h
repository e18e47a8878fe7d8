// The game's console: its cell (null when there is none) and its print member, which formats with
// a va_list and records the line.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "sim/thiscall.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {

void SetConsolePresent(bool present);
std::vector<std::string> ConsoleLines();
void ClearConsoleLines();

void RMF_SIM_THISCALL ConsolePrint(void* console, const char* format, va_list arguments);

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
