// The simulated game's state after the setup, as the explanation needs it: which addons each
// armor holds, and the variants the plugin made for it. The preview program reads it from the
// game's forms (preview_program/game_dump_reading.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rmf::preview {

// An addon the plugin made (a new form), as the game holds it.
struct DumpVariant {
  std::string name;                            // the dump's name of it, as the report shows it
  std::vector<std::uint32_t> additionalRaces;  // 0 for a race the game did not make from a file
  std::vector<std::string> models;             // the four model paths
};

struct DumpArmor {
  std::vector<std::uint32_t> addons;  // from files, in the armor's order (0: a form of no file)
  std::vector<DumpVariant> variants;  // made by the plugin, in the armor's order
};

// By armor form ID.
using GameDump = std::map<std::uint32_t, DumpArmor>;

}  // namespace rmf::preview
