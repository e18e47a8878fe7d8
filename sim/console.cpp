/*
 * Plays the game's console: a cell at a fixed address holds the console object or null, and
 * printing formats each line into a process-wide list that callers read as a copy. A print on an
 * object other than the one in the cell is recorded as a diagnostic, yet its line is kept.
 */
#include "sim/console.h"

#include <cstdio>
#include <mutex>

#include "sim/addresses.h"
#include "sim/checks/diagnostics.h"
#include "sim/layouts.h"
#include "sim/object_registry.h"
#include "sim/trap_vtable.h"

RMF_SIM_THISCALL_BEGIN

namespace rmf::sim {
namespace {

inline constexpr char kConsoleName[] = "console";

// Guards the lines, not the cell.
std::mutex g_mutex;
std::vector<std::string>& Lines() {
  static auto* lines = new std::vector<std::string>();
  return *lines;
}

OpaqueGameObject*& Cell() { return *reinterpret_cast<OpaqueGameObject**>(addr::kConsoleCell); }

}  // namespace

void SetConsolePresent(bool present) {
  if (!present) {
    Cell() = nullptr;
    return;
  }
  // The console object keeps a pointer into this table, so the table has to outlive the call.
  static const auto table = TrapTable<kConsoleName, 4>();
  auto* console = static_cast<OpaqueGameObject*>(NewGameObject(sizeof(OpaqueGameObject)));
  console->vtable = reinterpret_cast<VTable>(table.data());
  Cell() = console;
}

std::vector<std::string> ConsoleLines() {
  std::lock_guard lock(g_mutex);
  return Lines();
}

void ClearConsoleLines() {
  std::lock_guard lock(g_mutex);
  Lines().clear();
}

void RMF_SIM_THISCALL ConsolePrint(void* console, const char* format, va_list arguments) {
  if (console == nullptr || console != Cell()) RecordDiagnostic("console print on an object that is not the console");
  if (format == nullptr) {
    RecordDiagnostic("console print with a null format");
    return;
  }
  char line[1024];
  // Longer output is cut to 1023 characters plus the terminator.
  std::vsnprintf(line, sizeof line, format, arguments);
  std::lock_guard lock(g_mutex);
  Lines().emplace_back(line);
}

}  // namespace rmf::sim

RMF_SIM_THISCALL_END
