// Reading the simulated game's state after the setup (the scenario runner's dump): which addons
// each armor holds, and which of them the plugin made.
#pragma once

#include <cstdint>
#include <string>
#include <map>
#include <vector>

#include "preview/report_values.h"

namespace rmf::preview {

// The dump names game forms by form ID ("0x00000A01"); anything else (a form the game did not make
// from a file) gives 0, which names no record.
std::uint32_t FormIdOfName(const std::string& name);

// The dump's name of an addon the plugin made (a new form).
bool IsCreatedAddon(const std::string& name);

struct DumpArmor {
  std::vector<std::uint32_t> addons;  // from files, in the armor's order
  std::vector<std::string> variants;  // made by the plugin, in the armor's order
};

// By armor form ID. The dump keeps its keys in order and its own lookup walks them: index it once.
std::map<std::uint32_t, DumpArmor> ArmorsOfDump(const Json& dump);

}  // namespace rmf::preview
