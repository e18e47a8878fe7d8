/*
 * Holds the one map of race groups and derives from it the folder list that IndexLooseFiles scans.
 */
#include "setup/race_group.h"

#include "host/literals.h"

namespace rmf {

RaceGroupMap g_raceGroups;

// Frees every node, so any RaceGroup pointer taken earlier dangles.
void ResetRaceGroups() { g_raceGroups.clear(); }

bool IsDefaultGroup(const RaceGroup& group) { return EqualsLiteral(group.name, lit::kDefaultGroup); }

std::vector<std::string> GroupMeshFolders(const RaceGroupMap& groups) {
  std::vector<std::string> folders;
  for (const auto& [name, group] : groups) {
    if (IsDefaultGroup(group)) continue;
    folders.push_back(group.maleFolder);
    folders.push_back(group.femaleFolder);
  }
  return folders;
}

}  // namespace rmf
