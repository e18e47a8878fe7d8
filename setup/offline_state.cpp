/*
 * Passes calls on to the setup's own global tables and returns references to them, not copies, so
 * later changes show through.
 */
#include "setup/offline_state.h"

#include "setup/directive_parser.h"

namespace rmf::offline {

RaceGroupMap& FreshRaceGroups() {
  ResetRaceGroups();
  SeedDefaultGroup(g_raceGroups);
  return g_raceGroups;
}

const RaceGroupMap& RaceGroups() { return g_raceGroups; }

void ClearAssetIndex() { ResetAssetIndex(); }
const AssetKeySet& LooseFiles() { return g_looseFileIndex; }
const AssetKeySet& ArchivedFiles() { return g_archiveFileIndex; }

}  // namespace rmf::offline
