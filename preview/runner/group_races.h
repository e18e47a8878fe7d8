// The race pointers of the preview's race groups. The plugin's parser only stores the pointers its
// lookup hands it; the preview hands it pointers to its own race records, so that a group's races
// can be named and their keywords read afterwards.
#pragma once

#include "preview/plugin_records.h"
#include "setup/race_group.h"

namespace rmf::preview {

inline host::RaceForm* AsRacePointer(const RaceRecord& race) {
  return reinterpret_cast<host::RaceForm*>(const_cast<RaceRecord*>(&race));
}

inline const RaceRecord& RaceOf(const host::RaceForm* pointer) { return *reinterpret_cast<const RaceRecord*>(pointer); }

}  // namespace rmf::preview
