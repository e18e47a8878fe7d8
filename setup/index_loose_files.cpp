#include "setup/index_loose_files.h"

#include "assets/loose_scan.h"
#include "setup/race_group.h"

namespace rmf {

void IndexLooseFiles() {
  try {
    ScanLooseFiles(GroupMeshFolders(g_raceGroups));
  } catch (...) {
    // Out of memory for the folder list: the index stays as it is, as when the scan itself fails.
  }
}

}  // namespace rmf
