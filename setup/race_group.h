// Race groups read from mod descriptions: per sex a mesh folder and a fallback group, and the
// races that belong to the group.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/model_slot.h"

namespace rmf {

namespace host {
struct RaceForm;  // owned by the game; only pointers are kept here
}

struct RaceGroup {
  std::string name;
  std::string maleFolder;  // relative to the mesh folder
  std::string femaleFolder;
  RaceGroup* maleFallback = nullptr;  // an entry of g_raceGroups; null only for the default group
  RaceGroup* femaleFallback = nullptr;
  std::vector<host::RaceForm*> races;  // in directive order, duplicates kept
};

// The group's folder and fallback for one sex.
inline const std::string& FolderFor(const RaceGroup& group, Sex sex) {
  return sex == kMale ? group.maleFolder : group.femaleFolder;
}
inline const RaceGroup* FallbackFor(const RaceGroup& group, Sex sex) {
  return sex == kMale ? group.maleFallback : group.femaleFallback;
}

// Keyed by name in byte order (std::string compares through char_traits<char>, which orders bytes
// as unsigned values). A std::map also keeps every node in place, so fallback pointers stay valid
// when an entry is redefined: entries are overwritten in place and never erased.
using RaceGroupMap = std::map<std::string, RaceGroup>;
extern RaceGroupMap g_raceGroups;
// Empty again, as at library load (for tests; the game never resets it).
void ResetRaceGroups();

// The default group is recognised by its name alone; it ends every fallback chain.
bool IsDefaultGroup(const RaceGroup& group);

// The folders the asset index covers: male, then female, of every group but the default group, in
// the map's order. Folders are listed as the groups name them, duplicates kept.
std::vector<std::string> GroupMeshFolders(const RaceGroupMap& groups);

}  // namespace rmf
