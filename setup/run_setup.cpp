#include "setup/run_setup.h"

#include "setup/detection.h"
#include "setup/setup_tables.h"

namespace rmf {

void RunSetup() {
  if (g_setupDone) return;
  // Set first: a setup that stops early is never retried.
  g_setupDone = true;
  RunSetupUpTo({});
}

// No phase has the empty name: RunSetup runs them all.
bool RunSetupUpTo(std::string_view phase) {
  if (!DetectCompanionsAndFillTables()) return false;
  for (const SetupPhase& each : kSetupPhases) {
    if (each.name == phase) break;
    each.run();
  }
  return true;
}

}  // namespace rmf
