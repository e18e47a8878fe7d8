// The game's own rules over the player's list of active files: the order in which the game loads
// them, and why each file sits where it does.
#pragma once

#include <string>
#include <vector>

#include "mod_files/game_name.h"

namespace rmf::mod_files {

struct ActiveFile {
  GameName name;
  bool master = false;            // its header record has the master flag
  std::vector<GameName> masters;  // the files it names as its masters
  std::string listed;             // where the player's list put it ("line 3 of plugins.txt"); empty: unlisted
};

struct PlacedFile {
  GameName name;
  bool master = false;
  std::string why;  // for people, in UTF-8
};

inline const GameName kGameMaster = GameName::FromBytes("Skyrim.esm");
inline const GameName kUpdateMaster = GameName::FromBytes("Update.esm");

// `listed` are the active files in the list's order (each once, each in Data); `unlistedUpdate`
// is Update.esm when it is in Data but not listed. The rules: Skyrim.esm first (the caller adds it
// when the list lacks it); files with the master flag before those without, each kind in list
// order; Update.esm, when unlisted, after the other masters; and a master that names a non-master
// among its own masters pulls that file up to just before itself.
std::vector<PlacedFile> ApplyLoadOrderRules(const std::vector<ActiveFile>& listed,
                                            const std::vector<ActiveFile>& unlistedUpdate);

}  // namespace rmf::mod_files
