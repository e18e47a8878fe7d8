// The race pointers of the preview's race groups. The plugin's parser only stores the pointers its
// lookup hands it; the preview hands it pointers to its own race records, so that a group's races
// can be named and their keywords read afterwards.
#pragma once

#include "mod_files/mod_file_records.h"
#include "setup/offline_state.h"

namespace rmf::preview {

inline host::RaceForm* AsRacePointer(const mod_files::RaceRecord& race) { return offline::RaceHandleOf(race); }

inline const mod_files::RaceRecord& RaceOf(const host::RaceForm* pointer) {
  return offline::RecordOfRace<mod_files::RaceRecord>(pointer);
}

}  // namespace rmf::preview
