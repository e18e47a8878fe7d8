#include "sim/game.h"

#include <windows.h>

namespace rmf::sim {
namespace {

// The game's address range must lie inside the executable's image (its large zero-filled section).
bool ImageCoversGameAddresses() {
  MEMORY_BASIC_INFORMATION low{}, high{};
  if (VirtualQuery(reinterpret_cast<const void*>(addr::kLookupFormById), &low, sizeof low) == 0) return false;
  if (VirtualQuery(reinterpret_cast<const void*>(addr::kThreadLocalIndexCell), &high, sizeof high) == 0) return false;
  const HMODULE exe = GetModuleHandleA(nullptr);
  // Pages of the executable's image have its module handle as AllocationBase. Only the pages at
  // the two ends of the range are looked at.
  return low.AllocationBase == exe && high.AllocationBase == exe && low.State == MEM_COMMIT && high.State == MEM_COMMIT;
}

bool InstallJumps() {
  bool ok = true;
  // The &= does not short-circuit, so the later jumps are still written after one fails.
  ok &= WriteJump(addr::kLookupFormById, CodeAddress(&SimLookupFormById));
  ok &= WriteJump(addr::kDynamicCast, CodeAddress(&SimDynamicCast));
  ok &= WriteJump(addr::kHeapAllocate, CodeAddress(&GameHeapAllocate));
  ok &= WriteJump(addr::kHeapFree, CodeAddress(&GameHeapFree));
  ok &= WriteJump(addr::kAddEventSink, CodeAddress(&AddEventSink));
  ok &= WriteJump(addr::kFixedStringConstruct, CodeAddress(&ConstructFixedString));
  ok &= WriteJump(addr::kSettingLookup, CodeAddress(&LookupSetting));
  ok &= WriteJump(addr::kConsolePrint, CodeAddress(&ConsolePrint));
  ok &= RestoreGameGetIsRace();
  return ok;
}

}  // namespace

bool RestoreGameGetIsRace() { return WriteJump(addr::kGetIsRace, CodeAddress(&SimGameGetIsRace)); }

bool Install() {
  // The static keeps the first outcome, failure included: later calls do not try again.
  static const bool installed = [] {
    if (!ImageCoversGameAddresses()) return false;
    if (!InstallThreadLocalIndex()) return false;
    if (!InstallJumps()) return false;
    InstallFormFactories();
    PageHeapKeepGame();  // the factories live as long as the process
    return true;
  }();
  if (installed) Reset();
  return installed;
}

void Reset() {
  StopPublicationChecker();  // before the old game's pages go
  PageHeapNewGame();
  ResetRegistry();
  ResetForms();
  NewDataHandler();
  NewMenuEventSource();
  NewScriptExtender();  // after the menu manager: it fills the cells or leaves them empty
  NewSettingCollections();
  SetConsolePresent(true);
  ClearConsoleLines();
  ClearDiagnostics();
  ResetHeapStats();
  SetBlockReuse(false);
  ResetFormFactories();
  ResetGetIsRace();
  SetReportFlag(false);
  RestoreGameGetIsRace();
}

}  // namespace rmf::sim
