#include "setup/run_setup.h"

#include "assets/build_archive_index.h"
#include "assets/loose_scan.h"
#include "setup/addon_variants.h"
#include "setup/description_directives.h"
#include "setup/detection.h"
#include "setup/setup_tables.h"

namespace rmf {

void RunSetup() {
  if (g_setupDone) return;
  // Set first: a setup that stops early is never retried.
  g_setupDone = true;
  if (!DetectCompanionsAndFillTables()) return;
  ParseDescriptionDirectives();
  ScanLooseFiles();
  BuildArchiveIndex();
  BuildAddonRaceVariants();
}

}  // namespace rmf
