// What a tool that runs the plugin's setup code outside the game (the preview) reaches of the
// plugin's state: the race groups and the asset index that the setup fills, and the race handles
// the parser keeps. The plugin itself never goes through here.
#pragma once

#include "assets/asset_index.h"
#include "setup/race_group.h"

namespace rmf::offline {

// The race groups, emptied and seeded with the default group, for a new reading of descriptions.
RaceGroupMap& FreshRaceGroups();
// The race groups as the last reading left them.
const RaceGroupMap& RaceGroups();

// Empties both halves of the asset index before a new scan.
void ClearAssetIndex();
const AssetKeySet& LooseFiles();
const AssetKeySet& ArchivedFiles();

// The parser stores the races its lookup hands it as the game's race pointers and never reads
// through them, so a tool hands it pointers to its own race records and turns them back here.
template <class Record>
host::RaceForm* RaceHandleOf(const Record& record) {
  return reinterpret_cast<host::RaceForm*>(const_cast<Record*>(&record));
}
template <class Record>
const Record& RecordOfRace(const host::RaceForm* race) {
  return *reinterpret_cast<const Record*>(race);
}

}  // namespace rmf::offline
