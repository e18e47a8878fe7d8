/*
 * Installs a top-level exception filter that turns an access to a freed page-heap block into a
 * diagnostic and a retry, and hands other faults to the filter installed before it.
 */
#include "sim/freed_access.h"

#include <windows.h>

#include <cstdio>

#include "sim/checks/diagnostics.h"
#include "sim/game_heap.h"
#include "sim/checks/page_heap.h"

namespace rmf::sim {
namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_next = nullptr;

LONG WINAPI NameFreedBlockAccess(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    // For an access violation, parameter 0 tells a read (0) from other accesses and parameter 1 is
    // the address touched.
    const auto* address = reinterpret_cast<const void*>(record->ExceptionInformation[1]);
    const std::optional<FreedBlock> freed = FreedBlockHolding(address);
    if (freed && PageRecommit(freed->start, freed->size)) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "thread %lu %s freed block %p (%u bytes) at %p, from code at %p, and no handler took the fault",
                    GetCurrentThreadId(), record->ExceptionInformation[0] == 0 ? "read" : "wrote", freed->start,
                    static_cast<unsigned>(freed->size), address, record->ExceptionAddress);
      std::fprintf(stderr, "SkyrimSim: %s\n", text);  // where it happened, ahead of the test's long list
      RecordDiagnostic(text);
      // The faulting instruction runs again, which can succeed only because the pages were
      // recommitted above.
      return EXCEPTION_CONTINUE_EXECUTION;
    }
  }
  return g_next != nullptr ? g_next(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void NameUnhandledFreedBlockAccesses() {
  LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(&NameFreedBlockAccess);
  // A second call gets this filter back as the previous one; storing it would make the filter call
  // itself endlessly.
  if (previous != &NameFreedBlockAccess) g_next = previous;
}

}  // namespace rmf::sim
